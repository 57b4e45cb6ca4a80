// World-to-screen and back through a known camera, with no GL (as headless runs use them).
#include "platform/camera/Camera.h"
#include "platform/scene/Scene.h"
#include "platform/window/Screen.h"
#include "support/TestGame.h"
#include <cmath>
#include <gtest/gtest.h>

namespace {

class CameraProjectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        Screen::Reset(); // 720 × 1280
        GameObject& o = scene.CreateObject("Main Camera");
        o.tag = "MainCamera";
        camera = &o.AddComponent<Camera>();
        camera->fieldOfView = 90.0f; // tan(45°) = 1 keeps the numbers round
        camera->nearClipPlane = 0.5f;
    }
    void TearDown() override { Screen::Reset(); }

    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    Camera* camera = nullptr;
};

void ExpectNear(const glm::vec3& a, const glm::vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CameraProjectionTest, KnownPointsLandOnKnownPixels) {
    const float aspect = 720.0f / 1280.0f;
    struct Case {
        glm::vec3 world;
        glm::vec3 screen;
    } cases[] = {
        {{0, 0, 10}, {360, 640, 10}},           // straight ahead: the centre
        {{0, 10, 10}, {360, 1280, 10}},         // 45° up: the top edge (origin bottom-left, y up)
        {{0, -5, 10}, {360, 320, 10}},          // halfway down
        {{10 * aspect, 0, 10}, {720, 640, 10}}, // the right edge
        {{-5 * aspect, 5, 20}, {270, 800, 20}}, // farther away, nearer the centre
    };
    for (const Case& c : cases)
        ExpectNear(camera->WorldToScreenPoint(c.world), c.screen);
}

TEST_F(CameraProjectionTest, PlacedCameraSeesWhatItLooksAt) {
    Transform& t = camera->GetTransform();
    t.SetPosition({0, 5, -10});
    t.LookAt({0, 0, 0});
    ExpectNear(camera->WorldToScreenPoint({0, 0, 0}), {360, 640, std::sqrt(125.0f)});
    // The street's +x side shows on the right of the screen in the left-handed world.
    EXPECT_GT(camera->WorldToScreenPoint({2, 0, 0}).x, 360);
    // Behind the camera the distance is negative.
    EXPECT_LT(camera->WorldToScreenPoint({0, 6, -20}).z, 0);
}

TEST_F(CameraProjectionTest, ScreenToWorldAndRaysInvertTheProjection) {
    Transform& t = camera->GetTransform();
    t.SetPosition({3, 7, -6});
    t.SetEulerAngles({30, -20, 0});
    for (const glm::vec3 screen : {glm::vec3(100, 200, 12), glm::vec3(700, 1270, 3), glm::vec3(360, 640, 50)}) {
        const glm::vec3 world = camera->ScreenToWorldPoint(screen);
        ExpectNear(camera->WorldToScreenPoint(world), screen, 2e-2f);
        const Ray ray = camera->ScreenPointToRay(glm::vec2(screen));
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f);
        // The ray passes through the point (measured along the view, from the near plane).
        const float along = glm::dot(world - ray.origin, ray.direction);
        ExpectNear(ray.GetPoint(along), world, 2e-3f);
    }
}

TEST_F(CameraProjectionTest, TheScreenSizeComesFromTheVirtualScreen) {
    Screen::SetSize(1080, 1920);
    ExpectNear(camera->WorldToScreenPoint({0, 10, 10}), {540, 1920, 10});
}

TEST_F(CameraProjectionTest, MainIsTheEnabledCameraTaggedMainCamera) {
    GameObject& other = scene.CreateObject("Other");
    other.AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(), camera);
    camera->SetEnabled(false);
    EXPECT_EQ(Camera::Main(), nullptr); // the untagged one never counts
    camera->SetEnabled(true);
    EXPECT_EQ(Camera::Main(), camera);
}

TEST_F(CameraProjectionTest, OrthographicKeepsSizeWithDistance) {
    camera->orthographic = true;
    camera->orthographicSize = 5;
    ExpectNear(camera->WorldToScreenPoint({0, 5, 3}), {360, 1280, 3});
    ExpectNear(camera->WorldToScreenPoint({0, 5, 300}), {360, 1280, 300});
}

} // namespace

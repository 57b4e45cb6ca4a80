// Virtual cameras: the highest priority is live and the main camera blends to it.
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Scene.h"
#include "platform/window/Screen.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

class CameraBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameObject& main = scene.CreateObject("Main Camera");
        main.tag = "MainCamera";
        main.AddComponent<Camera>();
        brain = &main.AddComponent<CameraBrain>();
        mainTransform = &main.GetTransform();
        play = &MakeVirtual("Play", 10, {0, 6, -8}, {30, 0, 0});
        win = &MakeVirtual("Win", 9, {6, 3, 12}, {10, -120, 0});
    }
    VirtualCamera& MakeVirtual(const char* name, int priority, glm::vec3 position, glm::vec3 euler) {
        GameObject& o = scene.CreateObject(name);
        o.GetTransform().SetPosition(position);
        o.GetTransform().SetEulerAngles(euler);
        auto& v = o.AddComponent<VirtualCamera>();
        v.priority = priority;
        return v;
    }
    void Run(float seconds) { test_support::RunFrames(scene, static_cast<int>(seconds * 60 + 0.5f)); }
    float DistanceTo(const VirtualCamera& v) const {
        return glm::length(mainTransform->GetPosition() - v.GetTransform().GetPosition());
    }

    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    CameraBrain* brain = nullptr;
    Transform* mainTransform = nullptr;
    VirtualCamera* play = nullptr;
    VirtualCamera* win = nullptr;
};

TEST_F(CameraBlendTest, HighestPriorityIsLiveFromTheFirstFrameWithoutBlending) {
    Run(1.0f / 60);
    EXPECT_EQ(brain->ActiveVirtualCamera(), play);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(DistanceTo(*play), 1e-4f);
}

TEST_F(CameraBlendTest, PrioritySwitchBlendsEasedAndEndsOnTheNewCamera) {
    Run(0.5f);
    // As the session does on a win: every camera to 9, the win camera to 10.
    play->priority = 9;
    win->priority = 10;
    const float gap = glm::length(play->GetTransform().GetPosition() - win->GetTransform().GetPosition());
    Run(0.25f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), win);
    EXPECT_TRUE(brain->IsBlending());
    // Eased in: a quarter of the time covers well under a quarter of the way.
    EXPECT_GT(DistanceTo(*win), gap * 0.8f);
    Run(0.25f);
    // Half way in time it looks half way between the points the two look at (10 ahead of each
    // here, as neither has a target), from as far away as both.
    const glm::vec3 playAim = play->GetTransform().GetPosition() + play->GetTransform().Forward() * 10.0f;
    const glm::vec3 winAim = win->GetTransform().GetPosition() + win->GetTransform().Forward() * 10.0f;
    const glm::vec3 toMiddle = (playAim + winAim) * 0.5f - mainTransform->GetPosition();
    EXPECT_NEAR(glm::length(toMiddle), 10.0f, 0.05f);
    EXPECT_GT(glm::dot(mainTransform->Forward(), glm::normalize(toMiddle)), 0.9999f);
    Run(0.55f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(DistanceTo(*win), 1e-4f);
    const glm::quat q = mainTransform->GetRotation(), target = win->GetTransform().GetRotation();
    EXPECT_GT(std::abs(glm::dot(q, target)), 0.99999f);
}

// The session's cameras: one behind and above the running thief, the win camera in front of him
// looking back. Every frame of the switch, and of the switch back, looks at the thief from above
// the street; a straight path with a turning rotation looks sideways into the houses half way.
TEST_F(CameraBlendTest, FacingCamerasSwingOverTheTargetAndKeepHimInView) {
    Screen::Reset();
    GameObject& thief = scene.CreateObject("Thief");
    Transform& runner = thief.GetTransform();
    play->followOffset = {0, 8, -7};
    play->lookAtOffset = {0, 0, 5.5f};
    play->followDamping = 0.12f;
    win->followOffset = {0, 2.3f, 6.2f};
    win->lookAtOffset = {0, 1, 0};
    win->followDamping = 0.2f;
    for (VirtualCamera* v : {play, win}) {
        v->SetFollow(&runner);
        v->SetLookAt(&runner);
    }
    brain->blendTime = 1.2f;
    Camera& camera = *mainTransform->GetGameObject().GetComponent<Camera>();
    float z = 0;
    auto runFrame = [&] {
        z += 7.5f / 60;
        runner.SetPosition({1.5f, 0, z});
        test_support::RunFrames(scene, 1);
    };
    for (int i = 0; i < 30; ++i)
        runFrame();
    for (VirtualCamera* to : {win, play}) {
        play->priority = to == play ? 10 : 9;
        win->priority = to == win ? 10 : 9;
        for (int frame = 0; frame < 80; ++frame) {
            runFrame();
            const glm::vec3 eye = mainTransform->GetPosition();
            const glm::vec3 body = runner.GetPosition() + glm::vec3(0, 0.9f, 0);
            SCOPED_TRACE(testing::Message() << "to " << to->GetGameObject().name << ", frame " << frame);
            EXPECT_NEAR(eye.x, 1.5f, 0.01f);
            EXPECT_GT(eye.y, 2.0f);
            const glm::vec3 v = camera.WorldToViewportPoint(body);
            EXPECT_GT(v.z, 0);
            EXPECT_GT(v.x, 0.1f);
            EXPECT_LT(v.x, 0.9f);
            EXPECT_GT(v.y, 0.1f);
            EXPECT_LT(v.y, 0.9f);
        }
        EXPECT_FALSE(brain->IsBlending());
    }
}

TEST_F(CameraBlendTest, EqualPriorityGoesToTheCameraEnabledLast) {
    win->priority = 10;
    Run(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), win);
    play->SetEnabled(false);
    play->SetEnabled(true);
    Run(0.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), play);
}

TEST_F(CameraBlendTest, DisabledOrDestroyedCamerasHandOver) {
    Run(0.1f);
    play->GetGameObject().SetActive(false);
    Run(1.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), win);
    EXPECT_LT(DistanceTo(*win), 1e-4f);
    play->GetGameObject().SetActive(true);
    scene.Destroy(win->GetGameObject());
    Run(1.1f);
    EXPECT_EQ(brain->ActiveVirtualCamera(), play);
    EXPECT_LT(DistanceTo(*play), 1e-4f);
}

TEST_F(CameraBlendTest, FollowAndLookAtTrackTheTargetWithItsOffsets) {
    GameObject& thief = scene.CreateObject("Thief");
    thief.GetTransform().SetPosition({1, 0, 20});
    play->SetFollow(&thief.GetTransform());
    play->SetLookAt(&thief.GetTransform());
    play->followOffset = {0, 7, -6};
    play->lookAtOffset = {0, 1, 3};
    Run(0.1f);
    thief.GetTransform().SetPosition({-2, 0, 30});
    Run(1.0f / 60);
    EXPECT_LT(glm::length(mainTransform->GetPosition() - glm::vec3(-2, 7, 24)), 1e-4f);
    const glm::vec3 expected = glm::normalize(glm::vec3(-2, 1, 33) - glm::vec3(-2, 7, 24));
    EXPECT_GT(glm::dot(mainTransform->Forward(), expected), 0.99999f);
    EXPECT_EQ(play->GetFollow(), &thief.GetTransform());
    scene.Destroy(thief);
    Run(1.0f / 60); // a target that is gone leaves the camera where it is, no error
    EXPECT_EQ(play->GetFollow(), nullptr);
    EXPECT_EQ(scene.ErrorCount(), 0);
}

} // namespace

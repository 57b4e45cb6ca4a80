// Virtual cameras: the highest priority is live and the main camera blends to it.
#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/Scene.h"
#include "support/TestGame.h"
#include <gtest/gtest.h>

namespace {

class CameraBlendTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::RegisterAll();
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

    Scene scene;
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
    EXPECT_NEAR(DistanceTo(*win), gap * 0.5f, gap * 0.05f);
    Run(0.55f);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_LT(DistanceTo(*win), 1e-4f);
    const glm::quat q = mainTransform->GetRotation(), target = win->GetTransform().GetRotation();
    EXPECT_GT(std::abs(glm::dot(q, target)), 0.99999f);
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

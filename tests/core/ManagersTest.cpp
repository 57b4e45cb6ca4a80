// The main scene's seven managers find each other through the registry.
#include "audio/AudioManager.h"
#include "core/AnimationManager.h"
#include "core/GameplayManager.h"
#include "core/LevelManager.h"
#include "core/RootManager.h"
#include "economy/BestAdManager.h"
#include "economy/ShopManager.h"
#include "platform/resources/Template.h"
#include "support/TestGame.h"
#include "ui/GUIManager.h"
#include <gtest/gtest.h>

namespace {

class Latecomer : public MorvikBehaviour {
protected:
    void Start() override { LoadManagers(); }
};

class ManagersTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_support::RegisterAll();
        RootManager::Clear();
    }
    void TearDown() override { RootManager::Clear(); }
};

TEST_F(ManagersTest, TheMainSceneFillsEverySlotAndALatecomerCopiesThemAll) {
    Scene scene(1);
    scene.Instantiate(*Template::Load("Scenes/Main"));
    test_support::RunFrames(scene, 2);
    EXPECT_NE(RootManager::levelManager, nullptr);
    EXPECT_NE(RootManager::uiManager, nullptr);
    EXPECT_NE(RootManager::audioManager, nullptr);
    EXPECT_NE(RootManager::gameplayManager, nullptr);
    EXPECT_NE(RootManager::animManager, nullptr);
    EXPECT_NE(RootManager::shopManager, nullptr);
    EXPECT_NE(RootManager::adManager, nullptr);

    // Created seconds after launch, it still sees all seven after its start.
    test_support::RunFrames(scene, 180);
    Latecomer& late = scene.CreateObject("late").AddComponent<Latecomer>();
    test_support::RunFrames(scene, 1);
    EXPECT_EQ(late.levelManager, RootManager::levelManager);
    EXPECT_EQ(late.uiManager, RootManager::uiManager);
    EXPECT_EQ(late.audioManager, RootManager::audioManager);
    EXPECT_EQ(late.gameplayManager, RootManager::gameplayManager);
    EXPECT_EQ(late.animManager, RootManager::animManager);
    EXPECT_EQ(late.shopManager, RootManager::shopManager);
    EXPECT_EQ(late.adManager, RootManager::adManager);
}

TEST_F(ManagersTest, CopiesAreTakenOnceAndEmptySlotsCopyAsEmpty) {
    Scene scene(1);
    Latecomer& early = scene.CreateObject("early").AddComponent<Latecomer>();
    test_support::RunFrames(scene, 1);
    EXPECT_EQ(early.animManager, nullptr);
    scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
    test_support::RunFrames(scene, 1);
    EXPECT_NE(RootManager::animManager, nullptr);
    EXPECT_EQ(early.animManager, nullptr);
}

} // namespace

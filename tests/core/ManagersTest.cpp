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
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

// Checks how a behaviour gets at the managers: they enter themselves in RootManager's static
// slots, and LoadManagers copies those slots into the behaviour's own members. Latecomer makes its
// copies in Start and then runs whatever a test puts in onUpdate. Tests therefore create it at a
// chosen moment, run a frame and compare the copies with the slots. The slots are shared by the
// whole process, so the later tests also rely on a new world beginning with them empty.
class Latecomer : public MorvikBehaviour {
public:
    // May stay unset; Update then does nothing.
    std::function<void(Latecomer&)> onUpdate;

protected:
    void Start() override { LoadManagers(); }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
};

class ManagersTest : public ::testing::Test {};

TEST_F(ManagersTest, TheMainSceneFillsEverySlotAndALatecomerCopiesThemAll) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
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
    // Its Start has not run yet at this point; the copies are filled during the next frame.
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

// The copy is a value taken at Start, not a link to the slot. A manager that registers afterwards
// shows up in RootManager but stays null in a behaviour that has already started.
TEST_F(ManagersTest, CopiesAreTakenOnceAndEmptySlotsCopyAsEmpty) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    Latecomer& early = scene.CreateObject("early").AddComponent<Latecomer>();
    test_support::RunFrames(scene, 1);
    EXPECT_EQ(early.animManager, nullptr);
    scene.CreateObject("AnimationManager").AddComponent<AnimationManager>();
    test_support::RunFrames(scene, 1);
    EXPECT_NE(RootManager::animManager, nullptr);
    EXPECT_EQ(early.animManager, nullptr);
}

// Using a manager the scene lacks, through a copy or the registry, raises the null-reference
// error that names it: the scene reports it, abandons that one callback and goes on.
TEST_F(ManagersTest, AManagerTheSceneLacksIsNamedWhereItIsUsed) {
    struct Case {
        const char* manager;
        std::function<void(Latecomer&)> use;
    };
    // Most cases go through the behaviour's copy and the last one through the registry. The
    // BestAdManager case touches only a field, so the error has to come from the access itself and
    // not from a check inside a manager's method.
    const Case cases[] = {
        {"LevelManager", [](Latecomer& b) { b.levelManager->OnLevelStart(); }},
        {"GUIManager", [](Latecomer& b) { b.uiManager->SetUIState(UIState::InGame); }},
        {"AudioManager", [](Latecomer& b) { b.audioManager->PlaySfx("Button", 1, false, 0.5f); }},
        {"GameplayManager", [](Latecomer& b) { b.gameplayManager->StartGame(); }},
        {"AnimationManager", [](Latecomer& b) { b.animManager->CallAfter([] {}, 1); }},
        {"ShopManager", [](Latecomer& b) { b.shopManager->OpenShop(); }},
        {"BestAdManager", [](Latecomer& b) { ++b.adManager->currentUnlockProgress; }},
        {"AnimationManager", [](Latecomer&) { RootManager::animManager->StopCall(1); }},
    };
    for (const Case& c : cases) {
        GameWorld world{GameWorld::Options::SceneOnly(1)};
        Scene& scene = world.GetScene();
        std::vector<std::string> errors;
        scene.GetTrace().SetListener(
            [](void* out, const Trace::Fields& line) {
                // Other trace lines are ignored, so the count below is of errors alone.
                if (line.at("ev") == "error") static_cast<std::vector<std::string>*>(out)->push_back(line.at("what"));
            },
            &errors);
        Latecomer& user = scene.CreateObject("user").AddComponent<Latecomer>();
        int updates = 0;
        // Counts before the use, because the error abandons the rest of the callback and a later
        // increment would not be reached.
        user.onUpdate = [&](Latecomer& b) {
            ++updates;
            c.use(b);
        };
        // Two frames must give two updates and two errors: the failing behaviour is called again
        // in the next frame, and copying empty slots in Start raises nothing.
        test_support::RunFrames(scene, 2);
        EXPECT_EQ(updates, 2) << c.manager;
        ASSERT_EQ(errors.size(), 2u) << c.manager;
        EXPECT_EQ(errors[0], std::string("the scene has no ") + c.manager);
    }
}

} // namespace

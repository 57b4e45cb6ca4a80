// The real main scene run as the program runs it (the same systems in the same order, the real
// levels, the real frame loop), played only through pointer events: the built-in player's or a
// scripted finger's. These are the round trips a new player makes first.
#include "app/Autopilot.h"
#include "app/GameWorld.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/core/GameError.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "support/TestGame.h"
#include "ui/GUIManager.h"
#include "ui/ItemHolderController.h"
#include "ui/ShopUIController.h"
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

constexpr float FRAME = 1.0f / 60.0f;
// The transition of the main menu: 0.25 s.
constexpr int MENU_TRANSITION_FRAMES = 15;
constexpr int LOOK_AFTER_FRAMES = 90; // 1.5 s

class MainSceneRun : public ::testing::Test {
protected:
    void SetUp() override {
        GameWorld::Options o;
        o.seed = seed;
        o.width = 720;
        o.height = 1280;
        world = std::make_unique<GameWorld>(o);
        scene = &world->GetScene();
        scene->GetTrace().SetListener(&MainSceneRun::Listen, this);
    }
    void TearDown() override {
        pilot.reset();
        world.reset();
    }

    // The scene goes as at the end of the program: after the systems that serve it.
    void EndScene() {
        pilot.reset();
        world->EndScene();
    }
    void Launch() {
        scene->Instantiate(*Template::Load("Scenes/Main"));
        gui = RootManager::uiManager;
        gameplay = RootManager::gameplayManager;
        ASSERT_TRUE(gui && gameplay);
    }
    int64_t FrameNumber() const { return scene->Clock().frameCount; }
    void Frame() {
        if (pilot && pilotOn) pilot->BeforeFrame(FrameNumber());
        scene->Frame(FRAME);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // A finger's tap on a screen point, starting in the next frame.
    void Tap(const glm::vec2& at) {
        Input::Push(FrameNumber(), PointerEventType::Down, at.x, at.y);
        Input::Push(FrameNumber() + 1, PointerEventType::Up, at.x, at.y);
    }
    static glm::vec2 CentreOf(Component& c) {
        return c.GetGameObject().GetComponent<RectTransform>()->ScreenRect().Center();
    }

    std::vector<Trace::Fields> Events(const std::string& ev, int64_t fromFrame = 0) const {
        std::vector<Trace::Fields> out;
        for (const Trace::Fields& line : lines)
            if (line["ev"] == ev && line["frame"].get<int64_t>() >= fromFrame) out.push_back(line);
        return out;
    }
    static void Listen(void* self, const Trace::Fields& line) {
        static_cast<MainSceneRun*>(self)->lines.push_back(line);
    }

    uint64_t seed = 1;
    std::unique_ptr<GameWorld> world;
    Scene* scene = nullptr;
    std::unique_ptr<Autopilot> pilot;
    bool pilotOn = true;
    GUIManager* gui = nullptr;
    GameplayManager* gameplay = nullptr;
    std::vector<Trace::Fields> lines;
};

// How the main menu's sections look: every graphic's visibility and alpha, and the progress
// bar's size. The key marks depend on the level and are checked apart.
struct MenuLook {
    std::vector<std::string> entries;
    std::vector<std::string> keys;
};

MenuLook LookAt(GUIManager& gui) {
    MenuLook look;
    for (GameObject* section : {gui.LevelsSectionUi(), gui.ControllerUi(), gui.CollectibleUi()}) {
        std::vector<Graphic*> graphics;
        section->GetComponentsInChildren<Graphic>(graphics, true);
        for (Graphic* g : graphics) {
            GameObject& o = g->GetGameObject();
            const std::string name = o.GetTransform().GetParent()->GetGameObject().name + "/" + o.name;
            const std::string line = name + (o.IsActiveInHierarchy() ? " shown" : " hidden") + " alpha " +
                                     std::to_string(static_cast<int>(g->GetAlpha() * 100 + 0.5f));
            (o.name.find("KeyIcon") != std::string::npos ? look.keys : look.entries).push_back(line);
        }
    }
    const Transform* bar = gui.LevelsSectionUi()->GetTransform().Find("LevelProgress");
    look.entries.push_back("LevelProgress scale " +
                           std::to_string(static_cast<int>(bar->GetLocalScale().x * 100 + 0.5f)));
    return look;
}

// The key marks shown from the current box of the group of five on, on every second box.
std::vector<std::string> ExpectedKeys(int level) {
    const int r = ((level % 5) + 5) % 5;
    const int pos = r == 0 ? 5 : r;
    std::vector<std::string> keys;
    for (int i = 1; i <= 4; ++i)
        keys.push_back("LevelsSection/Level" + std::to_string(i) + "KeyIcon shown alpha " +
                       (i % 2 == 0 && i >= pos ? "100" : "0"));
    return keys;
}

// After a win and after a fail, the menu comes back whole, a quarter second after the session
// ends, and a tap within that quarter second starts nothing.
TEST_F(MainSceneRun, TheMenuComesBackWholeAfterAWinAndAfterAFail) {
    Launch();
    pilot = std::make_unique<Autopilot>(*scene);
    pilotOn = false;
    Frames(LOOK_AFTER_FRAMES);
    const MenuLook firstLaunch = LookAt(*gui);
    EXPECT_EQ(firstLaunch.keys, ExpectedKeys(1));
    for (const std::string& e : firstLaunch.entries)
        EXPECT_EQ(e.find("hidden"), std::string::npos) << e;

    pilotOn = true;
    bool sawWin = false, sawFail = false;
    size_t seen = 0;
    bool lastEndWasWin = false;
    const int64_t limit = 12000;
    while (!(sawWin && sawFail) && FrameNumber() < limit) {
        Frame();
        // A session that just ended: game state back to MainMenu.
        bool returned = false;
        for (; seen < lines.size(); ++seen) {
            const std::string ev = lines[seen]["ev"];
            if (ev == "win" || ev == "death") lastEndWasWin = ev == "win";
            if (ev == "game_state" && lines[seen]["to"] == "MainMenu") returned = true;
        }
        if (!returned) continue;
        const int64_t back = FrameNumber() - 1;
        SCOPED_TRACE(lastEndWasWin ? "after a win" : "after a fail");
        (lastEndWasWin ? sawWin : sawFail) = true;

        // The player's finger alone, for the look: a tap 5 frames after the return.
        pilotOn = false;
        Frames(4);
        Tap({360, 640});
        Frames(LOOK_AFTER_FRAMES - 4);
        const auto menu = Events("ui_state", back);
        ASSERT_FALSE(menu.empty());
        EXPECT_EQ(menu.front()["to"], "MainMenu");
        EXPECT_EQ(menu.front()["frame"].get<int64_t>() - back, MENU_TRANSITION_FRAMES);
        EXPECT_TRUE(Events("start", back).empty()) << "a tap during the transition started a level";
        const MenuLook now = LookAt(*gui);
        EXPECT_EQ(now.entries, firstLaunch.entries);
        EXPECT_EQ(now.keys, ExpectedKeys(PlayerPreferences::Instance().GetLevel()));
        seen = lines.size();
        pilotOn = true;
    }
    EXPECT_TRUE(sawWin);
    EXPECT_TRUE(sawFail);
    EXPECT_TRUE(Events("error").empty()) << Events("error").front().dump();
}

// A refused purchase flashes the coin label red and fades it back; switching tabs at once
// rebuilds the grid, cell and all, and the label still ends in its own colour.
TEST_F(MainSceneRun, TheShopsCoinLabelEndsInItsColourAfterARefusalAndAQuickTabSwitch) {
    Launch();
    Frames(LOOK_AFTER_FRAMES);
    ShopManager& shop = *RootManager::shopManager;
    Tap(CentreOf(*shop.shopButton));
    Frames(30);
    ShopUIController* screen = shop.activeUiController.TryGet();
    ASSERT_TRUE(screen);

    ItemHolderController* locked = nullptr;
    for (const auto& [uid, cell] : screen->shopButtons)
        if (cell && !cell->shopItemData.itemUnlocked && cell->shopItemData.itemSource == ItemSource::Shop &&
            cell->shopItemData.itemPrice > PlayerPreferences::Instance().GetCoins())
            locked = cell.TryGet();
    ASSERT_TRUE(locked) << "no cell the player cannot afford";
    Tap(CentreOf(*locked));
    Frames(3);
    Text& coins = *screen->shopCoinText;
    EXPECT_NE(coins.GetColor(), shop.equippedTextColor) << "the refusal shows on the coin label";

    Button* other = screen->activeTab == ItemType::Hat ? screen->addedSkinsTab.TryGet() : screen->addedHatsTab.TryGet();
    ASSERT_TRUE(other);
    Tap(CentreOf(*other));
    Frames(60);
    ASSERT_TRUE(shop.activeUiController);
    EXPECT_EQ(coins.GetColor(), shop.equippedTextColor);
    EXPECT_TRUE(Events("error").empty());
}

struct FirstFrameScript {
    const char* name;
    std::vector<PointerEvent> events;
};

class FirstFrameInputRun : public MainSceneRun, public ::testing::WithParamInterface<FirstFrameScript> {};

// A finger on the screen in the very first frame meets managers that have all started: the
// game neither crashes nor reports an error, and a tap later starts the level.
TEST_P(FirstFrameInputRun, InputFromTheFirstFrameReachesStartedManagers) {
    Launch();
    for (const PointerEvent& e : GetParam().events)
        world->Input()->Queue().Push(e);
    Frames(60);
    if (Events("start").empty()) {
        Tap({360, 640});
        Frames(5);
    }
    EXPECT_EQ(Events("start").size(), 1u);
    EXPECT_EQ(gameplay->gameState, GameState::InGame);
    EXPECT_EQ(scene->ErrorCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Fingers, FirstFrameInputRun,
                         ::testing::Values(FirstFrameScript{"TapInFrameZero",
                                                            {{0, PointerEventType::Down, {360, 640}},
                                                             {0, PointerEventType::Up, {360, 640}}}},
                                           FirstFrameScript{"PressHeldFromFrameZero",
                                                            {{0, PointerEventType::Down, {360, 640}},
                                                             {10, PointerEventType::Move, {300, 640}},
                                                             {20, PointerEventType::Move, {200, 640}},
                                                             {40, PointerEventType::Up, {200, 640}}}}),
                         [](const ::testing::TestParamInfo<FirstFrameScript>& info) {
                             return std::string(info.param.name);
                         });

// Throws from OnDestroy: a game error or a value that is no exception at all.
class TeardownFault : public Behaviour {
public:
    bool standard = true;

protected:
    void OnDestroy() override {
        if (standard) throw InvalidOperationError("the level is already gone");
        throw 7;
    }
};

// An error thrown from OnDestroy is reported like one from Update, whether the object goes at
// the end of a frame while the game plays or with the scene when the program ends.
TEST_F(MainSceneRun, AnErrorFromOnDestroyIsReportedInPlayAndAtTeardown) {
    Launch();
    pilot = std::make_unique<Autopilot>(*scene);
    GameObject& early = scene->CreateObject("Early");
    early.AddComponent<TeardownFault>().standard = false;
    scene->CreateObject("Late").AddComponent<TeardownFault>();
    Frames(120);
    scene->Destroy(early);
    Frames(120);
    EXPECT_EQ(Events("error").size(), 1u);
    EXPECT_NE(gameplay->gameState, GameState::MainMenu) << "the game plays on";
    EndScene();
    const auto errors = Events("error");
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0]["what"], "unknown error");
    EXPECT_EQ(errors[1]["what"], "the level is already gone");
}

} // namespace

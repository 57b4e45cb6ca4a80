// The real main scene run as the program runs it (the same systems in the same order, the real
// levels, the real frame loop), played only through pointer events: the built-in player's or a
// scripted finger's. These are the round trips a new player makes first.
#include "app/Autopilot.h"
#include "app/GameWorld.h"
#include "core/GameplayManager.h"
#include "core/RootManager.h"
#include "economy/PlayerPreferences.h"
#include "economy/ShopManager.h"
#include "platform/camera/CameraBrain.h"
#include "platform/core/GameError.h"
#include "platform/input/Input.h"
#include "platform/input/InputSystem.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/resources/Template.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "player/CharMovement.h"
#include "support/TestGame.h"
#include "ui/ConfettiShower.h"
#include "ui/GUIManager.h"
#include "ui/ItemHolderController.h"
#include "ui/ShopUIController.h"
#include "world/Bot.h"
#include <algorithm>
#include <cmath>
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

// Degrees the camera's shake rig is turned away from rest.
float ShakeDegrees(Scene& scene) {
    const GameObject* camera = scene.FindWithTag("MainCamera");
    const CameraBrain* brain = camera ? camera->GetComponent<CameraBrain>() : nullptr;
    const GameObject* rig = brain ? brain->shake.TryGet() : nullptr;
    if (!rig) return -1;
    const glm::quat q = rig->GetTransform().GetLocalRotation();
    return glm::degrees(2.0f * std::acos(std::min(1.0f, std::abs(q.w))));
}

// Seed 1 under the autopilot: a cop spots the thief in level 1, the thief wins it, is hit in
// level 2 and dies in a trap in level 3. Each moment answers on screen and in sound: the cop's
// "!", whistle and red cone flash; the paper confetti over the win; the camera punch of the hit;
// the trap's flash, burst, punch and the body thrown clear; and a run of thefts climbs in pitch.
TEST_F(MainSceneRun, SpottingWinningHitsAndATrapDeathAnswerOnScreenAndInSound) {
    Launch();
    pilot = std::make_unique<Autopilot>(*scene);
    GameObject* confettiCanvas = scene->Find("ConfettiCanvas");
    ASSERT_TRUE(confettiCanvas);
    ConfettiShower& confetti = *confettiCanvas->GetComponent<ConfettiShower>();
    EXPECT_GT(confettiCanvas->GetComponent<Canvas>()->sortingOrder,
              gui->GetGameObject().GetComponent<Canvas>()->sortingOrder)
        << "the confetti draws over the end screen";

    bool spotted = false, celebrated = false, punched = false, trapShown = false;
    size_t seen = 0;
    while (!trapShown && FrameNumber() < 6000) {
        Frame();
        for (; seen < lines.size(); ++seen) {
            const Trace::Fields e = lines[seen];
            const std::string ev = e["ev"];
            if (ev == "chase" && e["cause"] == "sight") {
                SCOPED_TRACE("spotted by " + e["bot"].get<std::string>());
                spotted = true;
                const auto whistles = Events("sfx", e["frame"].get<int64_t>());
                EXPECT_TRUE(std::any_of(whistles.begin(), whistles.end(), [&](const Trace::Fields& s) {
                    return s["name"] == "Whistle" && s["frame"] == e["frame"];
                }));
                GameObject* cop = scene->Find(e["bot"].get<std::string>());
                ASSERT_TRUE(cop);
                Transform* mark = cop->GetTransform().Find("TagMount/SpotMark");
                ASSERT_TRUE(mark);
                EXPECT_TRUE(mark->GetGameObject().IsActiveSelf());
                EXPECT_TRUE(cop->GetTransform().Find("Sight/SpotFlash")) << "the cone flashes";
                EXPECT_FALSE(cop->GetTransform().Find("Sight/FoV")->GetGameObject().IsActiveSelf())
                    << "the cone itself is off";
                Frames(40); // 0.67 s: the flash is over, the "!" still up
                EXPECT_FALSE(cop->GetTransform().Find("Sight/SpotFlash"));
                EXPECT_TRUE(mark->GetGameObject().IsActiveSelf());
                Frames(80);
                EXPECT_FALSE(mark->GetGameObject().IsActiveSelf());
            }
            if (ev == "win") {
                celebrated = true;
                Frames(30);
                EXPECT_FALSE(gameplay->movement->charHpObj->IsActiveSelf()) << "no hit points in the win view";
                int flipped = 0, flat = 0;
                for (int f = 0; f < 400; f += 40) { // through the run, the dance and the success screen
                    EXPECT_GT(confetti.PiecesInFlight(), 10) << "at " << f << " frames after the win";
                    for (Transform* piece : confettiCanvas->GetTransform().Children()) {
                        if (!piece->GetGameObject().IsActiveSelf()) continue;
                        EXPECT_GT(piece->GetLocalPosition().y, 0.0f) << "paper stays in the upper half";
                        (piece->GetLocalScale().x < 0 ? flipped : flat)++;
                    }
                    Frames(40);
                }
                EXPECT_GT(flipped, 0);
                EXPECT_GT(flat, 0);
            }
            if (ev == "hit" && e["hp"].get<int>() > 0 && !punched) {
                punched = true;
                Frames(3);
                EXPECT_GT(ShakeDegrees(*scene), 0.05f) << "the camera punches on a hit";
                Frames(30);
                EXPECT_LT(ShakeDegrees(*scene), 1e-3f) << "and comes back to rest";
            }
            if (ev == "death" && e["cause"] == "trap") {
                trapShown = true;
                Transform& thief = gameplay->player->GetTransform();
                EXPECT_TRUE(thief.Find("TrapFlash")->GetGameObject().GetComponent<ParticleSystem>()->IsPlaying());
                EXPECT_TRUE(thief.Find("TrapBurst")->GetGameObject().GetComponent<ParticleSystem>()->IsPlaying());
                const float y = thief.GetPosition().y;
                Frames(12);
                EXPECT_GT(ShakeDegrees(*scene), 0.05f);
                EXPECT_GT(thief.GetPosition().y, y + 0.5f) << "thrown clear of the trap, not standing in it";
            }
        }
    }
    EXPECT_TRUE(spotted);
    EXPECT_TRUE(celebrated);
    EXPECT_TRUE(punched);
    EXPECT_TRUE(trapShown);

    // The coin chime of each theft: a step up within a quick run, back to the start after a pause.
    double lastSteal = -100;
    int step = 0;
    for (const Trace::Fields& steal : Events("steal")) {
        const double t = steal["t"];
        step = t - lastSteal <= 2.0 ? std::min(step + 1, 6) : 0;
        lastSteal = t;
        bool heard = false;
        for (const Trace::Fields& s : Events("sfx", steal["frame"].get<int64_t>()))
            if (s["frame"] == steal["frame"] && s["name"] == "CoinCollect") {
                heard = true;
                EXPECT_NEAR(s["pitch"].get<double>(), std::exp2(step * 2 / 12.0), 1e-3) << "theft at " << t;
            }
        EXPECT_TRUE(heard) << "theft at " << t;
    }
    EXPECT_TRUE(Events("error").empty()) << Events("error").front().dump();
}

} // namespace

// The session controller: where SpawnBots puts people, the guards of the win stage, the death
// and the start, the coin flow, the floating label and what the success screen is given.
#include "GameplayFixture.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/text/TextMesh.h"
#include "platform/ui/Canvas.h"
#include "ui/EndLevelUIController.h"
#include <algorithm>
#include <cmath>

namespace {

// Drives the GameplayManager through its own calls and checks the outcome in its fields, the saved
// coins and the trace lines that the fixture collects. A test launches on a short street, then
// plays it or rebuilds another template, and lets frames run where a result is due only after a
// delay. Layout tests group the flat bot list into rows and judge many random builds, because one
// build proves little. The session calls keep an order: EndSession, one frame, then SetupGame.
class GameplayManagerTest : public GameplayFixture {
protected:
    // Rows of the last build: the z of each row's first character, by creation order.
    struct Row {
        // Taken from the row's first member and not moved by a partner that joins later.
        float z;
        std::vector<Bot*> members;
    };
    // Compares each bot with the latest row only, so it relies on a row's people being neighbours
    // in gameplay->bots. The limit of 1.0 lies between the two distances: a partner at 6.3 joins
    // the row at 6.0, while a bot at 9.0 opens a new one.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        for (const Ref<Bot>& b : gameplay->bots) {
            Bot* bot = b.Get();
            const float z = bot->GetTransform().GetPosition().z;
            // A partner stands within 0.3 of its row; rows are at least 3 apart.
            if (!rows.empty() && std::abs(z - rows.back().z) < 1.0f)
                rows.back().members.push_back(bot);
            else
                rows.push_back({z, {bot}});
        }
        return rows;
    }
    // A fresh build of template `prefab` with light characters, the old level gone first.
    void Rebuild(int prefab) {
        // Ending the session empties the player, the world and the bot list, and the frame lets
        // the destroyed objects leave before the new level arrives. The bots stand as soon as
        // SetupGame returns, so callers read Rows() without another frame.
        gameplay->EndSession();
        Frame();
        gameplay->SetupGame(prefab);
    }
    // Works on later builds only, so it is called between Launch and Rebuild; the level that
    // Launch built keeps its characters.
    void UseLightCharacters() {
        gameplay->prefabs["Bot"] = Template::Load("Prefabs/Test/LightBot");
        gameplay->prefabs["Cop"] = Template::Load("Prefabs/Test/LightBot");
    }
    // Goes by the object's name, because with the light characters cops and pedestrians come from
    // the same template.
    static bool IsCop(const Bot& bot) { return bot.GetGameObject().name.starts_with("Cop"); }
};

// The first row belongs at z 6 and has to stand more than 10 before the finish. A finish at 16
// leaves 16 - 10 = 6, which is not beyond 6, so nobody is placed; a finish slightly further on
// lets exactly that one row in.
TEST_F(GameplayManagerTest, NobodyStandsBeforeAFinishAtSixteenAndOneRowJustPastIt) {
    Launch(EMPTY_STREET);
    EXPECT_TRUE(gameplay->bots.empty());
    Rebuild(ONE_ROW_STREET);
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_FLOAT_EQ(rows[0].z, 6.0f);
    // Launch wrote the first line and Rebuild the second, so index 1 is the street under test.
    ASSERT_EQ(Events("level_built").size(), 2u);
    EXPECT_EQ(Events("level_built")[1]["template"], "Prefabs/Levels/Level7");
}

TEST_F(GameplayManagerTest, RowsAreCloserInLaterTemplates) {
    Launch(EMPTY_STREET);
    UseLightCharacters();
    // The widest gap allowed between rows: 7 in template 1 and 5 in template 5, with the same
    // minimum of 3.
    struct Case {
        int prefab;
        float widest;
    };
    for (const Case c : {Case{1, 7}, Case{5, 5}}) {
        float widestSeen = 0;
        for (int build = 0; build < 6; ++build) {
            Rebuild(c.prefab);
            const std::vector<Row> rows = Rows();
            // Stops here on a nearly empty build, since front() and back() below need rows.
            ASSERT_GT(rows.size(), 3u);
            EXPECT_FLOAT_EQ(rows.front().z, 6.0f);
            for (size_t i = 1; i < rows.size(); ++i) {
                const float gap = rows[i].z - rows[i - 1].z;
                EXPECT_GE(gap, 3.0f - 1e-4f) << "template " << c.prefab;
                EXPECT_LE(gap, c.widest + 1e-4f) << "template " << c.prefab;
                widestSeen = std::max(widestSeen, gap);
            }
            // Nobody within 10 of the finish line.
            EXPECT_LT(rows.back().z, gameplay->finishLine->GetTransform().GetPosition().z - 10);
        }
        // The upper limit alone would also pass if the gaps were a constant 3. Over six builds at
        // least one gap must come within 1 of the widest, so template 1 has to show one above 6.
        EXPECT_GT(widestSeen, c.widest - 1.0f) << "template " << c.prefab;
    }
}

TEST_F(GameplayManagerTest, RowsAreCopsCouplesOrSinglesAndOnlySinglesPatrol) {
    Launch(EMPTY_STREET);
    UseLightCharacters();
    int rowsSeen = 0, cops = 0, couples = 0, singles = 0, patrollers = 0;
    // The shares checked at the end are random, so rows are summed over many builds of one
    // template.
    for (int build = 0; build < 30; ++build) {
        Rebuild(5);
        for (const Row& row : Rows()) {
            ++rowsSeen;
            if (row.members.size() == 2) {
                ++couples;
                Bot& a = *row.members[0];
                Bot& b = *row.members[1];
                EXPECT_FALSE(IsCop(a) || IsCop(b));
                EXPECT_EQ(a.botState, BotState::Idle);
                EXPECT_EQ(b.botState, BotState::Idle);
                const glm::vec3 pa = a.GetTransform().GetPosition(), pb = b.GetTransform().GetPosition();
                EXPECT_LE(std::abs(pa.x), 1.0f);
                EXPECT_NEAR(std::abs(pb.x - pa.x), 1.0f, 0.2f + 1e-4f);
                EXPECT_LE(std::abs(pb.z - pa.z), 0.3f + 1e-4f);
                // Facing each other.
                EXPECT_GT(glm::dot(a.GetTransform().Forward(), glm::normalize(pb - pa)), 0.999f);
                // A dot product above 0.999 means that the facing is less than about 2.6 degrees
                // off the line to the partner.
                EXPECT_GT(glm::dot(b.GetTransform().Forward(), glm::normalize(pa - pb)), 0.999f);
                continue;
            }
            ASSERT_EQ(row.members.size(), 1u);
            Bot& bot = *row.members[0];
            (IsCop(bot) ? cops : singles)++;
            const glm::vec3 p = bot.GetTransform().GetPosition();
            EXPECT_LE(std::abs(p.x), 3.0f);
            const float yaw = bot.GetTransform().GetEulerAngles().y;
            // The turn is random but falls on whole degrees.
            EXPECT_NEAR(yaw, std::round(yaw), 1e-3f);
            if (bot.botState == BotState::Patrol) {
                ++patrollers;
                EXPECT_LE(std::abs(bot.patrolPos.x), 3.0f);
                // The patrol target lies 1 to 3 along the street from where the bot stands, in
                // either direction, so a patroller has some way to walk.
                EXPECT_GE(std::abs(bot.patrolPos.z - p.z), 1.0f - 1e-4f);
                EXPECT_LE(std::abs(bot.patrolPos.z - p.z), 3.0f + 1e-4f);
            }
        }
    }
    // With fewer rows the tolerances below would be too tight for chance: at 500 rows a share of
    // 0.10 already scatters by about 0.013.
    ASSERT_GT(rowsSeen, 500);
    const float n = static_cast<float>(rowsSeen);
    EXPECT_NEAR(cops / n, 0.10f, 0.04f);
    EXPECT_NEAR(couples / n, 0.20f, 0.05f);
    EXPECT_NEAR(singles / n, 0.70f, 0.06f);
    // Measured against people standing alone, cops included, because couples stay idle.
    EXPECT_NEAR(patrollers / static_cast<float>(cops + singles), 0.35f, 0.06f);
}

TEST_F(GameplayManagerTest, TheWinStageRunsOnceAndADeathAfterItDoesNothing) {
    Launch(ONE_ROW_STREET);
    // Set before the win, as the success screen is made from this template only when the win run
    // is over.
    gui->endLevelUIPrefab = Template::Load("Prefabs/Test/EndScreen");
    Play();
    gameplay->RunWinStage();
    gameplay->RunWinStage();
    gameplay->Die(DeathCause::Trap);
    EXPECT_EQ(gameplay->gameState, GameState::Bonus);
    EXPECT_EQ(Events("win").size(), 1u);
    EXPECT_TRUE(Events("death").empty());
    // Bot states are seen from the bots' side: they lose when the thief wins, and win when he
    // dies.
    for (const Ref<Bot>& bot : gameplay->bots)
        EXPECT_EQ(bot->botState, BotState::Lose);
    EXPECT_EQ(gameplay->cameraState, CameraState::Win);
    EXPECT_EQ(gameplay->endVCAMWin->priority, 10);
    EXPECT_EQ(gameplay->mainVCAM->priority, 9);
    EXPECT_TRUE(gameplay->confettiVfx->IsPlaying());

    // The win run goes straight on, then he stops and dances for the success screen.
    Run(1.0);
    EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().z, 7.5f, 1e-3f);
    // Together with the second above this is 4.1 s after the win, by which time the success screen
    // is up.
    Run(3.1);
    EXPECT_EQ(gameplay->playerRigidbody->GetConstraints(), RigidbodyConstraints::FreezeAll);
    EXPECT_EQ(gui->guiActiveState, UIState::SuccessLevel);
    ASSERT_TRUE(gui->endLevelUi);
    EXPECT_EQ(gui->endLevelUi->activeScreen, EndScreen::Success);
}

class GameplayManagerHaptics : public GameplayManagerTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GameplayManagerHaptics, ADeathTicksTheHapticsOnlyWhileTheSwitchIsOn) {
    Launch(ONE_ROW_STREET);
    Play();
    gameplay->isHapticsEnabled = GetParam();
    gameplay->Die(DeathCause::Trap);
    // The trace is counted from launch, so a haptic from the menu or the start would fail this
    // too.
    EXPECT_EQ(Events("haptic").size(), GetParam() ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Switch, GameplayManagerHaptics, ::testing::Bool());

TEST_F(GameplayManagerTest, ADeathRunsOnceAndTheFinishLineAfterItDoesNothing) {
    Launch(ONE_ROW_STREET);
    Play();
    gameplay->Die(DeathCause::Trap);
    // A different cause shows that the first death is the one kept: the trace must still say trap.
    gameplay->Die(DeathCause::Fall);
    gameplay->RunWinStage();
    EXPECT_EQ(gameplay->gameState, GameState::DeadStage);
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "trap");
    EXPECT_TRUE(Events("win").empty());
    for (const Ref<Bot>& bot : gameplay->bots)
        EXPECT_EQ(bot->botState, BotState::Win);
    // He falls freely; the play camera stops following but still looks at him.
    EXPECT_TRUE(gameplay->playerRigidbody->GetUseGravity());
    EXPECT_EQ(gameplay->playerRigidbody->GetConstraints(), RigidbodyConstraints::None);
    EXPECT_EQ(gameplay->mainVCAM->GetFollow(), nullptr);
    EXPECT_EQ(gameplay->mainVCAM->GetLookAt(), &Thief());
    EXPECT_EQ(gameplay->endVCAMLose->priority, 10);
    // The two runs bracket the delay: no fail screen 1.9 s after the death, but one by 2.1 s.
    Run(1.9);
    EXPECT_EQ(gui->guiActiveState, UIState::InGame);
    Run(0.2);
    EXPECT_EQ(gui->guiActiveState, UIState::FailLevel);
}

TEST_F(GameplayManagerTest, StartGameStartsOnceAndOnlyFromAStillMainMenu) {
    Launch(EMPTY_STREET);
    // While the main menu appears.
    Frame();
    ASSERT_TRUE(gui->_isTransition);
    gameplay->StartGame();
    EXPECT_EQ(gameplay->gameState, GameState::MainMenu);
    // Once it is up: the first call starts, the others are ignored.
    Run(0.4);
    gameplay->StartGame();
    // Repeated in the same frame and again a frame later, so the guard cannot depend on a frame
    // passing between calls.
    gameplay->StartGame();
    Frame();
    gameplay->StartGame();
    EXPECT_EQ(gameplay->gameState, GameState::InGame);
    EXPECT_EQ(Events("start").size(), 1u);
    EXPECT_EQ(Events("analytics").size(), 1u);
    // Not from the death stage either.
    gameplay->Die(DeathCause::HitPoints);
    gameplay->StartGame();
    EXPECT_EQ(gameplay->gameState, GameState::DeadStage);
}

TEST_F(GameplayManagerTest, StolenCoinsAreSavedAtOnceAndKeptAfterALostLevel) {
    Launch(EMPTY_STREET);
    Play();
    const int before = SavedCoins();
    gameplay->GainCoin(Thief().GetPosition(), 120);
    EXPECT_EQ(gameplay->numCoins, 120);
    EXPECT_EQ(SavedCoins(), before + 120);
    // Reads the store itself, which shows that the amount was written through and not just held by
    // PlayerPreferences.
    EXPECT_EQ(store.GetInt(PlayerPreferences::COIN), before + 120);
    ASSERT_FALSE(Events("coins").empty());
    EXPECT_EQ(Events("coins").back()["level"], 120);
    EXPECT_EQ(Events("coins").back()["saved"], before + 120);

    gameplay->Die(DeathCause::HitPoints);
    // The multiplier is still 1, so ending the session adds no bonus; it clears the level's count
    // and leaves the saved coins alone.
    gameplay->EndSession();
    EXPECT_EQ(gameplay->numCoins, 0);
    EXPECT_EQ(SavedCoins(), before + 120);
    EXPECT_EQ(Events("coins").back()["level"], 0);
    EXPECT_FALSE(gameplay->player);
    EXPECT_FALSE(gameplay->world);
    EXPECT_TRUE(gameplay->bots.empty());
}

TEST_F(GameplayManagerTest, AFaultInTheCoinFlightCannotLoseStolenCoins) {
    Launch(EMPTY_STREET);
    Play();
    const int before = SavedCoins();
    // The coin counter's label is gone: the flight to it fails.
    Transform* label = Canvas::FindDeep(gui->GetTransform(), "CollectibleText");
    ASSERT_NE(label, nullptr);
    scene.Destroy(label->GetGameObject());
    Frame();
    // The error comes out of GainCoin itself, so the coins must be counted and saved before the
    // flight begins. With the order reversed the 75 would be lost.
    EXPECT_THROW(gameplay->GainCoin(Thief().GetPosition(), 75), GameError);
    EXPECT_EQ(SavedCoins(), before + 75);
    EXPECT_EQ(store.GetInt(PlayerPreferences::COIN), before + 75);
    EXPECT_EQ(gameplay->numCoins, 75);
}

TEST_F(GameplayManagerTest, EndSessionBanksTheBonusAboveOne) {
    struct Case {
        float multiplier;
        int banked;
    };
    Launch(EMPTY_STREET);
    // Only the part above 1 is added, as the coins themselves were saved when stolen: 120 * (2.5 -
    // 1) = 180. A multiplier of 0.5 would give -60, and nothing is taken away.
    for (const Case c : {Case{1.0f, 0}, Case{2.5f, 180}, Case{0.5f, 0}}) {
        // Set directly instead of through GainCoin, so the change in saved coins is the bonus
        // alone.
        gameplay->numCoins = 120;
        gameplay->bonusMultiplier = c.multiplier;
        const int before = SavedCoins();
        gameplay->EndSession();
        EXPECT_EQ(SavedCoins() - before, c.banked) << "multiplier " << c.multiplier;
        EXPECT_EQ(gameplay->numCoins, 0);
        EXPECT_EQ(gameplay->bonusMultiplier, 1.0f);
        Frame();
        gameplay->SetupGame(EMPTY_STREET);
    }
}

TEST_F(GameplayManagerTest, AFloatingLabelWithoutAHolderGoesUnderTheLevelAndLeavesAfterItsTime) {
    Launch(EMPTY_STREET);
    gameplay->HoverText("+ 120$", nullptr, 1.0f);
    Frame();
    TextMesh* label = nullptr;
    std::vector<TextMesh*> labels;
    gameplay->world->GetComponentsInChildren<TextMesh>(labels, true);
    for (TextMesh* t : labels)
        if (t->text == "+ 120$") label = t;
    ASSERT_NE(label, nullptr);
    // The Ref turns empty when the object is destroyed, so it can be asked after the label's time,
    // when the raw label pointer must no longer be used.
    Ref<GameObject> object(label->GetGameObject());
    const float start = label->GetTransform().GetLocalPosition().y;
    Run(0.5);
    ASSERT_TRUE(object);
    EXPECT_NEAR(label->color.a, 1.0f, 1e-3f);
    EXPECT_GT(label->GetTransform().GetLocalPosition().y, start);
    // About 1.07 s have now passed since the call, just over the label's 1 s.
    Run(0.55);
    EXPECT_FALSE(object);
}

TEST_F(GameplayManagerTest, TheSuccessScreenStartsItsFillFromTheUnlockProgress) {
    struct Case {
        bool hasItem;
        int progress;
        float fillStart;
    };
    Launch(EMPTY_STREET);
    gui->endLevelUIPrefab = Template::Load("Prefabs/Test/EndScreen");
    BestAdManager& ads = *RootManager::adManager;
    // Progress 60 starts the fill at 60 / 100 = 0.6, but a full 100 starts it at 0.8, which leaves
    // a last stretch to fill. Without an item the start is 0 even at progress 60.
    for (const Case c : {Case{true, 100, 0.8f}, Case{true, 60, 0.6f}, Case{false, 60, 0.0f}}) {
        ads.currentUnlockItem = c.hasItem ? std::optional<ShopItem>(ShopItem(3, ItemType::Hat)) : std::nullopt;
        ads.currentUnlockProgress = c.progress;
        Play();
        gameplay->RunWinStage();
        Run(4.1);
        ASSERT_TRUE(gui->endLevelUi);
        EXPECT_NEAR(gui->endLevelUi->outcome.fillPercentStart, c.fillStart, 1e-5f) << "progress " << c.progress;
        EXPECT_EQ(gui->endLevelUi->outcome.usingFillObject, c.hasItem);
        EXPECT_EQ(gui->endLevelUi->outcome.fillPercentEnd, 0.0f);
        // Back to the menu with a fresh level, as leaving the end screen does.
        gui->endLevelUi->EndCurrentLevel();
        Frame();
        // The next case calls Play again, which needs the main menu and a built level.
        gameplay->SetupGame(EMPTY_STREET);
    }
}

} // namespace

// Level progression: which template a level number plays, what a won or lost level records,
// and the level built one frame after the result.
#include "GameplayFixture.h"
#include <nlohmann/json.hpp>

namespace {

TEST(LevelTemplateTest, LevelNumbersCycleThroughTheTemplatesAndSkipOnLaterPasses) {
    struct Case {
        int level, skip, expected;
    };
    const Case cases[] = {
        // The plain cycle.
        {1, 0, 1},
        {5, 0, 5},
        {6, 0, 1},
        {10, 0, 5},
        {11, 0, 1},
        {12, 0, 2},
        // Later passes skip the first two templates.
        {5, 2, 5},
        {6, 2, 3},
        {7, 2, 4},
        {8, 2, 5},
        {9, 2, 3},
        {3, 2, 3},
        // A skip count that is not between 0 and the template count changes nothing.
        {6, 5, 1},
        {9, 7, 4},
        {6, -1, 1},
        {12, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LevelManager::PrefabLevelOf(c.level, 5, c.skip), c.expected)
            << "level " << c.level << " skip " << c.skip;
}

class LevelManagerTest : public GameplayFixture {
protected:
    // A level played to its end screen and left, as the end screen's plain exit leaves it.
    void Finish(bool won, bool increaseUnlockProgress = true) {
        Play();
        if (won)
            gameplay->RunWinStage();
        else
            gameplay->Die(DeathCause::Trap);
        Run(won ? 4.1 : 2.1);
        ASSERT_EQ(gui->guiActiveState, won ? UIState::SuccessLevel : UIState::FailLevel);
        gameplay->EndSession();
        gui->SetUIState(UIState::MainMenu);
        if (won)
            levels->OnLevelSuccess(increaseUnlockProgress);
        else
            levels->OnLevelFail();
    }
    const Trace::Fields& LastBuilt() const {
        static Trace::Fields none;
        for (auto it = lines.rbegin(); it != lines.rend(); ++it)
            if ((*it)["ev"] == "level_built") return *it;
        return none;
    }
};

TEST_F(LevelManagerTest, TheSavedLevelPicksTheFirstTemplateOnWakeUp) {
    Launch(0, 7);
    EXPECT_EQ(levels->currentLevel, 7);
    EXPECT_EQ(levels->prefabLevel, 2);
    EXPECT_EQ(LastBuilt()["level"], 7);
    EXPECT_EQ(LastBuilt()["template"], "Prefabs/Levels/Level2");
    EXPECT_EQ(gameplay->level, 2);
}

TEST_F(LevelManagerTest, AWonLevelAdvancesAndTheNextOneIsBuiltAFrameLater) {
    Launch(0, 7);
    BestAdManager& ads = *RootManager::adManager;
    const int progress = ads.currentUnlockProgress;
    const size_t built = Events("level_built").size();
    // The reward item was just claimed: no unlock progress, but the level still advances.
    Finish(true, false);
    EXPECT_EQ(ads.currentUnlockProgress, progress);
    EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 8);
    EXPECT_EQ(PlayerPreferences::Instance().GetWinCount(), 1);
    const Trace::Fields finished = Events("analytics").back();
    EXPECT_EQ(finished["name"], "level_finished");
    EXPECT_EQ(finished["fields"]["level"], "7");
    EXPECT_EQ(finished["fields"]["completed"], true);
    EXPECT_EQ(finished["fields"]["score"], 1);
    EXPECT_EQ(Events("level_built").size(), built);

    // The result came between frames here: the frame after the next one builds.
    Frame();
    Frame();
    ASSERT_EQ(Events("level_built").size(), built + 1);
    EXPECT_EQ(LastBuilt()["level"], 8);
    EXPECT_EQ(LastBuilt()["template"], "Prefabs/Levels/Level3");
    EXPECT_EQ(levels->FinishedLevelCount(), 1);

    // A counted win adds 20 percent toward the reward item.
    Finish(true, true);
    EXPECT_EQ(ads.currentUnlockProgress, progress + BestAdManager::UNLOCK_ITEM_PROGRESS);
}

TEST_F(LevelManagerTest, ALostLevelIsBuiltAgainFromTheSameTemplate) {
    Launch(0, 4);
    Finish(false);
    EXPECT_EQ(PlayerPreferences::Instance().GetLevel(), 4);
    EXPECT_EQ(PlayerPreferences::Instance().GetLoseCount(), 1);
    const Trace::Fields finished = Events("analytics").back();
    EXPECT_EQ(finished["fields"]["level"], "4");
    EXPECT_EQ(finished["fields"]["completed"], false);
    EXPECT_EQ(finished["fields"]["score"], 0);
    Frame();
    Frame();
    EXPECT_EQ(LastBuilt()["level"], 4);
    EXPECT_EQ(LastBuilt()["template"], "Prefabs/Levels/Level4");
}

TEST_F(LevelManagerTest, TheStartedEventCarriesTheLevelNumber) {
    Launch(0, 12);
    Play();
    const std::vector<Trace::Fields> analytics = Events("analytics");
    ASSERT_EQ(analytics.size(), 1u);
    EXPECT_EQ(analytics[0]["name"], "level_started");
    EXPECT_EQ(analytics[0]["fields"]["level"], "12");
}

} // namespace

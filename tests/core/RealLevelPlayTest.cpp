// A run on the real level templates and street pieces, started by a tap and steered by the
// finger: the edges and the barriers never stop the thief, a death by hit points looks like one,
// nothing counts before the start or after the end, a chaser that falls at the win stays out of
// the win run, and the menu after a win shows the level the next tap plays.
#include "core/GameplayFixture.h"
#include "core/TransformExtensions.h"
#include "platform/anim/Animator.h"
#include "platform/physics/Collider.h"
#include "platform/render/Sprite.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "world/PeopleController.h"
#include "world/props/Knockdown.h"
#include <cmath>

namespace {

class RealLevelPlay : public GameplayFixture {
protected:
    // The program's world, taps reaching the controls through the UI event system.
    RealLevelPlay() : GameplayFixture(WithUiEvents()) {}
    static GameWorld::Options WithUiEvents() {
        GameWorld::Options o = WorldOptions();
        o.uiEvents = true;
        return o;
    }

    // The level `prefab` built; the menu up; a tap on it starts the level.
    void TapToStart(int prefab, bool withPeople = false) {
        Launch(prefab);
        if (!withPeople) RemovePeople();
        Run(0.5);
        ASSERT_EQ(gui->guiActiveState, UIState::MainMenu);
        Tap();
        ASSERT_EQ(gameplay->gameState, GameState::InGame);
    }
    void Tap() {
        Pointer(PointerEventType::Down, 360, 640);
        Frame();
        Pointer(PointerEventType::Up, 360, 640);
        Frame();
    }
    // These tests are about the street: the pedestrians of the random rows are taken away.
    void RemovePeople() {
        for (const Ref<Bot>& bot : gameplay->bots)
            if (Bot* b = bot.TryGet()) scene.Destroy(b->GetGameObject());
        gameplay->bots.clear();
        Frame();
    }
    // A drag of `frames` frames by `dx` pixels each, then the finger lifts.
    void DragAndLetGo(float dx, int frames) {
        const float x = DragFrames(360, dx, frames);
        Pointer(PointerEventType::Up, x, 400);
        Frame();
    }
    GameObject& LevelPart(const std::string& name) const {
        GameObject* part = TransformExtensions::FindObjectWithName(*gameplay->world, name);
        if (!part) throw std::runtime_error("no " + name + " in the level");
        return *part;
    }
    // Pedestrians of the level, as many as `at` has places, standing there; the rest go.
    std::vector<Bot*> KeepPeople(const std::vector<glm::vec3>& at) {
        std::vector<Bot*> kept;
        for (const Ref<Bot>& bot : gameplay->bots) {
            Bot* b = bot.TryGet();
            if (!b) continue;
            if (kept.size() < at.size() && b->GetGameObject().GetComponent<PeopleController>() &&
                !b->GetGameObject().name.starts_with("Cop"))
                kept.push_back(b);
            else
                scene.Destroy(b->GetGameObject());
        }
        if (kept.size() < at.size()) throw std::runtime_error("the level has too few pedestrians");
        gameplay->bots.clear();
        for (size_t i = 0; i < kept.size(); ++i) {
            gameplay->bots.push_back(Ref<Bot>(kept[i]));
            kept[i]->GetTransform().SetPosition(at[i]);
            kept[i]->botState = BotState::Idle;
        }
        return kept;
    }
    const std::string& ThiefState() const { return gameplay->player->GetComponent<Animator>()->GetCurrentStateName(0); }
    size_t After(const std::string& first, const std::string& then) const {
        size_t count = 0;
        bool seen = false;
        for (const Trace::Fields& line : lines) {
            if (line["ev"] == first)
                seen = true;
            else if (seen && line["ev"] == then)
                ++count;
        }
        return count;
    }
};

struct EdgeCase {
    int level;
    float dx; // pixels a frame: 40 frames of it reach the edge
};

class RealLevelEdge : public RealLevelPlay, public ::testing::WithParamInterface<EdgeCase> {};

// Steered all the way to either edge and left alone, he runs on at full speed on the street's
// surface, on the pieces of every level.
TEST_P(RealLevelEdge, LetGoAtTheEdgeHeRunsOnAtFullSpeed) {
    const EdgeCase c = GetParam();
    TapToStart(c.level);
    DragAndLetGo(c.dx, 40);
    const float edge = c.dx < 0 ? -CharMovement::platformRadius : CharMovement::platformRadius;
    Run(0.5);
    const float z0 = Thief().GetPosition().z;
    for (int step = 0; step < 150; ++step) {
        UntilStep();
        const glm::vec3 v = gameplay->playerRigidbody->GetVelocity();
        ASSERT_NEAR(v.z, CharMovement::speedDefault, 1e-3f) << "step " << step;
        ASSERT_NEAR(Movement().velocity.y, 0, 1e-6f) << "step " << step;
        ASSERT_NEAR(Thief().GetPosition().x, edge, 0.01f) << "step " << step;
        ASSERT_NEAR(Thief().GetPosition().y, 0, 0.02f) << "step " << step;
    }
    EXPECT_NEAR(Thief().GetPosition().z - z0, 150 * 0.02f * CharMovement::speedDefault, 0.1f);
    EXPECT_TRUE(Events("death").empty());
}

INSTANTIATE_TEST_SUITE_P(Levels, RealLevelEdge,
                         ::testing::Values(EdgeCase{1, -30}, EdgeCase{1, 30}, EdgeCase{2, -30}, EdgeCase{3, 30},
                                           EdgeCase{4, -30}, EdgeCase{5, 30}),
                         [](const ::testing::TestParamInfo<EdgeCase>& info) {
                             return "Level" + std::to_string(info.param.level) + (info.param.dx < 0 ? "Left" : "Right");
                         });

// Where the pavement gives way to a pit he falls, from rest.
TEST_F(RealLevelPlay, AtTheRightEdgeOverThePitOfLevel4HeFallsFromRest) {
    TapToStart(4);
    DragAndLetGo(30, 40);
    // The right pavement gives way to the pit from z 44.
    PlaceThief({CharMovement::platformRadius, 0, 40});
    float firstFall = 0;
    for (int step = 0; step < 300 && gameplay->gameState == GameState::InGame; ++step) {
        UntilStep();
        if (Movement().velocity.y < 0 && firstFall == 0) {
            firstFall = Movement().velocity.y;
            EXPECT_GT(Thief().GetPosition().z, 44);
        }
    }
    EXPECT_FLOAT_EQ(firstFall, -CharMovement::gravity);
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "fall");
}

class RealLevelBarrier : public RealLevelPlay, public ::testing::WithParamInterface<int> {};

// Left alone in front of a barrier: it trips him once, falls over, and the run goes on.
TEST_P(RealLevelBarrier, ABarrierTripsHimOnceThenTheRunGoesOn) {
    TapToStart(GetParam());
    GameObject& barrier = LevelPart("Barrier1");
    const glm::vec3 at = barrier.GetTransform().GetPosition();
    PlaceThief({at.x, 0, at.z - 2});
    Run(2.5);
    EXPECT_EQ(Events("stumble").size(), 1u);
    ASSERT_EQ(Events("hit").size(), 1u);
    EXPECT_EQ(Events("hit")[0]["hp"], 2);
    EXPECT_EQ(barrier.tag, "Untagged");
    EXPECT_TRUE(barrier.GetComponent<Knockdown>()->knockedOver);
    EXPECT_FALSE(barrier.GetComponent<Collider>()->IsEnabled());
    // Lying on the street, fallen away from him.
    const glm::vec3 top = barrier.GetTransform().GetRotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(top.z, 1, 1e-3f);
    EXPECT_GT(Thief().GetPosition().z, at.z + 3);
    EXPECT_NEAR(gameplay->playerRigidbody->GetVelocity().z, CharMovement::speedDefault, 1e-3f);
    EXPECT_EQ(gameplay->gameState, GameState::InGame);
}

INSTANTIATE_TEST_SUITE_P(Levels, RealLevelBarrier, ::testing::Range(1, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Level" + std::to_string(info.param);
                         });

// The barrier that takes his last hit point kills him, and he lies dead instead of stumbling on.
TEST_F(RealLevelPlay, TheLastHitPointPlaysTheDeathAndKeepsIt) {
    TapToStart(1);
    Movement().charHp = 1;
    const glm::vec3 at = LevelPart("Barrier1").GetTransform().GetPosition();
    PlaceThief({at.x, 0, at.z - 1.5f});
    Run(1.0);
    ASSERT_EQ(Events("death").size(), 1u);
    EXPECT_EQ(Events("death")[0]["cause"], "hp");
    EXPECT_EQ(ThiefState(), "Death1");
    Run(1.5);
    EXPECT_EQ(ThiefState(), "Death1");
    EXPECT_EQ(Movement().charHp, 0);
    EXPECT_FALSE(gameplay->movement->charHpObj->IsActiveSelf()) << "no bars over the dead thief";
}

// Before the tap the thief stands in the menu: a barrier or a pedestrian that touches him costs
// nothing, and the level then starts with every hit point.
TEST_F(RealLevelPlay, ContactsInTheMenuCostNothing) {
    Launch(1);
    Run(0.5);
    ASSERT_EQ(gameplay->gameState, GameState::MainMenu);
    GameObject& barrier = LevelPart("Barrier1");
    const glm::vec3 at = barrier.GetTransform().GetPosition();
    PlaceThief({at.x, 0, at.z - 0.35f});
    Run(0.3);
    Bot& person = *KeepPeople({Thief().GetPosition() + glm::vec3(0.3f, 0, 0)})[0];
    Run(0.3);
    EXPECT_TRUE(Events("hit").empty());
    EXPECT_TRUE(Events("stumble").empty());
    EXPECT_TRUE(Events("steal").empty());
    EXPECT_EQ(barrier.tag, "Barrier");
    EXPECT_FALSE(person.gotHit);
    EXPECT_FALSE(person.stolen);
    Tap();
    ASSERT_EQ(gameplay->gameState, GameState::InGame);
    EXPECT_EQ(Movement().charHp, 3);
}

// A theft whose victim would give chase after the thief has died, then a dead body that rolls
// into pedestrians: no chase, no coins, no save, no hit.
TEST_F(RealLevelPlay, TheDeadThiefRobsAndLosesNothing) {
    TapToStart(1, true);
    const glm::vec3 start = Thief().GetPosition();
    const std::vector<Bot*> people = KeepPeople({start + glm::vec3(0.8f, 0, 1.2f), start + glm::vec3(0, 0, 30)});
    Bot& victim = *people[0];
    Bot& other = *people[1];
    Run(0.1);
    ASSERT_EQ(Events("steal").size(), 1u);
    const int saved = SavedCoins();
    const int level = gameplay->numCoins;
    gameplay->Die(DeathCause::Trap); // the chase is due 0.5 … 0.7 s after the theft
    Run(1.0);
    EXPECT_EQ(After("death", "chase"), 0u);
    EXPECT_NE(victim.botState, BotState::Chase);

    // Another pedestrian stands where the dead thief lies.
    other.GetTransform().SetPosition(Thief().GetPosition() + glm::vec3(0.3f, 0, 0));
    Run(0.5);
    EXPECT_FALSE(other.stolen);
    EXPECT_EQ(After("death", "steal"), 0u);
    EXPECT_EQ(After("death", "hit"), 0u);
    EXPECT_EQ(After("death", "coins"), 0u);
    EXPECT_EQ(SavedCoins(), saved);
    EXPECT_EQ(gameplay->numCoins, level);
    EXPECT_EQ(Movement().charHp, 3);
}

// A robbed pedestrian chasing the thief slips on oil in the step he crosses the finish line: it
// gets up angry with the others, and does not chase him through the win run.
TEST_F(RealLevelPlay, AChaserThatFallsAtTheWinGetsUpAngry) {
    TapToStart(1, true);
    Bot& chaser = *KeepPeople({Thief().GetPosition() + glm::vec3(0.8f, 0, 1.2f)})[0];
    Run(1.0);
    ASSERT_EQ(chaser.botState, BotState::Chase);
    ASSERT_TRUE(chaser.isChasing);
    const glm::vec3 oil = LevelPart("Oil1").GetTransform().GetPosition();
    const float finish = gameplay->finishLine->GetTransform().GetPosition().z;
    PlaceThief({0, 0, finish - 0.1f});
    chaser.GetTransform().SetPosition(oil);
    UntilStep();
    UntilStep();
    ASSERT_EQ(Events("win").size(), 1u);
    EXPECT_TRUE(chaser.fell);
    Run(2.5);
    EXPECT_FALSE(chaser.fell);
    EXPECT_EQ(chaser.botState, BotState::Lose);
    EXPECT_EQ(After("win", "chase"), 0u);
    EXPECT_EQ(After("win", "hit"), 0u);
    EXPECT_FALSE(gameplay->movement->charHpObj->IsActiveSelf()) << "no bars in the win view";
}

// After winning level 1 the menu's boxes show level 2 as current: the level the next tap plays.
TEST_F(RealLevelPlay, AfterAWinTheMenuShowsTheLevelThatIsBuilt) {
    TapToStart(1);
    PlaceThief({0, 0, gameplay->finishLine->GetTransform().GetPosition().z - 0.5f});
    Run(4.5);
    ASSERT_EQ(gui->guiActiveState, UIState::SuccessLevel);
    gui->InterstitialAdCompleted(true);
    Run(1.0);
    ASSERT_EQ(gui->guiActiveState, UIState::MainMenu);
    ASSERT_EQ(Events("level_built").size(), 2u);
    EXPECT_EQ(Events("level_built")[1]["level"], 2);
    const auto current = Resources::Instance().Load<Sprite>("Canvas/levelCurrent");
    for (int i = 1; i <= 5; ++i) {
        GameObject* box = scene.Find("LevelBox" + std::to_string(i));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetComponent<Image>()->sprite == current, i == 2) << "box " << i;
    }
}

} // namespace

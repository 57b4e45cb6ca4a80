// Pedestrians and cops: headings, patrols, chases, falls on oil and the ends of a level.
#include "BotTestScene.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Drops the height, so that distances and directions are compared on the ground only; the thief
// stands at y 0.9 and the bots at 0.
glm::vec3 Horizontal(const glm::vec3& v) {
    return {v.x, 0, v.z};
}

// One target around the bot, with the yaw expected in degrees; the name is printed when the case
// fails.
struct HeadingCase {
    const char* name;
    glm::vec3 target;
    float expected;
};

// Yaw 0 looks along +z and grows toward +x. From the bot at (1, 0, 2), the target (2, 0, 1) lies
// at an offset of (1, -1), which gives 135. The target (0, 0, 1) lies at (-1, -1), or -135, which
// must come back as 225.
TEST(BotHeading, GetDirectionIsAYawInEveryQuadrantMeasuredFromStreetForward) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Walker", {1, 0, 2});
    const HeadingCase cases[] = {
        {"ahead", {1, 0, 5}, 0},        {"front right", {2, 0, 3}, 45}, {"right", {4, 0, 2}, 90},
        {"back right", {2, 0, 1}, 135}, {"behind", {1, 0, -1}, 180},    {"back left", {0, 0, 1}, 225},
        {"left", {-3, 0, 2}, 270},      {"front left", {0, 0, 3}, 315}, {"height ignored", {2, 7, 3}, 45},
    };
    for (const HeadingCase& c : cases)
        EXPECT_NEAR(bot.GetDirection(c.target), c.expected, 1e-3f) << c.name;
}

// A tiny negative angle is the hard case for the wrap into 0 to 360: -0.000002 + 360 rounds to
// exactly 360 in a float, which must come back as 0. At the other end, dx = -0.001 over 3 units is
// about -0.019 degrees and may stay near 359.98, so closeness is measured around the circle.
TEST(BotHeading, AHairLeftOfAheadReducesTo0And360NeverOccurs) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Walker", {1, 0, 2});
    for (float dx : {-1e-7f, -1e-6f, -1e-5f, -1e-3f}) {
        const float h = bot.GetDirection({1 + dx, 0, 5});
        EXPECT_GE(h, 0.0f) << dx;
        EXPECT_LT(h, 360.0f) << dx;
        EXPECT_LT(std::min(h, 360.0f - h), 0.05f) << dx;
    }
}

TEST(BotStart, SpeedsAreDrawnWithinTheirRangesAndDiffer) {
    BotTestScene t;
    std::vector<Bot*> bots;
    for (int i = 0; i < 12; ++i)
        bots.push_back(&t.MakeBot("Bot" + std::to_string(i), {i * 2.0f, 0, 0}));
    // The speeds and the idle animation are checked after a first step, once the bots have
    // started.
    t.Step();
    float lowest = 99, highest = 0;
    for (Bot* b : bots) {
        EXPECT_GE(b->chaseSpeed, 4.25f);
        EXPECT_LE(b->chaseSpeed, 5.25f);
        EXPECT_GE(b->patrolSpeed, 0.8f);
        EXPECT_LE(b->patrolSpeed, 1.5f);
        lowest = std::min(lowest, b->chaseSpeed);
        highest = std::max(highest, b->chaseSpeed);
        EXPECT_EQ(b->animator->currentAnimationType, AnimationType::IdleBot);
    }
    // Twelve bots sharing one speed would pass the range checks above, so the spread is checked as
    // well.
    EXPECT_GT(highest - lowest, 0.1f);
}

// The bot walks between the place where it started and patrolPos, and isPatrolCompleted flips at
// each arrival. Three flips cover the way out, the way back and the way out again, which shows
// that the patrol repeats.
TEST(BotPatrol, WalksToItsPointTurnsWithin02UnitsAndWalksBackAgain) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Patroller", {0, 0, 0}, BotState::Patrol);
    bot.patrolPos = {1.5f, 0, 3};
    const glm::vec3 startPos(0, 0, 0);
    t.Step();
    ASSERT_EQ(bot.startPos, startPos);
    EXPECT_EQ(bot.animator->currentAnimationType, AnimationType::Walk);

    // Record where each leg flips and check the walking speed on the way.
    std::vector<glm::vec3> flips;
    bool leg = bot.isPatrolCompleted;
    // The step limit ends the loop if the bot gets stuck; the check on the number of flips then
    // fails before any missing flip is read.
    for (int i = 0; i < 1500 && flips.size() < 3; ++i) {
        t.Step();
        const glm::vec3 v = bot.rigidbody->GetVelocity();
        // The speed must hold on the steps where the bot turns round, too, and the walk must never
        // gain any vertical speed.
        EXPECT_NEAR(glm::length(v), bot.patrolSpeed, 1e-3f);
        EXPECT_EQ(v.y, 0.0f);
        if (bot.isPatrolCompleted != leg) {
            leg = bot.isPatrolCompleted;
            flips.push_back(bot.GetTransform().GetPosition());
        }
    }
    ASSERT_EQ(flips.size(), 3u);
    // Arrival is measured before the body moves on, so allow one step's travel past the mark.
    const float slack = 0.2f + bot.patrolSpeed * GameClock::FIXED_STEP;
    EXPECT_LT(glm::distance(Horizontal(flips[0]), bot.patrolPos), slack);
    EXPECT_LT(glm::distance(Horizontal(flips[1]), startPos), slack);
    EXPECT_LT(glm::distance(Horizontal(flips[2]), bot.patrolPos), slack);
    EXPECT_EQ(bot.botState, BotState::Patrol);
}

// The field rotation takes the full heading of 90 at once, while the body's yaw follows over
// several steps and gets within half a degree of it 30 steps later.
TEST(BotPatrol, TurnsSmoothlyTowardItsHeading) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Patroller", {0, 0, 0}, BotState::Patrol);
    bot.patrolPos = {5, 0, 0}; // due right: heading 90
    t.Step();
    const float firstYaw = bot.GetTransform().GetEulerAngles().y;
    EXPECT_GT(firstYaw, 1.0f);  // it has begun to turn …
    EXPECT_LT(firstYaw, 89.0f); // … but not snapped
    EXPECT_FLOAT_EQ(bot.rotation, 90.0f);
    t.Step(30);
    EXPECT_NEAR(bot.GetTransform().GetEulerAngles().y, 90.0f, 0.5f);
}

// Velocity is compared with the direction from where the bot stood before the step, because the
// aim is taken before the body moves. The thief's height must not tilt the run.
TEST(BotChase, RunsAtChaseSpeedStraightAtTheThiefReaimingEveryStep) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Victim", {0, 0, 0});
    GameObject& thief = t.MakeThief({0, 0.9f, 10});
    t.Step();
    bot.ChaseTo(thief);
    EXPECT_EQ(bot.botState, BotState::Chase);
    EXPECT_EQ(t.CountEvents("chase", "Victim", "cause", "theft"), 1);

    for (int i = 0; i < 60; ++i) {
        // The thief weaves across the street; each step the chaser aims where he is now.
        const glm::vec3 thiefPos(3 * std::sin(i * 0.3f), 0.9f, 10 + i * 0.1f);
        thief.GetTransform().SetPosition(thiefPos);
        const glm::vec3 from = bot.GetTransform().GetPosition();
        t.Step();
        const glm::vec3 v = bot.rigidbody->GetVelocity();
        EXPECT_EQ(v.y, 0.0f);
        EXPECT_NEAR(glm::length(v), bot.chaseSpeed, 1e-3f);
        const glm::vec3 aim = glm::normalize(Horizontal(thiefPos - from));
        // A dot product above 0.99999 allows an error of about a quarter of a degree.
        EXPECT_GT(glm::dot(glm::normalize(v), aim), 0.99999f) << "step " << i;
    }
    EXPECT_TRUE(bot.isChasing);
    EXPECT_EQ(bot.animator->currentAnimationType, AnimationType::Run);
}

// With the thief destroyed there is nothing left to aim at: the bot stays in Chase and runs on in
// a straight line, and the missing target must not raise an error.
TEST(BotChase, AGoneTargetStopsTheSteeringAndTheBodyKeepsItsVelocity) {
    BotTestScene t;
    Bot& bot = t.MakeBot("Victim", {0, 0, 0});
    GameObject& thief = t.MakeThief({4, 0.9f, 4});
    t.Step();
    bot.ChaseTo(thief);
    t.Step(3);
    const glm::vec3 before = bot.rigidbody->GetVelocity();
    t.scene.Destroy(thief);
    t.Step(5);
    EXPECT_NEAR(glm::distance(bot.rigidbody->GetVelocity(), before), 0.0f, 1e-4f);
    EXPECT_EQ(bot.botState, BotState::Chase);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

// The cop's view cone calls ChaseTo again and again while it sees the thief. Only the first call
// may log a chase and a change of state, or the log would fill up with repeats.
TEST(BotChase, ChasingTheSameTargetAgainTracesOneChase) {
    BotTestScene t;
    FieldOfView& cone = t.MakeCop("Cop", {0, 0, 0});
    cone.mainModem = true; // keeps seeing and keeps calling ChaseTo
    t.MakeThief({0, 0.9f, 4});
    t.Step(60);
    EXPECT_EQ(t.CountEvents("chase", "Cop", "cause", "sight"), 1);
    EXPECT_EQ(t.CountEvents("bot_state", "Cop", "to", "Chase"), 1);
}

// Sets up a chaser with a thief at z 40, far enough ahead for the bot to cross the oil before
// reaching him. The bot gets one step to start before ChaseTo is called. The field thief is null
// until Chaser has run.
class BotOil : public ::testing::Test {
protected:
    BotTestScene t;

    // A chaser at z 0 running up the street toward a thief far ahead, past oil at z 3.
    Bot& Chaser() {
        Bot& bot = t.MakeBot("Chaser", {0, 0, 0});
        thief = &t.MakeThief({0, 0.9f, 40});
        t.Step();
        bot.ChaseTo(*thief);
        return bot;
    }
    // Counts entries into Fall in the event log, so a fall that has already ended still counts.
    int Falls(const char* name = "Chaser") const { return t.CountEvents("bot_state", name, "to", "Fall"); }

    GameObject* thief = nullptr;
};

// During the fall the bot slides on with the velocity it had, and the thief's move to x -20 must
// not change it. After 2 s it returns to Chase.
TEST_F(BotOil, AChaserFallsStopsSteeringForTwoSecondsThenChasesOn) {
    t.MakeOil("Oil", 3);
    Bot& bot = Chaser();
    int steps = 0;
    while (bot.botState != BotState::Fall && steps < 200) {
        t.Step();
        ++steps;
    }
    ASSERT_EQ(bot.botState, BotState::Fall);
    EXPECT_TRUE(bot.fell);
    EXPECT_EQ(bot.animator->currentAnimationType, AnimationType::Fall);
    const double fellAt = t.scene.Clock().time;

    // Down: the thief moves aside but nobody re-aims.
    thief->GetTransform().SetPosition({-20, 0.9f, 5});
    const glm::vec3 v = bot.rigidbody->GetVelocity();
    // The 3 s limit ends the loop if the bot never gets up. The state is checked again after each
    // step, because the step that brings it back to its feet may already change the velocity.
    while (bot.botState == BotState::Fall && t.scene.Clock().time - fellAt < 3) {
        t.Step();
        if (bot.botState == BotState::Fall) {
            EXPECT_NEAR(glm::distance(bot.rigidbody->GetVelocity(), v), 0.0f, 1e-4f);
        }
    }
    EXPECT_EQ(bot.botState, BotState::Chase);
    EXPECT_FALSE(bot.fell);
    EXPECT_NEAR(t.scene.Clock().time - fellAt, 2.0, 0.03);
    EXPECT_EQ(t.CountEvents("bot_state", "Chaser", "from", "Fall"), 1);

    // Back on its feet it aims at the thief again.
    t.Step();
    // The thief now stands far to the left, so a clearly negative x shows that the bot aims at his
    // new place.
    EXPECT_LT(bot.rigidbody->GetVelocity().x, -1.0f);
    EXPECT_EQ(Falls(), 1);
}

// The bot remembers the last oil it fell on and ignores that one until it meets another. The path
// leads over the oil at z 3 to beyond z 6, back over it to below z 0, and then onto a second patch
// at z -6.
TEST_F(BotOil, CrossingTheSameOilTwiceInARowFallsOnceAndAnotherOilFallsAgain) {
    t.MakeOil("Oil", 3);
    Bot& bot = Chaser();
    t.Step(200); // over the oil, down, up again and on toward z 40
    ASSERT_EQ(Falls(), 1);
    ASSERT_GT(bot.GetTransform().GetPosition().z, 6.0f);

    // The thief doubles back behind the oil: the chaser crosses it again without falling.
    thief->GetTransform().SetPosition({0, 0.9f, -30});
    for (int i = 0; i < 250 && bot.GetTransform().GetPosition().z > -3; ++i)
        t.Step();
    ASSERT_LT(bot.GetTransform().GetPosition().z, 0.0f);
    EXPECT_EQ(Falls(), 1);

    // A different oil patch is a new trigger.
    t.MakeOil("Oil2", -6);
    t.Step(150);
    EXPECT_EQ(Falls(), 2);
}

TEST_F(BotOil, PedestriansThatAreNotChasingWalkOverOil) {
    t.MakeOil("Oil", 1.5f);
    Bot& patroller = t.MakeBot("Patroller", {0, 0, 0}, BotState::Patrol);
    patroller.patrolPos = {0, 0, 3};
    Bot& idle = t.MakeBot("Idle", {2, 0, 3}); // stands in the oil from the start
    t.Step(600);                              // several crossings
    EXPECT_EQ(Falls("Patroller"), 0);
    EXPECT_EQ(Falls("Idle"), 0);
    EXPECT_EQ(patroller.botState, BotState::Patrol);
    EXPECT_EQ(idle.botState, BotState::Idle);
    EXPECT_FALSE(patroller.fell);
}

// Setting Win affects bots by what they were doing. The chaser dances and keeps turning toward the
// thief, the patroller walks on with its last velocity, and the idle one does not even turn.
TEST(BotLevelEnd, WhenTheThiefDiesOnlyChasersDanceFacingHimAndOthersStopSteering) {
    BotTestScene t;
    GameObject& thief = t.MakeThief({5, 0.9f, 5});
    Bot& chaser = t.MakeBot("Chaser", {0, 0, 0});
    Bot& patroller = t.MakeBot("Patroller", {-3, 0, 0}, BotState::Patrol);
    // The point is only half a unit away, so a patroller still steering would soon come within 0.2
    // of it and flip its leg.
    patroller.patrolPos = {-3, 0, 0.5f};
    Bot& bystander = t.MakeBot("Bystander", {3, 0, -3});
    t.Step();
    chaser.ChaseTo(thief);
    t.Step(5);

    // The session controller's death stage.
    for (Bot* b : {&chaser, &patroller, &bystander})
        b->botState = BotState::Win;
    const glm::vec3 patrolVelocity = patroller.rigidbody->GetVelocity();
    const bool patrolLeg = patroller.isPatrolCompleted;
    const glm::quat bystanderTurn = bystander.GetTransform().GetRotation();
    thief.GetTransform().SetPosition({-4, 0.9f, 6}); // the body tumbles somewhere else
    t.Step(100);

    EXPECT_EQ(chaser.animator->currentAnimationType, AnimationType::Dance);
    const glm::vec3 toThief =
        glm::normalize(Horizontal(thief.GetTransform().GetPosition() - chaser.GetTransform().GetPosition()));
    EXPECT_GT(glm::dot(glm::normalize(Horizontal(chaser.GetTransform().Forward())), toThief), 0.999f);

    EXPECT_EQ(patroller.animator->currentAnimationType, AnimationType::Walk);
    EXPECT_NEAR(glm::distance(patroller.rigidbody->GetVelocity(), patrolVelocity), 0.0f, 1e-4f);
    EXPECT_EQ(patroller.isPatrolCompleted, patrolLeg);
    EXPECT_EQ(bystander.animator->currentAnimationType, AnimationType::IdleBot);
    EXPECT_EQ(bystander.GetTransform().GetRotation(), bystanderTurn);
    // The state stays Win for 100 steps, but the change is logged once.
    EXPECT_EQ(t.CountEvents("bot_state", "Patroller", "to", "Win"), 1);
}

// With Lose, chaser and patroller alike end in the angry animation, and the chaser's velocity
// stays as it was although the thief is moved aside.
TEST(BotLevelEnd, WhenTheThiefWinsEveryoneIsAngryAndStopsSteering) {
    BotTestScene t;
    GameObject& thief = t.MakeThief({0, 0.9f, 8});
    Bot& chaser = t.MakeBot("Chaser", {0, 0, 0});
    Bot& patroller = t.MakeBot("Patroller", {-3, 0, 0}, BotState::Patrol);
    patroller.patrolPos = {-3, 0, 4};
    t.Step();
    chaser.ChaseTo(thief);
    t.Step(5);

    // The session controller's win stage.
    for (Bot* b : {&chaser, &patroller}) {
        b->botState = BotState::Lose;
        b->Angry();
    }
    const glm::vec3 chaseVelocity = chaser.rigidbody->GetVelocity();
    thief.GetTransform().SetPosition({4, 0.9f, 0});
    t.Step(30);
    for (Bot* b : {&chaser, &patroller})
        EXPECT_EQ(b->animator->currentAnimationType, AnimationType::Angry);
    EXPECT_NEAR(glm::distance(chaser.rigidbody->GetVelocity(), chaseVelocity), 0.0f, 1e-4f);
    EXPECT_EQ(t.CountEvents("bot_state", "Chaser", "to", "Lose"), 1);
}

// The recovery from a fall is timed from the fall itself, and setting Lose does not cancel it.
// When it comes due it puts the bot back into Chase, so code that ends a level cannot count on
// Lose lasting for a bot that is down.
TEST(BotLevelEnd, AFallRecoveryDueAfterTheEndSetsChaseAgain) {
    BotTestScene t;
    t.MakeOil("Oil", 2);
    GameObject& thief = t.MakeThief({0, 0.9f, 30});
    Bot& chaser = t.MakeBot("Chaser", {0, 0, 0});
    t.Step();
    chaser.ChaseTo(thief);
    for (int i = 0; i < 100 && chaser.botState != BotState::Fall; ++i)
        t.Step();
    ASSERT_EQ(chaser.botState, BotState::Fall);
    chaser.botState = BotState::Lose;
    // Long enough to outlast the 2 s of the fall.
    t.Step(110);
    EXPECT_EQ(chaser.botState, BotState::Chase);
}

} // namespace

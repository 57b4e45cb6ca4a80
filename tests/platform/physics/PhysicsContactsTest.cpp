// Trigger and contact callbacks: when they come, to whom, how often, and what they carry.
#include "PhysicsTestScene.h"
#include "core/GameLayers.h"

#include "platform/scene/Layers.h"
#include <glm/gtc/epsilon.hpp>

namespace {

TEST(PhysicsContacts, DroppedBodyBeginsOneContactAndEndsItWhenLiftedOff) {
    PhysicsTestScene t;
    GameObject& ground = t.Box("Ground", {0, -0.5f, 0}, {10, 1, 10});
    GameObject& ball = t.Ball("Ball", {0, 2, 0});
    ContactLog& ballLog = t.Listen(ball);
    t.Listen(ground);

    t.Step(150); // falls, lands, comes to rest
    EXPECT_EQ(t.Count("Ball contact+ Ground"), 1);
    EXPECT_EQ(t.Count("Ground contact+ Ball"), 1);
    EXPECT_EQ(t.Count("Ball contact- Ground"), 0);
    EXPECT_NEAR(ball.GetTransform().GetPosition().y, 0.5f, 0.02f);

    // What the ball heard when it landed: the ground is static, below it, and it came down.
    ASSERT_FALSE(ballLog.lastContacts.empty());
    EXPECT_EQ(ballLog.lastOtherBody, nullptr);
    for (const ContactPoint& p : ballLog.lastContacts) {
        EXPECT_TRUE(glm::all(glm::epsilonEqual(p.normal, glm::vec3(0, 1, 0), 0.01f)));
        EXPECT_EQ(&p.thisCollider->GetGameObject(), &ball);
        EXPECT_EQ(&p.otherCollider->GetGameObject(), &ground);
    }
    EXPECT_LT(ballLog.lastRelativeVelocity.y, -1.0f);

    // Lifted off by hand and held up: one end, no new begin.
    auto* body = ball.GetComponent<Rigidbody>();
    body->SetUseGravity(false);
    body->SetVelocity({0, 0, 0});
    ball.GetTransform().SetPosition({0, 3, 0});
    t.Step(10);
    EXPECT_EQ(t.Count("Ball contact- Ground"), 1);
    EXPECT_EQ(t.Count("Ground contact- Ball"), 1);
    EXPECT_EQ(t.Count("Ball contact+ Ground"), 1);
    EXPECT_EQ(t.world.TouchingPairCount(), 0);
}

TEST(PhysicsContacts, MoreTouchingPairsThanThePoolsHoldAllRestAndAreReported) {
    // Past the pools of touching pairs the world takes more from the heap: a crowd of balls on
    // the ground well beyond them lands as one ball alone would.
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {80, 1, 80});
    constexpr int SIDE = 36; // 1,296 pairs, past the pools' 1,024
    std::vector<GameObject*> balls;
    for (int x = 0; x < SIDE; ++x)
        for (int z = 0; z < SIDE; ++z)
            balls.push_back(&t.Ball("Ball", {x * 2.0f - SIDE, 0.55f, z * 2.0f - SIDE}));

    t.Step(30);
    EXPECT_EQ(t.world.TouchingPairCount(), SIDE * SIDE);
    for (GameObject* ball : balls)
        ASSERT_NEAR(ball->GetTransform().GetPosition().y, 0.5f, 0.02f);
}

TEST(PhysicsContacts, BodyCrossingATriggerEntersThenLeavesOnceAndIsNotPushed) {
    PhysicsTestScene t;
    t.Listen(t.Box("Gate", {0, 0, 5}, {4, 4, 1}, 0, true));
    GameObject& runner = t.Ball("Runner", {0, 0, 0}, 0.5f, false);
    t.Listen(runner);
    runner.AddComponent<VelocityDriver>().velocity = {0, 0, 5};

    t.Step(100); // 10 units: straight through
    // The gate is the older collider, so it hears first.
    const std::vector<std::string> expected = {"Gate trigger+ Runner", "Runner trigger+ Gate", "Gate trigger- Runner",
                                               "Runner trigger- Gate"};
    EXPECT_EQ(t.log, expected);
    EXPECT_NEAR(runner.GetTransform().GetPosition().z, 10.0f, 1e-3f);
    EXPECT_NEAR(runner.GetTransform().GetPosition().x, 0.0f, 1e-6f);
}

TEST(PhysicsContacts, ThiefBodyRaisesTheTriggerOfAPedestrianBeforeBumpingItsBody) {
    // The thief as a dynamic body driven by its velocity, and as a kinematic one carried along.
    for (bool kinematic : {false, true}) {
        SCOPED_TRACE(kinematic ? "kinematic" : "velocity");
        PhysicsTestScene t;
        // One body, its own gravity off, turning locked.
        GameObject& thief = t.Object("Thief", {0, 0, 0}, GameLayers::PLAYER);
        thief.tag = "Player";
        auto& capsule = thief.AddComponent<CapsuleCollider>();
        capsule.SetRadius(0.3f);
        capsule.SetHeight(1.8f);
        capsule.SetCenter({0, 0.9f, 0});
        auto& thiefBody = thief.AddComponent<Rigidbody>();
        thiefBody.SetUseGravity(false);
        thiefBody.SetConstraints(RigidbodyConstraints::FreezeRotation);
        if (kinematic) {
            thiefBody.SetKinematic(true);
            thief.AddComponent<KinematicDriver>().velocity = {0, 0, 4.85f};
        } else {
            thief.AddComponent<VelocityDriver>().velocity = {0, 0, 4.85f};
        }
        t.Listen(thief);

        // A pedestrian: the body on the root, a solid capsule child and a wider trigger child, both "Bot".
        GameObject& bot = t.Object("Bot", {0, 0, 4}, GameLayers::BOT);
        auto& botBody = bot.AddComponent<Rigidbody>();
        botBody.SetUseGravity(false);
        botBody.SetConstraints(RigidbodyConstraints::FreezeAll);
        t.Listen(bot);
        GameObject& solid = t.scene.CreateObject("BotBody", &bot.GetTransform());
        solid.tag = "Bot";
        solid.layer = GameLayers::BOT;
        auto& botCapsule = solid.AddComponent<CapsuleCollider>();
        botCapsule.SetRadius(0.3f);
        botCapsule.SetHeight(1.8f);
        botCapsule.SetCenter({0, 0.9f, 0});
        GameObject& volume = t.scene.CreateObject("BotTrigger", &bot.GetTransform());
        volume.tag = "Bot";
        volume.layer = GameLayers::TRIGGER;
        auto& reach = volume.AddComponent<SphereCollider>();
        reach.SetRadius(1.2f);
        reach.SetCenter({0, 0.9f, 0});
        reach.SetTrigger(true);

        t.Step(60);
        ASSERT_GE(t.log.size(), 4u);
        // The trigger reaches further, so the theft comes before the bump, on both sides.
        const std::vector<std::string> first = {"Thief trigger+ BotTrigger", "Bot trigger+ Thief"};
        EXPECT_EQ(std::vector<std::string>(t.log.begin(), t.log.begin() + 2), first);
        EXPECT_EQ(t.Count("Thief contact+ BotBody"), 1);
        EXPECT_EQ(t.Count("Bot contact+ Thief"), 1);
        EXPECT_EQ(t.Count("Thief trigger+ BotTrigger"), 1);
        // The frozen pedestrian stays put; a dynamic thief is stopped by it, a kinematic one is not.
        EXPECT_EQ(bot.GetTransform().GetPosition(), glm::vec3(0, 0, 4));
        if (kinematic)
            EXPECT_GT(thief.GetTransform().GetPosition().z, 5.0f);
        else
            EXPECT_LT(thief.GetTransform().GetPosition().z, 4.0f);
    }
}

TEST(PhysicsContacts, DestroyingObjectsInsideTheirCallbacksIsSafe) {
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // A coin that destroys itself when touched, and a trap that destroys whatever lands on it.
    GameObject& coin = t.Box("Coin", {0, 0.5f, 3}, {1, 1, 1}, 0, true);
    ContactLog& coinLog = t.Listen(coin);
    coinLog.onTriggerEnter = [&](Collider&) { t.scene.Destroy(coin); };
    GameObject& trap = t.Box("Trap", {3, 0.25f, 0}, {1, 0.5f, 1});
    ContactLog& trapLog = t.Listen(trap);
    trapLog.onCollisionEnter = [&](const Collision& c) { t.scene.Destroy(c.gameObject); };

    GameObject& runner = t.Ball("Runner", {0, 0.5f, 0}, 0.4f, false);
    t.Listen(runner);
    runner.AddComponent<VelocityDriver>().velocity = {0, 0, 5};
    GameObject& faller = t.Ball("Faller", {3, 2, 0}, 0.4f);
    t.Listen(faller);

    const int collidersBefore = t.world.ColliderCount();
    t.Step(120);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
    // The coin heard the entry and went; the runner, second in line, never heard of it.
    EXPECT_EQ(t.Count("Coin trigger+ Runner"), 1);
    EXPECT_EQ(t.Count("Runner trigger+ Coin"), 0);
    EXPECT_EQ(t.Count("Runner trigger- Coin"), 0);
    EXPECT_EQ(t.Count("Trap contact+ Faller"), 1);
    EXPECT_EQ(t.Count("Faller contact+ Trap"), 0);
    EXPECT_EQ(t.scene.Find("Coin"), nullptr);
    EXPECT_EQ(t.scene.Find("Faller"), nullptr);
    EXPECT_EQ(t.world.ColliderCount(), collidersBefore - 2);
    EXPECT_EQ(t.world.BodyCount(), 1);
}

TEST(PhysicsContacts, InactiveOrDisabledCollidersTakeNoPartAndEnterAgainWhenBack) {
    PhysicsTestScene t;
    GameObject& zone = t.Box("Zone", {0, 0, 0}, {4, 4, 4}, 0, true);
    GameObject& ball = t.Ball("Ball", {0, 0, 0}, 0.5f, false);
    t.Listen(ball);
    t.Step(2);
    ASSERT_EQ(t.Count("Ball trigger+ Zone"), 1);

    // Switched off inside the volume: it leaves silently and rays no longer find it.
    zone.SetActive(false);
    t.Step(2);
    std::vector<RaycastHit> hits;
    EXPECT_EQ(Physics::RaycastAll({0, 5, 0}, {0, -1, 0}, 10, Physics::ALL_LAYERS, hits, true), 1);
    EXPECT_EQ(hits.at(0).collider->GetGameObject().name, "Ball");
    zone.SetActive(true);
    t.Step(2);
    ball.GetComponent<SphereCollider>()->SetEnabled(false);
    t.Step(2);
    ball.GetComponent<SphereCollider>()->SetEnabled(true);
    t.Step(2);
    const std::vector<std::string> expected = {"Ball trigger+ Zone", "Ball trigger+ Zone", "Ball trigger+ Zone"};
    EXPECT_EQ(t.log, expected);
}

TEST(PhysicsContacts, LayerMatrixDecidesWhichLayersMeet) {
    PhysicsTestScene t;
    t.world.SetLayerCollision(GameLayers::BOT, GameLayers::BOT, false);
    EXPECT_FALSE(t.world.GetLayerCollision(GameLayers::BOT, GameLayers::BOT));
    EXPECT_TRUE(t.world.GetLayerCollision(GameLayers::BOT, GameLayers::PLAYER));
    EXPECT_THROW(t.world.SetLayerCollision(32, 0, false), ArgumentOutOfRangeError);

    // Two pedestrians walk into each other and through; a thief walking into one is stopped.
    GameObject& a = t.Ball("A", {-2, 0, 0}, 0.5f, false, GameLayers::BOT);
    GameObject& b = t.Ball("B", {2, 0, 0}, 0.5f, false, GameLayers::BOT);
    GameObject& thief = t.Ball("Thief", {-2, 0, 5}, 0.5f, false, GameLayers::PLAYER);
    GameObject& c = t.Ball("C", {2, 0, 5}, 0.5f, false, GameLayers::BOT);
    for (GameObject* o : {&a, &b, &thief, &c})
        t.Listen(*o);
    a.AddComponent<VelocityDriver>().velocity = {2, 0, 0};
    b.AddComponent<VelocityDriver>().velocity = {-2, 0, 0};
    thief.AddComponent<VelocityDriver>().velocity = {2, 0, 0};
    c.AddComponent<VelocityDriver>().velocity = {-2, 0, 0};
    t.Step(100);
    EXPECT_EQ(t.Count("A contact+ B"), 0);
    EXPECT_GT(a.GetTransform().GetPosition().x, 1.5f);
    EXPECT_EQ(t.Count("Thief contact+ C"), 1);
    EXPECT_LT(thief.GetTransform().GetPosition().x, 0.5f);
}

// The same scene run twice gives the same poses, bit for bit, and the same callbacks.
std::pair<std::vector<glm::vec3>, std::vector<std::string>> RunPile() {
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    t.Box("Ramp", {0, 0.5f, 0}, {2, 1, 2});
    t.Box("Zone", {1, 1, 1}, {2, 2, 2}, 0, true);
    std::vector<GameObject*> balls;
    for (int i = 0; i < 12; ++i) {
        GameObject& b =
            t.Ball("Ball" + std::to_string(i), {0.3f * (i % 4) - 0.4f, 2.0f + i * 0.7f, 0.25f * (i % 3)}, 0.35f);
        b.GetComponent<Rigidbody>()->SetVelocity({0.5f * (i % 2), 0, -0.3f * (i % 3)});
        t.Listen(b);
        balls.push_back(&b);
    }
    t.Step(200);
    std::vector<glm::vec3> poses;
    for (GameObject* b : balls) {
        poses.push_back(b->GetTransform().GetPosition());
        const glm::quat q = b->GetTransform().GetRotation();
        poses.push_back({q.x, q.y, q.z});
    }
    return {poses, t.log};
}

TEST(PhysicsContacts, SameInputsGiveTheSameResultsTwice) {
    const auto first = RunPile();
    const auto second = RunPile();
    EXPECT_FALSE(first.second.empty());
    EXPECT_EQ(first.first, second.first);
    EXPECT_EQ(first.second, second.second);
}

} // namespace

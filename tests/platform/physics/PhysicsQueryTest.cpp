// Ray and sphere queries: what they find, in which order, and what the layer mask leaves out.
#include "PhysicsTestScene.h"
#include "app/GameWorld.h"
#include "core/GameLayers.h"

#include "platform/scene/Layers.h"
#include <cmath>
#include <glm/gtc/epsilon.hpp>

namespace {

// Boxes one unit wide along +z: a wall at 3 (default layer), an obstacle at 6, a trigger at 7.5
// and a wall at 9.
class PhysicsQuery : public ::testing::Test {
protected:
    // The fixture is built anew for each test, so what one test adds to the scene is gone before
    // the next one starts.
    PhysicsTestScene t;
    GameObject* near = nullptr;
    GameObject* middle = nullptr;
    GameObject* gate = nullptr;
    GameObject* far = nullptr;

    void SetUp() override {
        // No step is run after these boxes are made, so the ray tests also require that a query
        // sees a new collider at once. Each box reaches half a unit either side of its centre, so
        // this one spans z 2.5 to 3.5.
        near = &t.Box("Near", {0, 0, 3}, {1, 1, 1});
        middle = &t.Box("Middle", {0, 0, 6}, {1, 1, 1}, GameLayers::OBSTACLE);
        gate = &t.Box("Gate", {0, 0, 7.5f}, {1, 1, 1}, Layers::DEFAULT, true);
        far = &t.Box("Far", {0, 0, 9}, {1, 1, 1});
    }
};

TEST_F(PhysicsQuery, RaycastHitsTheNearestColliderOfItsMask) {
    struct Case {
        unsigned mask;
        bool triggers;
        float maxDistance;
        const char* expected; // nullptr: no hit
        // The rays start at the origin and run along +z, so this number is also the z of the
        // expected hit point.
        float distance;
    };
    // The limit of 2.4 in the last row ends just short of the near face at 2.5, so even the full
    // mask finds nothing.
    const Case cases[] = {
        {Physics::ALL_LAYERS, false, 100, "Near", 2.5f},
        {Layers::Mask(GameLayers::OBSTACLE), false, 100, "Middle", 5.5f},
        {Layers::Mask(GameLayers::PLAYER), false, 100, nullptr, 0},
        {Physics::ALL_LAYERS, false, 2.4f, nullptr, 0},
    };
    for (const Case& c : cases) {
        RaycastHit hit;
        // The direction has length 2 on purpose: the expected distances are in world units (2.5,
        // not 1.25), so the query must not measure in multiples of the direction.
        const bool found = Physics::Raycast({0, 0, 0}, {0, 0, 2}, c.maxDistance, c.mask, hit, c.triggers);
        // An ASSERT leaves the test here on a mismatch, which keeps the lines below from following
        // a collider pointer that was never filled in.
        ASSERT_EQ(found, c.expected != nullptr) << c.mask;
        if (!found) continue;
        EXPECT_EQ(hit.collider->GetGameObject().name, c.expected);
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f);
        EXPECT_TRUE(glm::all(glm::epsilonEqual(hit.point, glm::vec3(0, 0, c.distance), 1e-4f)));
        EXPECT_TRUE(glm::all(glm::epsilonEqual(hit.normal, glm::vec3(0, 0, -1), 1e-4f)));
        EXPECT_EQ(hit.transform, &hit.collider->GetTransform());
        // These boxes have no body, so the hit reports none and its transform is the collider's
        // own. With a body it is the body's transform, as the compound test shows.
        EXPECT_EQ(hit.rigidbody, nullptr);
    }
    // A trigger is found only when asked for.
    RaycastHit hit;
    // The ray starts on the gate's near face at 7, with the middle box (5.5 to 6.5) behind it.
    // Without triggers the next surface is Far's, at 8.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 7}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hit, true));
    EXPECT_EQ(hit.collider->GetGameObject().name, "Gate");
    ASSERT_TRUE(Physics::Raycast({0, 0, 7}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider->GetGameObject().name, "Far");
}

TEST_F(PhysicsQuery, RaycastAllReturnsEveryHitNearestFirst) {
    std::vector<RaycastHit> hits;
    // Coming back from z = 12, the faces met are 9.5, 8, 6.5 and 3.5, which gives the distances
    // 2.5, 4, 5.5 and 8.5. The count is asserted because the loop indexes four entries.
    ASSERT_EQ(Physics::RaycastAll({0, 0, 12}, {0, 0, -1}, 20, Physics::ALL_LAYERS, hits, true), 4);
    const char* order[] = {"Far", "Gate", "Middle", "Near"};
    const float distances[] = {2.5f, 4.0f, 5.5f, 8.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].collider->GetGameObject().name, order[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], 1e-4f);
    }
    // The gate shares the default layer but is dropped as a trigger, and the obstacle is dropped
    // by the mask. The list still held four hits, so the call must replace them rather than
    // append.
    EXPECT_EQ(Physics::RaycastAll({0, 0, 12}, {0, 0, -1}, 20, Layers::Mask(Layers::DEFAULT), hits), 2);
    EXPECT_EQ(hits[0].collider->GetGameObject().name, "Far");
    EXPECT_EQ(hits[1].collider->GetGameObject().name, "Near");
    // A ray that sees nothing leaves the list empty.
    EXPECT_EQ(Physics::RaycastAll({5, 0, 12}, {0, 0, -1}, 20, Physics::ALL_LAYERS, hits), 0);
    EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsQuery, ShortRayDownFindsTheSurfaceItStartsOn) {
    // The thief's fall check: 0.1 down from his feet, standing on the street or just above it.
    t.Box("Street", {0, -0.5f, 20}, {8, 1, 10}).tag = "Platform";
    // The street's top face is at y = 0 (centre -0.5, height 1). A ray from 0 starts exactly on
    // it, and one from 0.099 passes it by only 0.001.
    for (float height : {0.0f, 0.05f, 0.099f}) {
        std::vector<RaycastHit> hits;
        EXPECT_EQ(Physics::RaycastAll({1, height, 20}, {0, -1, 0}, 0.1f, Physics::ALL_LAYERS, hits), 1) << height;
    }
    std::vector<RaycastHit> hits;
    // From 0.15 the ray ends at 0.05, still above the street.
    EXPECT_EQ(Physics::RaycastAll({1, 0.15f, 20}, {0, -1, 0}, 0.1f, Physics::ALL_LAYERS, hits), 0);
}

TEST_F(PhysicsQuery, OverlapSphereKeepsToItsLayersAndListsEachColliderOnce) {
    GameObject& thief = t.Ball("Thief", {20, 0, 0}, 0.5f, false, GameLayers::PLAYER);
    // A pedestrian of two solid colliders on different layers, and its trigger.
    GameObject& bot = t.Object("Bot", {21, 0, 0}, GameLayers::BOT);
    // Gravity is off here and on the thief, so the step below leaves both where they were placed.
    bot.AddComponent<Rigidbody>().SetUseGravity(false);
    bot.AddComponent<SphereCollider>().SetRadius(0.4f);
    GameObject& bag = t.scene.CreateObject("Bag", &bot.GetTransform());
    // The bag has no body of its own and belongs to the bot's, yet it is filtered by its own
    // object's layer.
    bag.layer = GameLayers::OBSTACLE;
    bag.GetTransform().SetLocalPosition({0, 0, 0.3f});
    bag.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f});
    GameObject& reach = t.scene.CreateObject("Reach", &bot.GetTransform());
    // On the same layer as the bot, so only the trigger flag can keep this collider out of a
    // result.
    reach.layer = GameLayers::BOT;
    auto& trigger = reach.AddComponent<SphereCollider>();
    trigger.SetRadius(1.0f);
    trigger.SetTrigger(true);
    t.Box("Lamp", {19, 0, 0}, {0.3f, 3, 0.3f});
    t.Box("FarAway", {30, 0, 0}, {1, 1, 1}, GameLayers::PLAYER);
    t.Step();

    std::vector<Collider*> found;
    // Captures the result list by reference, so each call reads the names of the latest query. The
    // comparisons are exact in order too, and the expected order is the one in which the objects
    // were made.
    auto names = [&] {
        std::vector<std::string> n;
        for (Collider* c : found)
            n.push_back(c->GetGameObject().name);
        return n;
    };
    const unsigned people = Layers::Mask(GameLayers::PLAYER) | Layers::Mask(GameLayers::BOT);
    // The sphere covers x from 18.5 to 22.5, while FarAway begins at 29.5 and stays out although
    // its layer is in the mask.
    EXPECT_EQ(Physics::OverlapSphere({20.5f, 0, 0}, 2.0f, people, found), 2);
    EXPECT_EQ(names(), (std::vector<std::string>{"Thief", "Bot"}));
    EXPECT_EQ(Physics::OverlapSphere({20.5f, 0, 0}, 2.0f, people, found, true), 3);
    EXPECT_EQ(names(), (std::vector<std::string>{"Thief", "Bot", "Reach"}));
    EXPECT_EQ(Physics::OverlapSphere({20.5f, 0, 0}, 2.0f, Layers::Mask(GameLayers::OBSTACLE), found), 1);
    EXPECT_EQ(names(), (std::vector<std::string>{"Bag"}));
    EXPECT_EQ(Physics::OverlapSphere({20.5f, 0, 0}, 2.0f, Physics::ALL_LAYERS, found), 4);
    EXPECT_EQ(names(), (std::vector<std::string>{"Thief", "Bot", "Bag", "Lamp"}));
    // Covers x from 24 to 26, between the end of the reach at 22 and the start of FarAway at 29.5,
    // so even with triggers it is empty.
    EXPECT_EQ(Physics::OverlapSphere({25, 0, 0}, 1.0f, Physics::ALL_LAYERS, found, true), 0);
    (void)thief;
}

TEST_F(PhysicsQuery, RaysSeeEachColliderOfACompoundBodyByItsOwnLayer) {
    GameObject& cart = t.Object("Cart", {0, 0, -10});
    cart.AddComponent<Rigidbody>().SetUseGravity(false);
    cart.AddComponent<BoxCollider>(); // default layer, behind the sign
    GameObject& sign = t.scene.CreateObject("Sign", &cart.GetTransform());
    sign.layer = GameLayers::OBSTACLE;
    // Puts the sign at z = -12, between the ray's start and the cart. The default-layer ray must
    // pass through it to the cart's face at -10.5, 9.5 away; the obstacle ray stops at -12.5, 7.5
    // away.
    sign.GetTransform().SetLocalPosition({0, 0, -2});
    sign.AddComponent<BoxCollider>();
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, 30, Layers::Mask(Layers::DEFAULT), hit));
    EXPECT_EQ(hit.collider->GetGameObject().name, "Cart");
    EXPECT_NEAR(hit.distance, 9.5f, 1e-4f);
    ASSERT_TRUE(Physics::Raycast({0, 0, -20}, {0, 0, 1}, 30, Layers::Mask(GameLayers::OBSTACLE), hit));
    EXPECT_EQ(hit.collider->GetGameObject().name, "Sign");
    EXPECT_NEAR(hit.distance, 7.5f, 1e-4f);
    // The collider names the part that was hit, while the transform is that of the object carrying
    // the body.
    EXPECT_EQ(hit.transform, &cart.GetTransform());
}

TEST(PhysicsQueryWithoutWorld, QueriesFindNothingAndDegenerateRaysAreRefused) {
    GameWorld world{GameWorld::Options::SceneOnly(1)};
    Scene& scene = world.GetScene();
    scene.CreateObject("Crate").AddComponent<BoxCollider>();
    RaycastHit hit;
    // Both lists start with one entry, so finding them empty afterwards proves that a query clears
    // its output even with no physics world to ask.
    std::vector<RaycastHit> hits{RaycastHit{}};
    std::vector<Collider*> found{nullptr};
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(Physics::RaycastAll({0, 0, -5}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hits), 0);
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1, Physics::ALL_LAYERS, found), 0);
    EXPECT_TRUE(found.empty());

    // The query calls name no world; from here on they answer from this scene's, as the successful
    // ray below shows.
    PhysicsTestScene t;
    t.Box("Crate", {0, 0, 0}, {1, 1, 1});
    // A zero direction cannot be normalised, so it has to be refused before any distance is worked
    // out.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 0}, 10, Physics::ALL_LAYERS, hit));
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, -1, Physics::ALL_LAYERS, hit));
    // NaN fails every ordered comparison, so a plain test for a negative length would let it
    // through.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, std::nanf(""), Physics::ALL_LAYERS, hit));
    // The same ray with an endless length does hit, so the refusals above come from the bad
    // argument and not from a badly aimed ray.
    EXPECT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, INFINITY, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, -1, Physics::ALL_LAYERS, found), 0);
}

} // namespace

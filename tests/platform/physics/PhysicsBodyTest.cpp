// Rigid bodies: velocity, forces, frozen axes, kinematic motion, bodies and colliders that
// come and go at run time, and what templates place.
#include "PhysicsTestScene.h"
#include "core/GameLayers.h"

#include "platform/core/GameError.h"
#include "platform/physics/MeshCollider.h"
#include "platform/resources/Template.h"
#include <functional>
#include <glm/gtc/epsilon.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

namespace {

// One row per scene. The velocity is in units per second, and since the runner starts at the
// origin and runs for one second, it doubles as the expected end position.
struct VelocityCase {
    const char* name;
    bool gravity;
    bool onGround;
    glm::vec3 velocity;
};

TEST(PhysicsBody, VelocitySetEveryStepMovesTheBodyAtThatSpeed) {
    const VelocityCase cases[] = {
        {"floating", false, false, {3, 0, 4.85f}},
        {"running on the street without gravity", false, true, {-2, 0, 4.85f}},
        {"walking on the street with gravity, frictionless", true, true, {0.8f, 0, 1.5f}},
    };
    for (const VelocityCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsTestScene t;
        // The street is 1 thick and centred at -0.5, so its top lies at y = 0, level with the
        // runner's origin. Friction is zero here and on the capsule, so that no contact brakes the
        // run.
        if (c.onGround) t.Box("Street", {0, -0.5f, 0}, {100, 1, 100}).GetComponent<BoxCollider>()->SetFriction(0);
        GameObject& o = t.Object("Runner", {0, 0, 0});
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetCenter({0, 1, 0});
        capsule.SetFriction(0);
        auto& body = o.AddComponent<Rigidbody>();
        body.SetUseGravity(c.gravity);
        body.SetConstraints(RigidbodyConstraints::FreezeRotation);
        o.AddComponent<VelocityDriver>().velocity = c.velocity;
        t.Step(50); // one second
        const glm::vec3 p = o.GetTransform().GetPosition();
        // The second row, for example, must end at x = -2 and z = 4.85. Height gets a wider
        // tolerance than x and z.
        EXPECT_NEAR(p.x, c.velocity.x, 2e-3f);
        EXPECT_NEAR(p.z, c.velocity.z, 2e-3f);
        EXPECT_NEAR(p.y, 0.0f, 0.02f);
        // Compared exactly: with all turning frozen, not even rounding may creep into the
        // rotation.
        EXPECT_EQ(o.GetTransform().GetRotation(), glm::quat(1, 0, 0, 0));
    }
}

// The two frozen members spell out the expected result by hand. A new row must keep them in step
// with its constraints, as nothing derives one from the other.
struct FreezeCase {
    const char* name;
    RigidbodyConstraints constraints;
    glm::vec3 velocity;
    glm::vec3 spin;
    glm::bvec3 positionFrozen;
    bool rotationFrozen;
};

// Each body gets one push and one twist after its constraints are set, then runs for half a
// second. Gravity is left on, so a frozen height has to hold against it as well as against the
// push.
TEST(PhysicsBody, FrozenAxesStayFrozen) {
    using RC = RigidbodyConstraints;
    const FreezeCase cases[] = {
        {"height", RC::FreezePositionY, {1, 2, 3}, {0, 0, 0}, {false, true, false}, false},
        {"across and along",
         RC::FreezePositionX | RC::FreezePositionZ,
         {1, 2, 3},
         {0, 0, 0},
         {true, false, true},
         false},
        {"all turning", RC::FreezeRotation, {1, 2, 3}, {1, 2, 3}, {false, false, false}, true},
        {"everything", RC::FreezeAll, {1, 2, 3}, {1, 2, 3}, {true, true, true}, true},
    };
    for (const FreezeCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsTestScene t;
        GameObject& o = t.Object("Box", {1, 5, 2});
        o.AddComponent<BoxCollider>();
        auto& body = o.AddComponent<Rigidbody>();
        body.SetConstraints(c.constraints);
        body.AddForce(c.velocity, ForceMode::VelocityChange);
        body.AddTorque(c.spin, ForceMode::VelocityChange);
        const glm::vec3 start = o.GetTransform().GetPosition();
        t.Step(25);
        const glm::vec3 p = o.GetTransform().GetPosition();
        for (int axis = 0; axis < 3; ++axis) {
            if (c.positionFrozen[axis]) {
                // Exact equality, because a frozen axis must not drift at all. The velocity is
                // checked too: a position that holds while speed builds up behind it would still
                // be wrong.
                EXPECT_EQ(p[axis], start[axis]) << "axis " << axis;
                EXPECT_EQ(body.GetVelocity()[axis], 0.0f) << "axis " << axis;
            } else {
                // Any movement passes, so the rows need not work out how far gravity carries the
                // body on a free height.
                EXPECT_NE(p[axis], start[axis]) << "axis " << axis;
            }
        }
        if (c.rotationFrozen) {
            EXPECT_EQ(o.GetTransform().GetRotation(), glm::quat(1, 0, 0, 0));
            EXPECT_EQ(body.GetAngularVelocity(), glm::vec3(0.0f));
        }
    }
}

TEST(PhysicsBody, FrozenTurningHoldsAgainstContactsThatWouldTipTheBody) {
    // A box dropped half over a ledge tips over, unless its turning is frozen.
    for (bool frozen : {false, true}) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        PhysicsTestScene t;
        // The ledge spans x from -2 to 0 with its top at y = 0. The crate's centre at x = 0.3 is
        // past the edge, so nothing supports it from straight below.
        t.Box("Ledge", {-1, -0.5f, 0}, {2, 1, 2});
        GameObject& o = t.Object("Crate", {0.3f, 1, 0});
        o.AddComponent<BoxCollider>();
        auto& body = o.AddComponent<Rigidbody>();
        // Turning about the vertical stays free. That cannot upset the check below, which looks at
        // the up direction only.
        if (frozen) body.SetConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
        t.Step(60);
        // The height of the up vector is the cosine of the tilt, so a value below 0.99 means the
        // free crate has leaned over by more than about 8 degrees.
        const glm::vec3 up = o.GetTransform().Up();
        if (frozen)
            EXPECT_TRUE(glm::all(glm::epsilonEqual(up, glm::vec3(0, 1, 0), 1e-5f)));
        else
            EXPECT_LT(up.y, 0.99f);
    }
}

// Impulse and Force divide by the mass, and Force and Acceleration are spread over the step. The
// push of 4 therefore gives 4 for VelocityChange, 4 / 2 = 2 for Impulse, 4 / 2 * 0.02 = 0.04 for
// Force and 4 * 0.02 = 0.08 for Acceleration.
struct ForceCase {
    ForceMode mode;
    float speedAfterStep; // mass 2, a push of 4 along x, one step of 0.02 s
};

TEST(PhysicsBody, ForceModesChangeVelocityAsTheySay) {
    const ForceCase cases[] = {
        {ForceMode::VelocityChange, 4.0f},
        {ForceMode::Impulse, 2.0f},
        {ForceMode::Force, 4.0f / 2.0f * GameClock::FIXED_STEP},
        {ForceMode::Acceleration, 4.0f * GameClock::FIXED_STEP},
    };
    for (const ForceCase& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        PhysicsTestScene t;
        GameObject& o = t.Ball("Ball", {0, 0, 0}, 0.5f, false);
        auto& body = *o.GetComponent<Rigidbody>();
        // Set before the push, since two of the four modes depend on the mass.
        body.SetMass(2);
        body.AddForce({4, 0, 0}, c.mode);
        t.Step();
        EXPECT_NEAR(body.GetVelocity().x, c.speedAfterStep, 1e-5f);
    }
    // An immediate change of spin, whatever the body's inertia.
    PhysicsTestScene t;
    auto& body = *t.Ball("Ball", {0, 0, 0}, 0.5f, false).GetComponent<Rigidbody>();
    body.SetMass(5);
    // No step runs between this call and the check, so the new spin must be readable at once. The
    // mass of 5 must not scale it.
    body.AddTorque({0.4f, -1.0f, 0}, ForceMode::VelocityChange);
    EXPECT_EQ(body.GetAngularVelocity(), glm::vec3(0.4f, -1.0f, 0));
    // A mass of zero is refused with an exception, as impulses are divided by the mass.
    EXPECT_THROW(body.SetMass(0), ArgumentOutOfRangeError);
}

// The pusher is led by a new target before each step, 0.05 further every time, which is 2.5 units
// per second. It must arrive exactly there and shove the ball ahead of it.
TEST(PhysicsBody, KinematicBodyTravelsToItsTargetAndPushes) {
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& pusher = t.Object("Pusher", {0, 0.5f, 0});
    pusher.AddComponent<BoxCollider>();
    auto& kinematic = pusher.AddComponent<Rigidbody>();
    kinematic.SetKinematic(true);
    GameObject& ball = t.Ball("Ball", {0, 0.5f, 1.5f});
    t.Listen(ball);
    t.Step(5);
    // Counting from 1 makes the first target a real move and the last one 0.05 * 40 = 2, the
    // position checked below.
    for (int i = 1; i <= 40; ++i) {
        kinematic.MovePosition({0, 0.5f, 0.05f * i});
        t.Step();
    }
    EXPECT_NEAR(pusher.GetTransform().GetPosition().z, 2.0f, 1e-5f);
    EXPECT_EQ(pusher.GetTransform().GetPosition(), kinematic.GetPosition());
    // The ball started at z = 1.5, so it gets past 2.4 only by being pushed. Its contact must
    // begin once and not anew on each step of the push.
    EXPECT_GT(ball.GetTransform().GetPosition().z, 2.4f);
    EXPECT_EQ(t.Count("Ball contact+ Pusher"), 1);
    // The pusher is untouched by gravity and by the ball.
    EXPECT_EQ(pusher.GetTransform().GetPosition().y, 0.5f);
}

// Two colliders, one on the object and one on its child, start out static, join a body added later
// and become static again when that body is destroyed. Rays show at each stage whom the colliders
// belong to.
TEST(PhysicsBody, BodyAddedAtRunTimeTakesItsCollidersAndGivesThemBackWhenRemoved) {
    PhysicsTestScene t;
    GameObject& piece = t.Object("Piece", {0, 3, 0});
    piece.AddComponent<BoxCollider>();
    GameObject& handle = t.scene.CreateObject("Handle", &piece.GetTransform());
    // This puts the handle at (1, 3, 0) in the world, where the rays cast straight down at x = 1
    // find it.
    handle.GetTransform().SetLocalPosition({1, 0, 0});
    handle.AddComponent<SphereCollider>().SetRadius(0.25f);
    t.Step(10);
    EXPECT_EQ(piece.GetTransform().GetPosition().y, 3.0f); // static: stays in the air

    auto& body = piece.AddComponent<Rigidbody>();
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    RaycastHit hit;
    // Cast before any step has run, so adding the body must attach the existing colliders
    // immediately. A hit on an attached collider names the body's transform, not that of the child
    // that was struck.
    ASSERT_TRUE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, 20, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.collider, handle.GetComponent<SphereCollider>());
    EXPECT_EQ(hit.rigidbody, &body);
    EXPECT_EQ(hit.transform, &piece.GetTransform());
    t.Step(10);
    const float fallen = piece.GetTransform().GetPosition().y;
    EXPECT_LT(fallen, 2.9f);
    EXPECT_EQ(t.world.BodyCount(), 1);

    // Only the body goes. Both colliders must stay in the world, and the piece must hang exactly
    // where it had fallen to, with no further drop in ten steps.
    t.scene.Destroy(body);
    t.Step(10);
    EXPECT_EQ(t.world.BodyCount(), 0);
    EXPECT_EQ(t.world.ColliderCount(), 2);
    EXPECT_EQ(piece.GetTransform().GetPosition().y, fallen);
    ASSERT_TRUE(Physics::Raycast({1, 10, 0}, {0, -1, 0}, 20, Physics::ALL_LAYERS, hit));
    EXPECT_EQ(hit.rigidbody, nullptr);
    // With no body left, the hit falls back to the collider's own transform.
    EXPECT_EQ(hit.transform, &handle.GetTransform());
}

// Builds the eight corners of a cube, with bits 0, 1 and 2 of the index choosing the side along x,
// y and z. With middle (0, 2, 0) and size 1, corner 5 has bits 0 and 2 set and lands at (0.5, 1.5,
// 0.5). Only positions are filled in, no triangles.
std::shared_ptr<Mesh> CubeMesh(const glm::vec3& middle, float size) {
    auto mesh = std::make_shared<Mesh>();
    for (int corner = 0; corner < 8; ++corner)
        mesh->positions.push_back(
            middle + 0.5f * size * glm::vec3((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1));
    return mesh;
}

// The cube's vertices reach from y = 1.5 to 2.5 above the piece's origin. When its underside rests
// on the ground at 0, the origin must therefore be at -1.5, below the ground. A hull centred on
// the origin instead would come to rest at another height.
TEST(PhysicsBody, MeshColliderWrapsTheMeshWhereItIsAndJoinsOnceItHasOne) {
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    // A piece of a sliced object: its vertices sit two units above its origin.
    GameObject& piece = t.Object("Piece", {0, 0, 0});
    auto& hull = piece.AddComponent<MeshCollider>();
    EXPECT_EQ(t.world.ColliderCount(), 1); // no mesh, no part in the world
    // The collider count is read again with no step in between, so setting the mesh must add the
    // shape at once.
    hull.SetMesh(CubeMesh({0, 2, 0}, 1));
    EXPECT_EQ(t.world.ColliderCount(), 2);
    piece.AddComponent<Rigidbody>();
    t.Step(150);
    const Bounds b = hull.GetBounds();
    EXPECT_NEAR(b.Min().y, 0.0f, 0.03f);
    EXPECT_NEAR(piece.GetTransform().GetPosition().y, -1.5f, 0.03f);
    EXPECT_TRUE(glm::all(glm::epsilonEqual(piece.GetTransform().Up(), glm::vec3(0, 1, 0), 1e-3f)));
}

// The ray starts at z = -5. The unit crate's face at -0.5 is 4.5 away; stretched to a depth of 3,
// the face moves to -1.5 and the distance shrinks to 3.5.
TEST(PhysicsBody, ScalingAColliderResizesItsShape) {
    PhysicsTestScene t;
    GameObject& crate = t.Box("Crate", {0, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hit));
    EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
    crate.GetTransform().SetLocalScale({1, 1, 3});
    t.Step();
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, 10, Physics::ALL_LAYERS, hit));
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
}

// Where a ray straight down at (x, z) meets a collider, or nothing.
std::optional<float> SurfaceAt(float x, float z) {
    RaycastHit hit;
    // The ray runs from y = 50 down to -50, so a surface outside that range counts as nothing.
    if (!Physics::Raycast({x, 50, z}, {0, -1, 0}, 100, Physics::ALL_LAYERS, hit)) return std::nullopt;
    return hit.point.y;
}

// Each row moves the slab directly or through its parent, then probes its new place and one where
// it must not be. Only one step is allowed before the collider has to be found.
TEST(PhysicsBody, AStaticColliderIsFoundWhereverTheGameMovedItOnceAStepHasRun) {
    // A slab 2 wide, 0.2 thick and 1 deep, at (2, 0, 0) below a block standing at (0, 1, 0).
    struct Move {
        const char* name;
        std::function<void(Transform& block, Transform& slab)> move;
        // A vec2, so its y member holds the world z.
        glm::vec2 at;   // where the slab now is, seen from above
        float top;      // and the height of its top there
        glm::vec2 gone; // where it no longer is
    };
    const Move moves[] = {
        {"the slab moved",
         [](Transform&, Transform& slab) {
             slab.SetPosition({6, 1, 0});
         },
         {6, 0},
         1.1f,
         {2, 0}},
        {"the block moved",
         [](Transform& block, Transform&) {
             // The slab keeps its offset of (2, 0, 0) from the block and ends at (2, 3, 4). Half
             // its thickness puts the top at 3.1.
             block.SetPosition({0, 3, 4});
         },
         {2, 4},
         3.1f,
         {2, 0}},
        // A quarter turn to the right carries the slab to (0, 1, -2), lying 1 across and 2 along.
        {"the block turned",
         [](Transform& block, Transform&) {
             // The probe at z = -2.7 also checks the turn: the turned slab covers z from -3 to -1,
             // whereas an unturned one, 1 deep, would end at -2.5.
             block.SetRotation(Transform::EulerToQuat({0, 90, 0}));
         },
         {0, -2.7f},
         1.1f,
         {2, 0}},
        {"the block stretched",
         [](Transform& block, Transform&) {
             // The slab is level with the block's origin, so it stays in place and only thickens
             // from 0.2 to 1, which lifts its top to 1 + 0.5.
             block.SetLocalScale({1, 5, 1});
         },
         {2, 0},
         1.5f,
         {2, 5}},
        {"the slab moved away and back",
         [](Transform&, Transform& slab) {
             // Both moves happen between two steps. The collider must be found at the final place
             // and leave nothing behind at the one in between.
             slab.SetPosition({6, 1, 0});
             slab.SetPosition({2, 1, 0});
         },
         {2, 0},
         1.1f,
         {6, 0}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PhysicsTestScene t;
        GameObject& block = t.Object("Block", {0, 1, 0});
        GameObject& slab = t.Box("Slab", {2, 1, 0}, {2, 0.2f, 1});
        // Parenting keeps the slab's place in the world, which the probe at (2, 0) confirms before
        // anything is moved.
        slab.GetTransform().SetParent(&block.GetTransform());
        t.Step(2);
        ASSERT_TRUE(SurfaceAt(2, 0));
        EXPECT_NEAR(*SurfaceAt(2, 0), 1.1f, 1e-4f);
        m.move(block.GetTransform(), slab.GetTransform());
        for (int step = 0; step < 3; ++step) { // found at once, and still there while nothing moves
            t.Step();
            const std::optional<float> top = SurfaceAt(m.at.x, m.at.y);
            ASSERT_TRUE(top);
            EXPECT_NEAR(*top, m.top, 1e-4f);
            EXPECT_FALSE(SurfaceAt(m.gone.x, m.gone.y));
        }
    }
}

// The walkers' starts and velocities are world values, though their parents are turned and one is
// scaled by 2. If a parent's turn or scale leaked into the motion, they would end up elsewhere: A
// must go from (3, 1, 0) to (4, 1, 0).
TEST(PhysicsBody, BodiesBelowTurnedAndScaledParentsMoveAtTheirOwnSpeedInTheWorld) {
    PhysicsTestScene t;
    GameObject& street = t.Object("Street", {3, 1, -2});
    street.GetTransform().SetRotation(Transform::EulerToQuat({0, 30, 0}));
    street.GetTransform().SetLocalScale({2, 2, 2});
    GameObject& yard = t.Object("Yard", {0, 0, 10});
    yard.GetTransform().SetRotation(Transform::EulerToQuat({0, -45, 0}));
    struct Walker {
        const char* name;
        GameObject* parent;
        glm::vec3 start, velocity;
    };
    // Written back in this order, the parents alternate.
    const Walker walkers[] = {{"A", &street, {3, 1, 0}, {1, 0, 0}},
                              {"B", &yard, {1, 0, 9}, {0, 0, -1.5f}},
                              {"C", &street, {5, 1, 1}, {0, 0, 2}}};
    const glm::quat facing = Transform::EulerToQuat({0, 10, 0});
    std::vector<GameObject*> made;
    for (const Walker& w : walkers) {
        GameObject& o = t.Ball(w.name, w.start, 0.3f, false);
        o.GetTransform().SetRotation(facing);
        // Parented only after place and facing are set, so both stay as given in world space.
        o.GetTransform().SetParent(&w.parent->GetTransform());
        o.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
        o.AddComponent<VelocityDriver>().velocity = w.velocity;
        made.push_back(&o);
    }
    t.Step(50); // one second
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(walkers[i].name);
        const Transform& at = made[i]->GetTransform();
        EXPECT_LT(glm::distance(at.GetPosition(), walkers[i].start + walkers[i].velocity), 1e-3f);
        // The absolute value is needed because a quaternion and its negative describe the same
        // rotation.
        EXPECT_GT(std::abs(glm::dot(at.GetRotation(), facing)), 1 - 1e-5f);
    }
}

// Guards against the body writing its old pose back over a move made by the game. The crate is
// moved directly or through its yard, and both its transform and its shape must then stay at the
// new place for three steps.
TEST(PhysicsBody, ABodyAtRestGoesWhereverTheGameMovesItAndStaysThere) {
    // A crate resting in the air (no gravity) below a yard at (0, 1, 0).
    struct Move {
        const char* name;
        std::function<void(Transform& yard, Transform& crate)> move;
        glm::vec3 at; // where the crate then rests
    };
    const Move moves[] = {
        {"the crate put elsewhere",
         [](Transform&, Transform& crate) {
             crate.SetPosition({4, 2, 0});
         },
         {4, 2, 0}},
        {"the crate moved in its yard",
         [](Transform&, Transform& crate) {
             // A local position, so the yard's own (0, 1, 0) is added and the crate rests at (0,
             // 1, -3).
             crate.SetLocalPosition({0, 0, -3});
         },
         {0, 1, -3}},
        {"the yard moved",
         [](Transform& yard, Transform&) {
             yard.SetPosition({0, 1, 6});
         },
         {2, 1, 6}},
        {"the yard turned a quarter",
         [](Transform& yard, Transform&) {
             // A quarter turn swings the crate's offset from (2, 0, 0) to (0, 0, -2), while its
             // height stays at the yard's 1.
             yard.SetRotation(Transform::EulerToQuat({0, 90, 0}));
         },
         {0, 1, -2}},
        {"the crate moved and put back",
         [](Transform&, Transform& crate) {
             crate.SetPosition({4, 2, 0});
             crate.SetPosition({2, 1, 0});
         },
         {2, 1, 0}},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        PhysicsTestScene t;
        GameObject& yard = t.Object("Yard", {0, 1, 0});
        GameObject& crate = t.Box("Crate", {2, 1, 0}, {0.5f, 0.5f, 0.5f});
        crate.GetTransform().SetParent(&yard.GetTransform());
        crate.AddComponent<Rigidbody>().SetUseGravity(false);
        // These steps let the crate sit at rest first, so that the move has to reach a body that
        // is not moving by itself.
        t.Step(3);
        m.move(yard.GetTransform(), crate.GetTransform());
        for (int step = 0; step < 3; ++step) {
            t.Step();
            EXPECT_LT(glm::distance(crate.GetTransform().GetPosition(), m.at), 1e-5f);
            // The transform alone could be right while the shape lags behind, so a ray checks the
            // shape too. Its top is half of 0.5 above the centre.
            const std::optional<float> top = SurfaceAt(m.at.x, m.at.z);
            ASSERT_TRUE(top);
            EXPECT_NEAR(*top, m.at.y + 0.25f, 0.01f);
        }
    }
}

// Parsed afresh on each call, so a caller may change its copy. The bad values below address
// components by index: 0 is the Rigidbody and 1 the CapsuleCollider, an order that must be kept.
nlohmann::json PedestrianJson() {
    return nlohmann::json::parse(R"({
        "name": "Bot", "layer": "Bot",
        "components": [
            { "type": "Rigidbody", "mass": 70, "useGravity": false, "constraints": 112 },
            { "type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0], "friction": 0 }
        ],
        "children": [
            { "name": "Reach", "tag": "Bot",
              "components": [ { "type": "SphereCollider", "isTrigger": true, "radius": 1.2, "center": [0, 0.9, 0] } ] }
        ]
    })");
}

TEST(PhysicsBody, TemplatesPlaceBodiesAndCollidersAndRefuseBadValues) {
    RegisterPhysicsComponents();
    GameLayers::Register(); // the pedestrian is on the game's "Bot" layer
    PhysicsTestScene t;
    const auto pedestrian = Template::FromJson(PedestrianJson(), "Tests/Pedestrian");
    GameObject& bot = t.scene.Instantiate(*pedestrian, {0, 0, 3}, glm::quat(1, 0, 0, 0));
    // The root's capsule and the child's trigger sphere are two colliders, but both belong to the
    // one body on the root.
    EXPECT_EQ(t.world.BodyCount(), 1);
    EXPECT_EQ(t.world.ColliderCount(), 2);
    auto* body = bot.GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->GetMass(), 70.0f);
    // The 112 in the JSON must be read as this combination.
    EXPECT_EQ(body->GetConstraints(), RigidbodyConstraints::FreezeRotation);
    auto* reach = bot.GetTransform().Find("Reach")->GetGameObject().GetComponent<SphereCollider>();
    EXPECT_TRUE(reach->IsTrigger());
    EXPECT_EQ(reach->AttachedRigidbody(), body);
    std::vector<Collider*> found;
    // The bot stands at z = 3. Its capsule reaches to 3.3 and its trigger sphere to 4.2, so a
    // small probe at 4 can meet only the trigger. The last argument lets triggers be found.
    EXPECT_EQ(Physics::OverlapSphere({0, 0.9f, 4}, 0.1f, Physics::ALL_LAYERS, found, true), 1);

    struct Bad {
        const char* pointer;
        nlohmann::json value;
    };
    const Bad bad[] = {{"/components/0/mass", 0},
                       {"/components/1/radius", -1},
                       {"/components/1/direction", 3},
                       {"/components/1/friction", -0.5},
                       {"/components/0/constraints", 1}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.pointer);
        nlohmann::json j = PedestrianJson();
        // Assigning through the pointer overwrites an existing value or adds a missing one, such
        // as the direction, which the pedestrian does not list. Each round spoils one value in an
        // otherwise good template.
        j[nlohmann::json::json_pointer(b.pointer)] = b.value;
        // The refusal must come while the template is read, before anything is placed in a scene.
        EXPECT_THROW(Template::FromJson(j, "Tests/BadPedestrian"), InvalidDataError);
    }
}

// Builds the same crate with its components listed in either order. Both must give one body with
// one shape, which falls from 2 to rest at 0.5, half its height above the ground, and is gone
// completely once destroyed.
TEST(PhysicsBody, ATemplateListingItsColliderBeforeItsBodyBuildsOneBodyThatFallsAndCanBeDestroyed) {
    RegisterPhysicsComponents();
    const nlohmann::json body = {{"type", "Rigidbody"}};
    const nlohmann::json box = {{"type", "BoxCollider"}, {"size", {1, 1, 1}}};
    for (bool colliderFirst : {false, true}) {
        SCOPED_TRACE(colliderFirst ? "collider first" : "body first");
        PhysicsTestScene t;
        t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        nlohmann::json crate = {{"name", "Crate"}};
        crate["components"] = colliderFirst ? nlohmann::json::array({box, body}) : nlohmann::json::array({body, box});
        const auto made = Template::FromJson(crate, "Tests/Crate");
        GameObject& o = t.scene.Instantiate(*made, {0, 2, 0}, glm::quat(1, 0, 0, 0));
        EXPECT_EQ(t.world.BodyCount(), 1);
        // The ground's collider and the crate's. After the crate is destroyed, only the ground's
        // may remain.
        EXPECT_EQ(t.world.ColliderCount(), 2);

        t.Step(100);
        EXPECT_NEAR(o.GetTransform().GetPosition().y, 0.5f, 0.02f);
        // The body lets go of its one shape exactly once.
        t.scene.Destroy(o);
        t.Step(2);
        EXPECT_EQ(t.world.BodyCount(), 0);
        EXPECT_EQ(t.world.ColliderCount(), 1);
    }
}

} // namespace

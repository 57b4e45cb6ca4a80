// A sphere and a trigger (or a trigger sphere and a shape) meet exactly when the sphere reaches
// the other shape: the pedestrians' steal zones against the street, the oil and each other.
// Each case puts the sphere just short of the other shape and just into it, toward a face, an
// edge or a corner of a turned box, or the side or the end of a capsule.
#include "PhysicsTestScene.h"
#include "platform/scene/Transform.h"

namespace {

constexpr float BALL_RADIUS = 0.5f;
constexpr float CAPSULE_RADIUS = 0.4f;
constexpr float CAPSULE_HEIGHT = 2.0f; // ends included: its inner segment is 1.2 long
constexpr glm::vec3 BOX_SIZE{2.0f, 0.6f, 3.0f};
constexpr glm::vec3 CENTRE{1, 2, 3};
constexpr float GAP = 0.02f;

enum class Other { Box, StandingCapsule, LyingCapsule };

struct Case {
    const char* name;
    Other other;
    glm::vec3 turn;       // Euler degrees of the other shape
    glm::vec3 surface;    // the point of the other shape nearest the sphere, in its own frame
    glm::vec3 outward;    // from that point toward the sphere's centre, in its own frame
    bool sphereIsTrigger; // else the other shape is the trigger
};

GameObject& MakeOther(PhysicsTestScene& t, const Case& c) {
    GameObject& o = t.Object("Other", CENTRE);
    o.GetTransform().SetRotation(Transform::EulerToQuat(c.turn));
    if (c.other == Other::Box) {
        auto& box = o.AddComponent<BoxCollider>();
        box.SetSize(BOX_SIZE);
        box.SetTrigger(!c.sphereIsTrigger);
    } else {
        auto& capsule = o.AddComponent<CapsuleCollider>();
        capsule.SetRadius(CAPSULE_RADIUS);
        capsule.SetHeight(CAPSULE_HEIGHT);
        capsule.SetDirection(c.other == Other::StandingCapsule ? 1 : 0);
        capsule.SetTrigger(!c.sphereIsTrigger);
    }
    return o;
}

TEST(PhysicsTriggerSphere, ASphereMeetsATriggerExactlyWhenItReachesIt) {
    const glm::vec3 half = BOX_SIZE * 0.5f;
    const float end = CAPSULE_HEIGHT / 2; // from the centre to the tip of a cap
    const Case cases[] = {
        {"box face", Other::Box, {20, 30, 0}, {0.3f, half.y, -0.5f}, {0, 1, 0}, false},
        {"box edge", Other::Box, {20, 30, 0}, {half.x, half.y, 0.4f}, glm::normalize(glm::vec3(1, 1, 0)), false},
        {"box corner", Other::Box, {20, 30, 10}, half, glm::normalize(glm::vec3(1, 1, 1)), false},
        {"box underside, trigger sphere", Other::Box, {0, 45, 0}, {0, -half.y, 0}, {0, -1, 0}, true},
        {"box corner, trigger sphere", Other::Box, {-15, 60, 5}, -half, -glm::normalize(glm::vec3(1, 1, 1)), true},
        {"capsule side", Other::StandingCapsule, {0, 0, 0}, {CAPSULE_RADIUS, 0.3f, 0}, {1, 0, 0}, false},
        {"capsule end", Other::StandingCapsule, {0, 0, 0}, {0, end, 0}, {0, 1, 0}, false},
        {"turned capsule's end, off its axis",
         Other::LyingCapsule,
         {0, 45, 30},
         glm::vec3(end - CAPSULE_RADIUS, 0, 0) + CAPSULE_RADIUS * glm::normalize(glm::vec3(1, 1, 0)),
         glm::normalize(glm::vec3(1, 1, 0)),
         false},
        {"lying capsule side, trigger sphere",
         Other::LyingCapsule,
         {0, 30, 0},
         {0.2f, 0, -CAPSULE_RADIUS},
         {0, 0, -1},
         true},
    };
    for (const Case& c : cases) {
        for (const float gap : {GAP, -GAP}) {
            SCOPED_TRACE(std::string(c.name) + (gap > 0 ? ", just short" : ", just in"));
            PhysicsTestScene t;
            GameObject& other = MakeOther(t, c);
            const Transform& frame = other.GetTransform();
            const glm::vec3 at =
                frame.TransformPoint(c.surface) + frame.TransformDirection(c.outward) * (BALL_RADIUS + gap);
            GameObject& ball = t.Ball("Ball", at, BALL_RADIUS, false);
            ball.GetComponent<SphereCollider>()->SetTrigger(c.sphereIsTrigger);
            t.Listen(c.sphereIsTrigger ? ball : other);
            t.Step(3);
            const std::string enter = c.sphereIsTrigger ? "Ball trigger+ Other" : "Other trigger+ Ball";
            EXPECT_EQ(t.Count(enter), gap < 0 ? 1 : 0);
            EXPECT_EQ(t.world.TouchingPairCount(), gap < 0 ? 1 : 0);
            // Pushing nothing, the sphere stays where it was put.
            EXPECT_LT(glm::distance(ball.GetTransform().GetPosition(), at), 1e-5f);
        }
    }
}

} // namespace

namespace {

// A cart of two crates on one body, and a trigger sphere by one of them: the sphere hears of
// that crate, not of the cart's first one, whichever of the two joined the world first.
TEST(PhysicsTriggerSphere, ATriggerSphereNamesTheColliderOfABodyThatItReaches) {
    for (const bool zoneFirst : {true, false}) {
        for (const float side : {-1.0f, 1.0f}) {
            SCOPED_TRACE(std::string(zoneFirst ? "zone made first" : "cart made first") +
                         (side < 0 ? ", by the left crate" : ", by the right crate"));
            PhysicsTestScene t;
            const auto makeZone = [&] {
                GameObject& zone = t.Object("Zone", {side * 2.5f, 0, 1.2f});
                zone.AddComponent<SphereCollider>().SetRadius(0.4f);
                zone.GetComponent<SphereCollider>()->SetTrigger(true);
                t.Listen(zone);
            };
            if (zoneFirst) makeZone();
            GameObject& cart = t.Object("Cart", {0, 0, 0});
            for (const float x : {-2.5f, 2.5f}) {
                GameObject& crate = t.Box(x < 0 ? "Left" : "Right", {x, 0, 0}, {1, 1, 2});
                crate.GetTransform().SetParent(&cart.GetTransform());
            }
            auto& body = cart.AddComponent<Rigidbody>();
            body.SetUseGravity(false);
            if (!zoneFirst) makeZone();
            t.Step(2);
            EXPECT_EQ(t.Count(side < 0 ? "Zone trigger+ Left" : "Zone trigger+ Right"), 1);
            EXPECT_EQ(t.log.size(), 1u);
        }
    }
}

} // namespace

namespace {

// A pedestrian standing still, his reach a trigger sphere on a child: moved by the game, the
// reach goes with him, or alone, into a gate and out again.
TEST(PhysicsTriggerSphere, TheReachOfABodyAtRestFollowsWhereTheGameMovesIt) {
    for (const bool moveReachAlone : {false, true}) {
        SCOPED_TRACE(moveReachAlone ? "the reach moved in the walker" : "the walker moved");
        PhysicsTestScene t;
        t.Listen(t.Box("Gate", {0, 1, 10}, {2, 2, 2}));
        GameObject& walker = t.Object("Walker", {0, 0, 0});
        walker.AddComponent<CapsuleCollider>().SetCenter({0, 1, 0});
        walker.AddComponent<Rigidbody>().SetUseGravity(false);
        GameObject& reach = t.Object("Reach", {0, 1, 0});
        reach.GetTransform().SetParent(&walker.GetTransform());
        auto& sphere = reach.AddComponent<SphereCollider>();
        sphere.SetRadius(0.5f);
        sphere.SetTrigger(true);
        t.Step(3);
        Transform& moved = moveReachAlone ? reach.GetTransform() : walker.GetTransform();
        const glm::vec3 home = moved.GetLocalPosition();
        moved.SetLocalPosition(home + glm::vec3(0, 0, 10));
        t.Step(2);
        EXPECT_EQ(t.Count("Gate trigger+ Reach"), 1);
        EXPECT_EQ(t.Count("Gate trigger- Reach"), 0);
        moved.SetLocalPosition(home);
        t.Step(2);
        EXPECT_EQ(t.Count("Gate trigger- Reach"), 1);
    }
}

} // namespace

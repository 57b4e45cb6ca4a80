// Capsules against boxes and spheres, the street's most common pairs: resting, leaning, stopped,
// pushed out of a box they were dropped into, crossing trigger volumes, in either creation order.
#include "PhysicsTestScene.h"

#include <glm/gtc/epsilon.hpp>
#include <glm/gtc/quaternion.hpp>

namespace {

constexpr float RADIUS = 0.3f;
constexpr float HEIGHT = 1.8f;

// A walker's capsule: its feet at the object's origin, turning locked.
GameObject& Walker(PhysicsTestScene& t, const std::string& name, const glm::vec3& at, bool gravity = true,
                   int direction = 1) {
    GameObject& o = t.Object(name, at);
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.SetRadius(RADIUS);
    capsule.SetHeight(HEIGHT);
    capsule.SetDirection(direction);
    capsule.SetCenter(direction == 1 ? glm::vec3(0, HEIGHT / 2, 0) : glm::vec3(0, RADIUS, 0));
    auto& body = o.AddComponent<Rigidbody>();
    body.SetUseGravity(gravity);
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    return o;
}

struct RestCase {
    const char* name;
    float tiltDegrees; // of the box, about the street's axis
    int direction;     // of the capsule
};

TEST(PhysicsCapsuleContacts, ACapsuleComesToRestOnABoxTouchingItOnce) {
    const RestCase cases[] = {
        {"upright on the flat", 0, 1},
        {"upright on a slope", 20, 1},
        {"lying across the flat", 0, 0},
        {"lying along the flat", 0, 2},
    };
    for (const RestCase& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicsTestScene t;
        GameObject& ground = t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
        const glm::quat tilt = glm::angleAxis(glm::radians(c.tiltDegrees), glm::vec3(0, 0, 1));
        ground.GetTransform().SetRotation(tilt);
        GameObject& walker = Walker(t, "Walker", {0, 1, 0}, true, c.direction);
        ContactLog& log = t.Listen(walker);
        walker.GetComponent<CapsuleCollider>()->SetFriction(1);
        ground.GetComponent<BoxCollider>()->SetFriction(1);

        t.Step(150);
        EXPECT_EQ(t.Count("Walker contact+ Ground"), 1);
        EXPECT_EQ(t.Count("Walker contact- Ground"), 0);
        // The ground pushes straight out of its top face, however the box is turned.
        const glm::vec3 up = tilt * glm::vec3(0, 1, 0);
        ASSERT_FALSE(log.lastContacts.empty());
        for (const ContactPoint& p : log.lastContacts)
            EXPECT_TRUE(glm::all(glm::epsilonEqual(p.normal, up, 0.01f))) << p.normal.x << " " << p.normal.y;
        // It rests on the face: the capsule's lowest point meets the top, neither sunk nor floating.
        if (c.tiltDegrees == 0) {
            EXPECT_NEAR(walker.GetTransform().GetPosition().y, 0.0f, 0.02f);
        }
        EXPECT_LT(glm::length(walker.GetComponent<Rigidbody>()->GetVelocity()), 0.05f);
    }
}

TEST(PhysicsCapsuleContacts, AWalkerDrivenIntoAnObstacleStopsAtItsSurface) {
    // A barrier's face at z = 2.5, and a bollard's surface at z = 2.5 on the walker's path.
    for (bool bollard : {false, true}) {
        SCOPED_TRACE(bollard ? "bollard" : "barrier");
        PhysicsTestScene t;
        if (bollard) {
            GameObject& o = t.Object("Obstacle", {0, 0.9f, 3});
            o.AddComponent<SphereCollider>().SetRadius(0.5f);
        } else {
            t.Box("Obstacle", {0, 0.5f, 3}, {4, 1, 1});
        }
        GameObject& walker = Walker(t, "Walker", {0, 0, 0}, false);
        t.Listen(walker);
        walker.AddComponent<VelocityDriver>().velocity = {0, 0, 4};

        t.Step(60);
        EXPECT_EQ(t.Count("Walker contact+ Obstacle"), 1);
        EXPECT_EQ(t.Count("Walker contact- Obstacle"), 0);
        EXPECT_NEAR(walker.GetTransform().GetPosition().z, 2.5f - RADIUS, 0.03f);
        EXPECT_NEAR(walker.GetTransform().GetPosition().x, 0.0f, 1e-4f);
    }
}

TEST(PhysicsCapsuleContacts, ACapsuleStartingInsideABoxIsPushedOutOfIt) {
    PhysicsTestScene t;
    // Its middle inside the block's near edge: the shapes' cores overlap from the first step.
    t.Box("Block", {0, 0.9f, 0.2f}, {4, 1.8f, 1});
    GameObject& walker = Walker(t, "Walker", {0, 0, -0.4f}, false);
    t.Listen(walker);

    t.Step(40);
    EXPECT_EQ(t.Count("Walker contact+ Block"), 1);
    EXPECT_LT(walker.GetTransform().GetPosition().z, -0.3f - RADIUS + 0.03f);
    EXPECT_EQ(t.scene.ErrorCount(), 0);
}

TEST(PhysicsCapsuleContacts, AWalkerCrossingATriggerEntersAndLeavesOnceAndKeepsItsPace) {
    struct Volume {
        const char* name;
        glm::vec3 center, size;
    };
    // A gate that swallows the whole capsule, and a mat on the pavement that only its feet reach.
    const Volume volumes[] = {{"gate", {0, 1, 5}, {4, 4, 1}}, {"mat", {0, 0, 5}, {2, 0.1f, 2}}};
    for (const Volume& v : volumes) {
        SCOPED_TRACE(v.name);
        PhysicsTestScene t;
        t.Listen(t.Box("Oil", v.center, v.size, 0, true));
        GameObject& walker = Walker(t, "Walker", {0, 0, 0}, false);
        t.Listen(walker);
        walker.AddComponent<VelocityDriver>().velocity = {0, 0, 5};

        t.Step(100);
        const std::vector<std::string> expected = {"Oil trigger+ Walker", "Walker trigger+ Oil", "Oil trigger- Walker",
                                                   "Walker trigger- Oil"};
        EXPECT_EQ(t.log, expected);
        EXPECT_NEAR(walker.GetTransform().GetPosition().z, 10.0f, 1e-3f);
        EXPECT_NEAR(walker.GetTransform().GetPosition().y, 0.0f, 1e-6f);
    }
}

TEST(PhysicsCapsuleContacts, AFallingBodyRestsOnALyingCapsuleWhicheverWasMadeFirst) {
    struct Faller {
        const char* name;
        bool ball;
        float restHeight; // of its centre above the capsule's axis
    };
    const Faller fallers[] = {{"crate", false, RADIUS + 0.5f}, {"ball", true, RADIUS + 0.4f}};
    for (const Faller& f : fallers) {
        for (bool capsuleFirst : {true, false}) {
            SCOPED_TRACE(std::string(f.name) + (capsuleFirst ? ", capsule first" : ", capsule second"));
            PhysicsTestScene t;
            auto makeLog = [&] {
                GameObject& log = t.Object("Log", {0, 0, 0});
                auto& capsule = log.AddComponent<CapsuleCollider>();
                capsule.SetRadius(RADIUS);
                capsule.SetHeight(4);
                capsule.SetDirection(0);
            };
            auto makeFaller = [&]() -> GameObject& {
                if (f.ball) return t.Ball("Faller", {0, 2, 0}, 0.4f);
                GameObject& crate = t.Object("Faller", {0, 2, 0});
                crate.AddComponent<BoxCollider>().SetSize({1, 1, 1});
                crate.AddComponent<Rigidbody>();
                return crate;
            };
            if (capsuleFirst) makeLog();
            GameObject& faller = makeFaller();
            faller.GetComponent<Rigidbody>()->SetConstraints(RigidbodyConstraints::FreezeRotation);
            ContactLog& heard = t.Listen(faller);
            if (!capsuleFirst) makeLog();

            t.Step(150);
            EXPECT_EQ(t.Count("Faller contact+ Log"), 1);
            EXPECT_NEAR(faller.GetTransform().GetPosition().y, f.restHeight, 0.02f);
            // Where they first touched: on top of the capsule, under the faller.
            ASSERT_FALSE(heard.lastContacts.empty());
            for (const ContactPoint& p : heard.lastContacts) {
                EXPECT_NEAR(p.point.y, RADIUS, 0.05f); // less half the landing's depth
                EXPECT_NEAR(p.point.z, 0.0f, 0.02f);
                EXPECT_TRUE(glm::all(glm::epsilonEqual(p.normal, glm::vec3(0, 1, 0), 0.01f)));
            }
        }
    }
}

TEST(PhysicsCapsuleContacts, ABodyOfSeveralCollidersRestsOnItsCapsuleAndNamesIt) {
    // A sled: a crate on the root, riding on a lying capsule below it; one body for both.
    PhysicsTestScene t;
    t.Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject& sled = t.Object("Sled", {0, 2, 0});
    sled.AddComponent<BoxCollider>().SetSize({1, 1, 1});
    GameObject& runner = t.scene.CreateObject("Runner", &sled.GetTransform());
    runner.GetTransform().SetLocalPosition({0, -0.5f - RADIUS, 0});
    auto& capsule = runner.AddComponent<CapsuleCollider>();
    capsule.SetRadius(RADIUS);
    capsule.SetHeight(2);
    capsule.SetDirection(0);
    sled.AddComponent<Rigidbody>().SetConstraints(RigidbodyConstraints::FreezeRotation);
    ContactLog& log = t.Listen(sled);

    t.Step(150);
    EXPECT_EQ(t.Count("Sled contact+ Ground"), 1);
    EXPECT_NEAR(sled.GetTransform().GetPosition().y, 0.5f + 2 * RADIUS, 0.02f);
    ASSERT_FALSE(log.lastContacts.empty());
    for (const ContactPoint& p : log.lastContacts)
        EXPECT_EQ(p.thisCollider, &capsule);
}

} // namespace

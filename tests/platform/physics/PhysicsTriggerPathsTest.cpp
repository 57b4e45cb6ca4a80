// A body that passes through a trigger volume hears one enter and one exit, whatever way it
// takes through it: the oil patch of the street must slow the thief once, not at every step.
#include "PhysicsTestScene.h"
#include "platform/scene/Transform.h"
#include <cmath>
#include <functional>

namespace {

// Sets its body's velocity every physics step from a path (step number to velocity) and, as the
// thief does, turns the object to lean into its sideways motion.
class PathDriver : public Behaviour {
public:
    std::function<glm::vec3(int)> path;
    float leanDegreesPerSpeed = 0;
    void FixedUpdate() override {
        const glm::vec3 v = path(step++);
        if (leanDegreesPerSpeed != 0)
            GetTransform().SetRotation(Transform::EulerToQuat({0, v.x * leanDegreesPerSpeed, 0}));
        GetGameObject().GetComponent<Rigidbody>()->SetVelocity(v);
    }

private:
    int step = 0;
};

enum class Shape { ThiefCapsule, Sphere, Box };

struct TriggerPath {
    const char* name;
    Shape shape;
    glm::vec3 start;
    std::function<glm::vec3(int)> velocity;
    int steps;
    float lean = 0; // degrees of yaw per unit of sideways speed
};

constexpr float SPEED = 4.85f;

// The street's oil patch: 2.4 across and along, 0.6 high, standing on the street at z = 5.
constexpr glm::vec3 OIL_CENTRE{0, 0.3f, 5};
constexpr glm::vec3 OIL_SIZE{2.4f, 0.6f, 2.4f};

GameObject& Runner(PhysicsTestScene& t, Shape shape, const glm::vec3& at) {
    GameObject& o = t.Object("Runner", at);
    switch (shape) {
    case Shape::ThiefCapsule: { // the thief's own capsule, his origin at his feet
        auto& c = o.AddComponent<CapsuleCollider>();
        c.SetRadius(0.3f);
        c.SetHeight(1.7f);
        c.SetCenter({0, 0.88f, 0});
        break;
    }
    case Shape::Sphere: o.AddComponent<SphereCollider>().SetRadius(0.25f); break;
    case Shape::Box: o.AddComponent<BoxCollider>().SetSize({0.5f, 0.5f, 0.5f}); break;
    }
    auto& body = o.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetConstraints(RigidbodyConstraints::FreezeRotation);
    return o;
}

TEST(PhysicsTriggerPaths, ABodyInsideAVolumeEntersAndLeavesItOnceWhateverItsPath) {
    const auto along = [](int) { return glm::vec3(0, 0, SPEED); };
    const TriggerPath paths[] = {
        {"straight through", Shape::ThiefCapsule, {0, 0.03f, 0}, along, 150},
        {"slowly straight through", Shape::ThiefCapsule, {0, 0.03f, 2}, [](int) { return glm::vec3(0, 0, 0.5f); }, 700},
        {"zig-zag",
         Shape::ThiefCapsule,
         {0, 0.03f, 0},
         [](int s) { return glm::vec3((s / 6) % 2 ? -2.5f : 2.5f, 0, SPEED); },
         150},
        {"steering every step",
         Shape::ThiefCapsule,
         {0.3f, 0.03f, 0},
         [](int s) { return glm::vec3(s % 2 ? -2.5f : 2.5f, 0, SPEED); },
         150},
        {"zig-zag leaning into each turn",
         Shape::ThiefCapsule,
         {0, 0.03f, 0},
         [](int s) { return glm::vec3((s / 6) % 2 ? -2.5f : 2.5f, 0, SPEED); },
         150,
         10},
        {"weaving gently, leaning",
         Shape::ThiefCapsule,
         {0, 0.03f, 0},
         [](int s) { return glm::vec3(0.7f * std::sin(s * 0.15f), 0, SPEED * 0.65f); },
         250,
         20},
        {"standing still inside",
         Shape::ThiefCapsule,
         {0, 0.03f, 0},
         [](int s) { return s >= 60 && s < 200 ? glm::vec3(0) : glm::vec3(0, 0, SPEED); },
         300},
        {"at an angle", Shape::ThiefCapsule, {-3, 0.03f, 1}, [](int) { return glm::vec3(2.5f, 0, SPEED); }, 150},
        {"centred on the side face", Shape::ThiefCapsule, {OIL_SIZE.x / 2, 0.03f, 0}, along, 150},
        // The capsule's inner segment ends exactly on the top face.
        {"core on the top face", Shape::ThiefCapsule, {0, OIL_SIZE.y - 0.33f, 0}, along, 150},
        {"sphere straight through", Shape::Sphere, {0, 0.25f, 0}, along, 150},
        {"sphere centred on the top face", Shape::Sphere, {0, OIL_SIZE.y, 0}, along, 150},
        {"sphere standing still",
         Shape::Sphere,
         {0, 0.25f, 0},
         [](int s) { return s >= 60 && s < 200 ? glm::vec3(0) : glm::vec3(0, 0, SPEED); },
         300},
        {"box zig-zag",
         Shape::Box,
         {0, 0.25f, 0},
         [](int s) { return glm::vec3((s / 6) % 2 ? -2.5f : 2.5f, 0, SPEED); },
         150},
    };
    for (const TriggerPath& p : paths) {
        SCOPED_TRACE(p.name);
        PhysicsTestScene t;
        t.Listen(t.Box("Oil", OIL_CENTRE, OIL_SIZE, 0, true));
        GameObject& runner = Runner(t, p.shape, p.start);
        auto& driver = runner.AddComponent<PathDriver>();
        driver.path = p.velocity;
        driver.leanDegreesPerSpeed = p.lean;
        int stepsInside = 0;
        for (int s = 0; s < p.steps; ++s) {
            t.Step();
            stepsInside += t.Count("Oil trigger+ Runner") > t.Count("Oil trigger- Runner");
        }
        EXPECT_EQ(t.Count("Oil trigger+ Runner"), 1);
        EXPECT_EQ(t.Count("Oil trigger- Runner"), 1);
        EXPECT_GT(stepsInside, 0);
        // It came out on the far side: the volume pushed nothing.
        EXPECT_GT(runner.GetTransform().GetPosition().z, OIL_CENTRE.z + OIL_SIZE.z);
    }
}

} // namespace

#pragma once
// The physics world of a scene, on Bullet. Add one to the scene before its objects are
// created, and keep it alive longer than the scene (declare it first):
//
//   PhysicsWorld physics;
//   Scene scene(seed);
//   scene.AddSystem(physics);
//
// Each fixed step (0.02 s) it carries moved transforms into the simulation, runs one step,
// writes the dynamic bodies' poses back into their transforms, and then raises the trigger
// and contact callbacks the step produced, exits before enters, each in the order of the
// colliders' creation. A callback reaches the behaviours of the collider's object and of its
// body's object. Game code queries the world through the Physics facade.
#include "platform/physics/RaycastHit.h"
#include "platform/scene/SceneSystem.h"
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

class Collider;
class Rigidbody;
struct ColliderRecord;
struct BodyRecord;

class PhysicsWorld : public SceneSystem {
public:
    static constexpr const char* SETTINGS_PATH = "Settings/Physics";
    static constexpr float DEFAULT_GRAVITY = -9.81f;
    static constexpr unsigned ALL_LAYERS = 0xFFFFFFFFu;

    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 GetGravity() const;
    void SetGravity(const glm::vec3& gravity);

    // The layer collision matrix: whether objects of two layers (0 … 31) collide and trigger.
    // Every pair does by default; queries ignore it and use their own layer masks.
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool GetLayerCollision(int layerA, int layerB) const;
    // Reads gravity and the layer pairs that ignore each other from a JSON file of the
    // resource folder; a missing file keeps the defaults, a malformed one throws InvalidDataError.
    void LoadSettings(const std::string& path = SETTINGS_PATH);

    // Queries; see Physics for their meaning.
    bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                 RaycastHit& hit, bool hitTriggers);
    int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                   std::vector<RaycastHit>& hits, bool hitTriggers);
    int OverlapSphere(const glm::vec3& center, float radius, unsigned layerMask, std::vector<Collider*>& out,
                      bool hitTriggers);

    // What the world holds, for tests and tools.
    int BodyCount() const;
    int ColliderCount() const;
    // Pairs of colliders touching or overlapping after the last step.
    int TouchingPairCount() const;
    // Contacts begun or ended since the world was made (each raised its enter or exit).
    int64_t ContactChangeCount() const;

    void FixedStep(Scene& scene, float dt) override;
    void ComponentDestroyed(Component& component) override;

private:
    friend class Collider;
    friend class Rigidbody;
    struct Impl;

    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void ColliderChanged(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);
    void BodySettingsChanged(Rigidbody& body);

    std::unique_ptr<Impl> impl;
};

#pragma once
// The base of every collider. A collider takes part in the physics world while its behaviour
// is enabled and its object active. Without a Rigidbody on its object or a parent it is
// static; with one it is a shape of that body (a body with several colliders is a compound).
// A trigger pushes nothing: it reports OnTriggerEnter/OnTriggerExit instead of contacts.
#include "platform/render/Mesh.h"
#include "platform/scene/Behaviour.h"
#include <cstdint>
#include <glm/glm.hpp>

class PhysicsWorld;
class Rigidbody;
struct ColliderRecord;

class Collider : public Behaviour {
public:
    static constexpr float DEFAULT_FRICTION = 0.5f;

    ~Collider() override;

    bool IsTrigger() const { return isTrigger; }
    void SetTrigger(bool value);
    // The offset of the shape from the object's origin, in the object's local space.
    glm::vec3 GetCenter() const { return center; }
    void SetCenter(const glm::vec3& value);
    // How much the surface resists sliding (0 slides freely). Two surfaces multiply theirs;
    // a body of several colliders takes its oldest collider's.
    float GetFriction() const { return friction; }
    void SetFriction(float value);

    // The body this collider moves with: the nearest Rigidbody on its object or a parent.
    Rigidbody* AttachedRigidbody() const;
    // The box around the collider in world space.
    virtual Bounds GetBounds() const = 0;

    void VisitFields(FieldVisitor& v) override;

    // The shape in engine-neutral terms, in the object's local space before its scale.
    struct Geometry {
        enum class Kind { Box, Sphere, Capsule, ConvexHull };
        Kind kind = Kind::Box;
        glm::vec3 center{0.0f};
        glm::vec3 halfExtents{0.5f};                    // box
        float radius = 0.5f;                            // sphere, capsule
        float height = 2.0f;                            // capsule, end to end
        int direction = 1;                              // capsule axis: 0 x, 1 y, 2 z
        const std::vector<glm::vec3>* points = nullptr; // convex hull, relative to center
    };
    virtual Geometry GetGeometry() const = 0;
    // False while the collider cannot be built (a mesh collider without a mesh).
    virtual bool HasGeometry() const { return true; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    // Subclasses call this when a field of their shape changes at run time.
    void GeometryChanged();
    // For colliders that have no centre of their own: the trigger flag and the friction.
    void VisitSurfaceFields(FieldVisitor& v);
    void ValidateSurface() const;

private:
    friend class PhysicsWorld;
    friend class ContactTracker;
    bool isTrigger = false;
    glm::vec3 center{0.0f};
    float friction = DEFAULT_FRICTION;
    uint32_t id = 0; // given by the world when the collider first joins it
    PhysicsWorld* world = nullptr;
    ColliderRecord* record = nullptr;
};

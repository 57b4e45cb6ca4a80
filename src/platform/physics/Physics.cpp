/*
 * Forwards each static query to the active scene's PhysicsWorld and, when there is none, gives the
 * empty answer itself.
 */
#include "platform/physics/Physics.h"

#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/Scene.h"

namespace {
// Looked up on every call and never cached, so no pointer outlives a scene change; callers must
// test for null.
PhysicsWorld* ActiveWorld() {
    return Scene::HasActive() ? Scene::Active().GetSystem<PhysicsWorld>() : nullptr;
}
} // namespace

bool Physics::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                      RaycastHit& hit, bool hitTriggers) {
    PhysicsWorld* world = ActiveWorld();
    // `hit` is written only on success: after false it still holds the caller's old values.
    return world && world->Raycast(origin, direction, maxDistance, layerMask, hit, hitTriggers);
}

int Physics::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                        std::vector<RaycastHit>& hits, bool hitTriggers) {
    PhysicsWorld* world = ActiveWorld();
    if (!world) {
        // The world empties the list itself; without this, a reused vector would keep old hits
        // beside a count of 0.
        hits.clear();
        return 0;
    }
    return world->RaycastAll(origin, direction, maxDistance, layerMask, hits, hitTriggers);
}

int Physics::OverlapSphere(const glm::vec3& center, float radius, unsigned layerMask, std::vector<Collider*>& out,
                           bool hitTriggers) {
    PhysicsWorld* world = ActiveWorld();
    if (!world) {
        // Likewise, colliders from an earlier query must not linger here, as they may since have
        // been destroyed.
        out.clear();
        return 0;
    }
    return world->OverlapSphere(center, radius, layerMask, out, hitTriggers);
}

#pragma once
// Physics queries for game code, on the running scene's world (Scene::Active()). Without a
// physics world every query finds nothing.
//
// Layer masks have bit n set for layer n (Layers::Mask). Triggers are found only when
// `hitTriggers` is true. Queries see the poses of the last physics step, plus colliders
// created since.
#include "platform/physics/RaycastHit.h"
#include <glm/glm.hpp>
#include <vector>

class Collider;

class Physics {
public:
    static constexpr unsigned ALL_LAYERS = 0xFFFFFFFFu;
    // Rays longer than this are cut to it: the game's levels are far shorter.
    static constexpr float MAX_RAY_DISTANCE = 10000.0f;

    // The nearest collider along the ray within maxDistance.
    static bool Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                        RaycastHit& hit, bool hitTriggers = false);
    // Every collider along the ray, nearest first, into `hits` (emptied first; its capacity is
    // reused). Returns the number of hits.
    static int RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                          std::vector<RaycastHit>& hits, bool hitTriggers = false);
    // Every collider touching or inside the sphere, each once, in the order of their creation,
    // into `out` (emptied first). Returns the number found.
    static int OverlapSphere(const glm::vec3& center, float radius, unsigned layerMask, std::vector<Collider*>& out,
                             bool hitTriggers = false);
};

// Registers the colliders and the rigid body with the template loader.
void RegisterPhysicsComponents();

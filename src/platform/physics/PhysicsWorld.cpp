#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameError.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ContactTracker.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/RoundedBoxContactAlgorithm.h"
#include "platform/resources/Resources.h"
#include "platform/scene/Layers.h"
#include "platform/scene/Scene.h"
#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

namespace {
// Colliders an overlap query may find before its scratch list grows.
constexpr size_t OVERLAP_ROOM = 256;

// Hulls are grown by their margin; a thin one keeps sliced pieces from floating.
constexpr float HULL_MARGIN = 0.01f;
constexpr float PLACEHOLDER_RADIUS = 0.01f;
// Every object sits in one broadphase group; the layer rules live in the pair filter.
constexpr int BROADPHASE_GROUP = 1;
constexpr int BROADPHASE_MASK = -1;
constexpr int LAYER_COUNT = 32;
constexpr int SOLVER_ITERATIONS = 6;
// Touching pairs (and their collision algorithms) kept in Bullet's pools, filled up front. The
// densest street has about 350 at most; past the pools Bullet takes more from the heap.
constexpr int CONTACT_POOL = 1024;

btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = CONTACT_POOL;
    info.m_defaultMaxCollisionAlgorithmPoolSize = CONTACT_POOL;
    return info;
}

struct Pose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1, 0, 0, 0};
    bool operator==(const Pose& o) const { return position == o.position && rotation == o.rotation; }
};

// Equal to the bit, as a sum on them would see them (unlike ==, which takes -0 for 0).
template <class T> bool Same(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Root objects read and write their local values: no matrix to build.
Pose ReadPose(const Transform& t) {
    if (!t.GetParent()) return {t.GetLocalPosition(), t.GetLocalRotation()};
    return {t.GetPosition(), t.GetRotation()};
}

void WritePose(Transform& t, const Pose& p) {
    if (!t.GetParent()) {
        t.SetLocalPosition(p.position);
        t.SetLocalRotation(p.rotation);
    } else {
        t.SetPosition(p.position);
        t.SetRotation(p.rotation);
    }
}

glm::vec3 ReadScale(const Transform& t) {
    return t.GetParent() ? t.GetLossyScale() : t.GetLocalScale();
}

Pose ToPose(const btTransform& t) {
    return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

int LayerOf(const GameObject& o) {
    return o.layer >= 0 && o.layer < LAYER_COUNT ? o.layer : Layers::DEFAULT;
}

uint32_t Bit(int layer) {
    return 1u << layer;
}

// Bullet's damping scales velocity by (1 - d)^dt; a drag slows by 1 / (1 + drag * step) each step.
float DampingFor(float drag) {
    if (drag <= 0) return 0;
    const float perSecond = std::pow(1.0f + drag * GameClock::FIXED_STEP, -1.0f / GameClock::FIXED_STEP);
    return std::clamp(1.0f - perSecond, 0.0f, 1.0f);
}

bool IsTriggerRecord(const PhysicsRecord* r) {
    return r->kind == PhysicsRecord::Kind::Collider && static_cast<const ColliderRecord*>(r)->trigger;
}

// What the pair rules need to know of one side of a broadphase pair.
struct Side {
    const BodyRecord* body = nullptr;
    bool trigger = false;
    bool dynamic = false;
};

Side SideOf(const PhysicsRecord* r) {
    if (r->kind == PhysicsRecord::Kind::Body) {
        auto* b = static_cast<const BodyRecord*>(r);
        return {b, false, b->IsDynamic()};
    }
    auto* c = static_cast<const ColliderRecord*>(r);
    return {c->body, c->trigger, false};
}

// Each layer of A, lowest first, against the layers of B.
bool LayersMeet(const uint32_t* matrix, uint32_t bitsA, uint32_t bitsB) {
    for (; bitsA; bitsA &= bitsA - 1)
        if (matrix[std::countr_zero(bitsA)] & bitsB) return true;
    return false;
}

// Which pairs of Bullet objects are worth a closer look: layers that meet, and at least one side
// on a body. Solid pairs need a dynamic body (kinematic and static solids pass through each other
// silently); a body never meets its own colliders.
struct PairFilter final : btOverlapFilterCallback {
    const uint32_t* matrix = nullptr;

    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* r0 =
            static_cast<const PhysicsRecord*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
        auto* r1 =
            static_cast<const PhysicsRecord*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
        if (!r0 || !r1 || !LayersMeet(matrix, r0->layerBits, r1->layerBits)) return false;
        const Side s0 = SideOf(r0), s1 = SideOf(r1);
        if (!s0.body && !s1.body) return false;
        if (s0.body == s1.body) return false;
        if (!s0.trigger && !s1.trigger && !s0.dynamic && !s1.dynamic) return false;
        return true;
    }
};

// The colliders of a compound body may sit on different layers: each child pair is checked too.
bool ChildShapesMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    auto* c0 = static_cast<const ColliderRecord*>(s0->getUserPointer());
    auto* c1 = static_cast<const ColliderRecord*>(s1->getUserPointer());
    if (!c0 || !c1 || !c0->layerMatrix) return true;
    return (c0->layerMatrix[c0->layer] & Bit(c1->layer)) != 0;
}

bool QueryAccepts(const btBroadphaseProxy* proxy, unsigned layerMask, bool hitTriggers) {
    auto* r =
        static_cast<const PhysicsRecord*>(static_cast<btCollisionObject*>(proxy->m_clientObject)->getUserPointer());
    if (!r || !(r->layerBits & layerMask)) return false;
    return hitTriggers || !IsTriggerRecord(r);
}

bool ColliderAccepts(const ColliderRecord* c, unsigned layerMask) {
    return c && (Bit(c->layer) & layerMask) && c->collider->IsAlive();
}

// Bullet's ray test misses a box whose face lies within 1 cm of the ray's start, as the street
// does under the thief's feet: rays start this far behind their origin, and a surface in that
// stretch counts as a hit at distance 0.
constexpr float RAY_BACKOFF = 0.02f;

// A ray as Bullet casts it, and the way back to the caller's distances.
struct RaySpan {
    glm::vec3 origin, direction;
    float length;
    btVector3 from, to;

    RaySpan(const glm::vec3& origin, const glm::vec3& unitDirection, float length)
        : origin(origin), direction(unitDirection), length(length), from(ToBt(origin - unitDirection * RAY_BACKOFF)),
          to(ToBt(origin + unitDirection * length)) {}
    float DistanceAt(float fraction) const { return std::max(0.0f, fraction * (length + RAY_BACKOFF) - RAY_BACKOFF); }
};

RaycastHit MakeHit(const ColliderRecord& c, const RaySpan& ray, float fraction, const btVector3& normal) {
    RaycastHit hit;
    hit.distance = ray.DistanceAt(fraction);
    hit.point = ray.origin + ray.direction * hit.distance;
    hit.normal = glm::normalize(ToGlm(normal));
    hit.collider = c.collider;
    hit.rigidbody = c.body ? c.body->rigidbody : nullptr;
    hit.transform = hit.rigidbody ? &hit.rigidbody->GetTransform() : &c.collider->GetTransform();
    return hit;
}

struct RayQuery final : btCollisionWorld::RayResultCallback {
    unsigned layerMask;
    bool hitTriggers;
    const RaySpan& ray;
    std::vector<RaycastHit>* all = nullptr; // every hit when set, else the nearest
    const ColliderRecord* best = nullptr;
    btVector3 bestNormal{0, 0, 0};

    RayQuery(unsigned mask, bool triggers, const RaySpan& ray) : layerMask(mask), hitTriggers(triggers), ray(ray) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, layerMask, hitTriggers); }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const ColliderRecord* c = ColliderOf(r.m_collisionObject, child);
        if (!ColliderAccepts(c, layerMask)) return m_closestHitFraction;
        const btVector3 normal = normalInWorldSpace
                                     ? r.m_hitNormalLocal
                                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (all) {
            all->push_back(MakeHit(*c, ray, r.m_hitFraction, normal));
            return m_closestHitFraction; // stays at 1: every collider along the ray is visited
        }
        // Equal distances go to the older collider, whatever order the broadphase visits them in.
        if (r.m_hitFraction < m_closestHitFraction ||
            (best && r.m_hitFraction == m_closestHitFraction && c->id < best->id)) {
            best = c;
            bestNormal = normal;
            m_closestHitFraction = r.m_hitFraction;
            m_collisionObject = r.m_collisionObject;
        }
        return m_closestHitFraction;
    }
};

struct OverlapQuery final : btCollisionWorld::ContactResultCallback {
    unsigned layerMask;
    bool hitTriggers;
    const btCollisionObject* probe;
    std::vector<const ColliderRecord*>& found;

    OverlapQuery(unsigned mask, bool triggers, const btCollisionObject* probe,
                 std::vector<const ColliderRecord*>& found)
        : layerMask(mask), hitTriggers(triggers), probe(probe), found(found) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override { return QueryAccepts(proxy, layerMask, hitTriggers); }

    btScalar addSingleResult(btManifoldPoint& point, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (point.getDistance() > 0) return 0;
        const bool probeFirst = w0->getCollisionObject() == probe;
        const btCollisionObjectWrapper* other = probeFirst ? w1 : w0;
        const ColliderRecord* c = ColliderOf(other->getCollisionObject(), probeFirst ? index1 : index0);
        if (ColliderAccepts(c, layerMask)) found.push_back(c);
        return 0;
    }
};

// Bullet's world, less the continuous collision pass it makes every step: no body here sets a
// motion threshold, so that pass would predict every body's motion only to make no contact.
class StreetWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void createPredictiveContacts(btScalar timeStep) override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            if (m_nonStaticRigidBodies[i]->getCcdSquareMotionThreshold() != 0) {
                btDiscreteDynamicsWorld::createPredictiveContacts(timeStep);
                return;
            }
        }
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i)
            m_nonStaticRigidBodies[i]->setHitFraction(1);
    }
};

} // namespace

// --- the world's state ----------------------------------------------------------------------

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration configuration{PoolSizes()};
    RoundedBoxContactAlgorithm::Registration roundedBoxes; // outlives the dispatcher that points to it
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    StreetWorld world{&dispatcher, &broadphase, &solver, &configuration};
    PairFilter filter;
    std::array<uint32_t, LAYER_COUNT> matrix;
    glm::vec3 gravity{0.0f, DEFAULT_GRAVITY, 0.0f};
    uint32_t nextId = 1;

    std::vector<std::unique_ptr<ColliderRecord>> colliders;
    std::vector<std::unique_ptr<BodyRecord>> bodies;
    ContactTracker contacts;
    bool anyBodyDirty = false;

    // Reused between calls so that steady frames allocate nothing.
    std::vector<ColliderRecord*> colliderScratch;
    std::vector<BodyRecord*> bodyScratch;
    std::vector<const ColliderRecord*> overlapScratch;

    Impl() {
        overlapScratch.reserve(OVERLAP_ROOM); // queries run every frame: no growth in play
        matrix.fill(0xFFFFFFFFu);
        filter.matrix = matrix.data();
        roundedBoxes.Install(dispatcher);
        // Bodies in the street seldom rest on one another: six solver passes settle their contacts.
        // (Islands stay split: only that path leaves trigger manifolds out of the solver.)
        world.getSolverInfo().m_numIterations = SOLVER_ITERATIONS;
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(ToBt(gravity));
        // Static objects are refreshed by hand when they move; the rest are active.
        world.setForceUpdateAllAabbs(false);
        gCompoundChildShapePairCallback = &ChildShapesMeet;
        gCompoundCompoundChildShapePairCallback = &ChildShapesMeet;
    }

    ~Impl() {
        for (auto& c : colliders) {
            if (c->object) world.removeCollisionObject(c->object.get());
            c->collider->record = nullptr;
            c->collider->world = nullptr;
        }
        for (auto& b : bodies) {
            world.removeRigidBody(b->body.get());
            b->rigidbody->record = nullptr;
            b->rigidbody->world = nullptr;
        }
    }

    // --- shapes ---

    static std::unique_ptr<btCollisionShape> MakeShape(const Collider::Geometry& g, const glm::vec3& scale) {
        const glm::vec3 s = glm::abs(scale);
        std::unique_ptr<btCollisionShape> shape;
        switch (g.kind) {
        case Collider::Geometry::Kind::Box: shape = std::make_unique<btBoxShape>(ToBt(g.halfExtents * s)); break;
        case Collider::Geometry::Kind::Sphere:
            shape = std::make_unique<btSphereShape>(g.radius * std::max({s.x, s.y, s.z}));
            break;
        case Collider::Geometry::Kind::Capsule: {
            const int axis = std::clamp(g.direction, 0, 2);
            const float radius = g.radius * std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            const float cylinder = std::max(0.0f, g.height * s[axis] - 2 * radius);
            if (axis == 0)
                shape = std::make_unique<btCapsuleShapeX>(radius, cylinder);
            else if (axis == 1)
                shape = std::make_unique<btCapsuleShape>(radius, cylinder);
            else
                shape = std::make_unique<btCapsuleShapeZ>(radius, cylinder);
            break;
        }
        case Collider::Geometry::Kind::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            if (g.points)
                for (const glm::vec3& p : *g.points)
                    hull->addPoint(ToBt(p * scale), false);
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(HULL_MARGIN);
            shape = std::move(hull);
            break;
        }
        }
        return shape;
    }

    void BuildShape(ColliderRecord& c) {
        const Collider::Geometry g = c.collider->GetGeometry();
        c.syncedScale = ReadScale(c.collider->GetTransform());
        c.localCenter = g.center;
        c.shape = MakeShape(g, c.syncedScale);
        c.shape->setUserPointer(&c);
    }

    btTransform ColliderTransform(const ColliderRecord& c) const {
        const Transform& t = c.collider->GetTransform();
        return ToBt(t.TransformPoint(c.localCenter), t.GetRotation());
    }

    // --- colliders ---

    // The nearest body on the collider's object or a parent, joining the world if it has not yet
    // (a template's children may wake before the root's body does).
    BodyRecord* FindBody(Collider& collider, PhysicsWorld& owner) {
        for (Transform* t = &collider.GetTransform(); t; t = t->GetParent()) {
            Rigidbody* rb = t->GetGameObject().GetComponent<Rigidbody>();
            if (!rb || !rb->IsActiveAndEnabled()) continue;
            if (!rb->record) {
                rb->world = &owner;
                RegisterBody(*rb, owner);
            }
            return rb->record;
        }
        return nullptr;
    }

    void Attach(ColliderRecord& c, BodyRecord* body) {
        c.body = body;
        if (body && !c.trigger) {
            auto at = std::lower_bound(body->parts.begin(), body->parts.end(), &c,
                                       [](const ColliderRecord* x, const ColliderRecord* y) { return x->id < y->id; });
            body->parts.insert(at, &c);
            MarkDirty(*body);
            return;
        }
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.shape.get());
        c.object->setUserPointer(&c);
        int flags = body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        c.object->setFriction(c.collider->GetFriction());
        c.object->setWorldTransform(ColliderTransform(c));
        const Pose pose = ReadPose(c.collider->GetTransform());
        c.syncedPosition = pose.position;
        c.syncedRotation = pose.rotation;
        world.addCollisionObject(c.object.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
        // A trigger that follows a body moves every step; a static object only when it is moved.
        c.object->forceActivationState(body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        if (body) body->triggers.push_back(&c);
    }

    void Detach(ColliderRecord& c) {
        if (c.object) {
            world.removeCollisionObject(c.object.get());
            c.object.reset();
            if (c.body) std::erase(c.body->triggers, &c);
        } else if (c.body) {
            std::erase(c.body->parts, &c);
            // The body must let go of the shape at once: it may be freed right after.
            if (c.body->body->isInWorld())
                RebuildBody(*c.body);
            else
                MarkDirty(*c.body);
        }
        c.body = nullptr;
    }

    void RegisterCollider(Collider& collider, PhysicsWorld& owner) {
        if (collider.record || !collider.HasGeometry()) return;
        if (collider.id == 0) collider.id = nextId++;
        auto record = std::make_unique<ColliderRecord>();
        ColliderRecord& c = *record;
        c.collider = &collider;
        c.id = collider.id;
        c.layer = LayerOf(collider.GetGameObject());
        c.layerBits = Bit(c.layer);
        c.layerMatrix = matrix.data();
        c.trigger = collider.IsTrigger();
        BuildShape(c);
        c.index = colliders.size();
        colliders.push_back(std::move(record));
        collider.record = &c;
        BodyRecord* body = FindBody(collider, owner);
        // A body that joined just now has already taken this collider among its own.
        if (!c.body && !c.object) Attach(c, body);
    }

    void UnregisterCollider(Collider& collider) {
        ColliderRecord* c = collider.record;
        if (!c) return;
        Detach(*c);
        contacts.Drop(c->id);
        collider.record = nullptr;
        const size_t at = c->index;
        std::swap(colliders[at], colliders.back());
        colliders[at]->index = at;
        colliders.pop_back();
    }

    void RebuildColliderShape(ColliderRecord& c) {
        if (c.object) {
            world.removeCollisionObject(c.object.get());
            BuildShape(c);
            c.object->setCollisionShape(c.shape.get());
            c.object->setFriction(c.collider->GetFriction());
            c.object->setWorldTransform(ColliderTransform(c));
            world.addCollisionObject(c.object.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
            c.object->forceActivationState(c.body ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        } else {
            // The body lets go of the old shape before it is freed.
            std::unique_ptr<btCollisionShape> old = std::move(c.shape);
            BuildShape(c);
            if (c.body && c.body->body->isInWorld())
                RebuildBody(*c.body);
            else if (c.body)
                MarkDirty(*c.body);
        }
    }

    // Re-adding an object makes the broadphase look at its pairs afresh (after a layer change).
    void Readd(btCollisionObject& object, bool sleeping) {
        world.removeCollisionObject(&object);
        world.addCollisionObject(&object, BROADPHASE_GROUP, BROADPHASE_MASK);
        object.forceActivationState(sleeping ? ISLAND_SLEEPING : DISABLE_DEACTIVATION);
    }

    void ReaddBody(BodyRecord& b) {
        world.removeRigidBody(b.body.get());
        world.addRigidBody(b.body.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
        b.body->forceActivationState(DISABLE_DEACTIVATION);
    }

    // --- bodies ---

    void MarkDirty(BodyRecord& b) {
        b.shapeDirty = true;
        anyBodyDirty = true;
    }

    void RegisterBody(Rigidbody& rb, PhysicsWorld& owner) {
        if (rb.record) return;
        auto record = std::make_unique<BodyRecord>();
        BodyRecord& b = *record;
        b.rigidbody = &rb;
        b.placeholder = std::make_unique<btSphereShape>(PLACEHOLDER_RADIUS);
        btRigidBody::btRigidBodyConstructionInfo info(rb.mass, nullptr, b.placeholder.get());
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.kinematic = rb.isKinematic;
        const Pose pose = ReadPose(rb.GetTransform());
        b.syncedPosition = pose.position;
        b.syncedRotation = pose.rotation;
        b.body->setWorldTransform(ToBt(pose.position, pose.rotation));
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        ApplySettings(b);
        b.body->setLinearVelocity(ToBt(rb.velocity));
        b.body->setAngularVelocity(ToBt(rb.angularVelocity));
        b.index = bodies.size();
        bodies.push_back(std::move(record));
        rb.record = &b;
        world.addRigidBody(b.body.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        MarkDirty(b);
        AdoptColliders(rb, owner);
    }

    // Colliders already in the world below a new body become its shapes.
    void AdoptColliders(Rigidbody& rb, PhysicsWorld& owner) {
        // Not a shared buffer: finding a body may register an inner one, which adopts in turn.
        std::vector<Collider*> below;
        rb.GetGameObject().GetComponentsInChildren<Collider>(below);
        for (Collider* collider : below) {
            ColliderRecord* c = collider->record;
            if (!c) continue;
            BodyRecord* body = FindBody(*collider, owner);
            if (body == c->body) continue;
            Detach(*c);
            Attach(*c, body);
        }
    }

    void UnregisterBody(Rigidbody& rb, PhysicsWorld& owner) {
        BodyRecord* b = rb.record;
        if (!b) return;
        // Kept for a later return to the world.
        rb.velocity = ToGlm(b->body->getLinearVelocity());
        rb.angularVelocity = ToGlm(b->body->getAngularVelocity());
        world.removeRigidBody(b->body.get());
        rb.record = nullptr;

        // Its colliders go to an outer body or stand still; the dead ones just leave.
        colliderScratch.assign(b->parts.begin(), b->parts.end());
        colliderScratch.insert(colliderScratch.end(), b->triggers.begin(), b->triggers.end());
        for (ColliderRecord* c : colliderScratch) {
            Detach(*c);
            Collider& collider = *c->collider;
            if (!collider.IsActiveAndEnabled())
                UnregisterCollider(collider);
            else
                Attach(*c, FindBody(collider, owner));
        }
        const size_t at = b->index;
        std::swap(bodies[at], bodies.back());
        bodies[at]->index = at;
        bodies.pop_back();
    }

    static btTransform PartOffset(const ColliderRecord& part, const Pose& bodyPose) {
        const Transform& t = part.collider->GetTransform();
        const glm::quat toBody = glm::inverse(bodyPose.rotation);
        return ToBt(toBody * (t.TransformPoint(part.localCenter) - bodyPose.position), toBody * t.GetRotation());
    }

    void RebuildBody(BodyRecord& b) {
        const Pose pose = ReadPose(b.rigidbody->GetTransform());
        world.removeRigidBody(b.body.get());
        std::unique_ptr<btCompoundShape> old = std::move(b.compound);
        b.layerBits = 0;
        for (const ColliderRecord* part : b.parts)
            b.layerBits |= Bit(part->layer);
        if (b.parts.empty()) {
            b.offset.setIdentity();
            b.body->setCollisionShape(b.placeholder.get());
        } else if (b.parts.size() == 1) {
            b.offset = PartOffset(*b.parts.front(), pose);
            b.body->setCollisionShape(b.parts.front()->shape.get());
        } else {
            b.offset.setIdentity();
            b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.parts.size()));
            for (const ColliderRecord* part : b.parts)
                b.compound->addChildShape(PartOffset(*part, pose), part->shape.get());
            b.body->setCollisionShape(b.compound.get());
        }
        b.body->setFriction(b.parts.empty() ? Collider::DEFAULT_FRICTION : b.parts.front()->collider->GetFriction());
        ApplyMass(b);
        b.body->setWorldTransform(ToBt(pose.position, pose.rotation) * b.offset);
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.syncedPosition = pose.position;
        b.syncedRotation = pose.rotation;
        world.addRigidBody(b.body.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        b.shapeDirty = false;
    }

    void ApplyMass(BodyRecord& b) {
        btVector3 inertia(0, 0, 0);
        if (b.kinematic) {
            b.body->setMassProps(0, inertia);
            // A kinematic body must stay out of Bullet's static set, or it would never move.
            b.body->setCollisionFlags((b.body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                      btCollisionObject::CF_KINEMATIC_OBJECT);
        } else {
            const float mass = b.rigidbody->mass;
            b.body->getCollisionShape()->calculateLocalInertia(mass, inertia);
            b.body->setMassProps(mass, inertia);
            b.body->setCollisionFlags(b.body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        }
        b.body->updateInertiaTensor();
    }

    void ApplySettings(BodyRecord& b) {
        const Rigidbody& rb = *b.rigidbody;
        const bool inWorld = b.body->isInWorld();
        const bool kinematicChanged = b.kinematic != rb.isKinematic;
        if (kinematicChanged && inWorld) world.removeRigidBody(b.body.get());
        b.kinematic = rb.isKinematic;
        ApplyMass(b);
        // Gravity is ours to give; no gyroscopic terms, so frozen axes stay exactly still.
        b.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
        b.body->setGravity(rb.useGravity && !b.kinematic ? ToBt(gravity) : btVector3(0, 0, 0));
        b.body->setDamping(DampingFor(rb.drag), DampingFor(rb.angularDrag));
        const RigidbodyConstraints k = rb.constraints;
        using RC = RigidbodyConstraints;
        b.body->setLinearFactor(btVector3(HasAny(k, RC::FreezePositionX) ? 0 : 1,
                                          HasAny(k, RC::FreezePositionY) ? 0 : 1,
                                          HasAny(k, RC::FreezePositionZ) ? 0 : 1));
        b.body->setAngularFactor(btVector3(HasAny(k, RC::FreezeRotationX) ? 0 : 1,
                                           HasAny(k, RC::FreezeRotationY) ? 0 : 1,
                                           HasAny(k, RC::FreezeRotationZ) ? 0 : 1));
        b.body->setLinearVelocity(ToBt(rb.Constrain(ToGlm(b.body->getLinearVelocity()), false)));
        b.body->setAngularVelocity(ToBt(rb.Constrain(ToGlm(b.body->getAngularVelocity()), true)));
        if (kinematicChanged) {
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            if (inWorld) {
                world.addRigidBody(b.body.get(), BROADPHASE_GROUP, BROADPHASE_MASK);
                b.body->forceActivationState(DISABLE_DEACTIVATION);
            }
        }
    }

    // Shapes of bodies whose colliders changed are rebuilt before anything reads them.
    void Flush() {
        if (!anyBodyDirty) return;
        anyBodyDirty = false;
        for (auto& b : bodies)
            if (b->shapeDirty) RebuildBody(*b);
    }

    // --- the step ---

    void RemoveDead(PhysicsWorld& owner) {
        bodyScratch.clear();
        for (auto& b : bodies)
            if (!b->rigidbody->IsAlive()) bodyScratch.push_back(b.get());
        for (BodyRecord* b : bodyScratch)
            UnregisterBody(*b->rigidbody, owner);
        colliderScratch.clear();
        for (auto& c : colliders)
            if (!c->collider->IsAlive()) colliderScratch.push_back(c.get());
        for (ColliderRecord* c : colliderScratch)
            UnregisterCollider(*c->collider);
    }

    // Layers and scales of a body's colliders changed by the game.
    void CheckParts(BodyRecord& b) {
        for (ColliderRecord* part : b.parts) {
            const int layer = LayerOf(part->collider->GetGameObject());
            if (layer != part->layer) {
                part->layer = layer;
                part->layerBits = Bit(layer);
                MarkDirty(b);
            }
            if (ReadScale(part->collider->GetTransform()) != part->syncedScale) RebuildColliderShape(*part);
        }
        if (b.shapeDirty) RebuildBody(b);
    }

    void Teleport(BodyRecord& b, const Pose& pose) {
        b.body->setWorldTransform(ToBt(pose.position, pose.rotation) * b.offset);
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    }

    void SyncBody(BodyRecord& b) {
        CheckParts(b);
        const Pose pose = ReadPose(b.rigidbody->GetTransform());
        Pose start = pose;
        if (!(pose.position == b.syncedPosition && pose.rotation == b.syncedRotation)) {
            Teleport(b, pose);
            b.syncedPosition = pose.position;
            b.syncedRotation = pose.rotation;
        }
        if (b.hasTargetPosition || b.hasTargetRotation) {
            if (b.hasTargetPosition) start.position = b.targetPosition;
            if (b.hasTargetRotation) start.rotation = glm::normalize(b.targetRotation);
            // A kinematic body travels to its target, so Bullet gives it the velocity that pushes.
            if (b.kinematic)
                b.body->setWorldTransform(ToBt(start.position, start.rotation) * b.offset);
            else
                Teleport(b, start);
            b.hasTargetPosition = b.hasTargetRotation = false;
            b.movedToTarget = true;
        }
        b.stepStartPosition = start.position;
        b.stepStartRotation = start.rotation;
        if (!b.kinematic) b.stepStartVelocity = ToGlm(b.body->getLinearVelocity());
    }

    void SyncCollider(ColliderRecord& c) {
        const GameObject& object = c.collider->GetGameObject();
        const int layer = LayerOf(object);
        if (layer != c.layer) {
            c.layer = layer;
            c.layerBits = Bit(layer);
            Readd(*c.object, !c.body);
        }
        const Transform& t = object.GetTransform();
        // The street stands still, and so does a trigger on a body at rest: the world matrix,
        // which the scene keeps, says whether anything moved it since its pose and scale were
        // last read.
        const glm::mat4& matrix = t.LocalToWorld();
        if (c.matrixSynced && matrix == c.syncedMatrix) return;
        c.syncedMatrix = matrix;
        c.matrixSynced = true;
        if (ReadScale(t) != c.syncedScale) RebuildColliderShape(c);
        const Pose pose = ReadPose(t);
        if (pose.position == c.syncedPosition && pose.rotation == c.syncedRotation) return;
        c.syncedPosition = pose.position;
        c.syncedRotation = pose.rotation;
        c.object->setWorldTransform(ToBt(t.TransformPoint(c.localCenter), pose.rotation));
        if (!c.body) world.updateSingleAabb(c.object.get());
    }

    // Transforms the game set directly are carried into the simulation.
    void SyncIn() {
        for (auto& b : bodies)
            SyncBody(*b);
        for (auto& c : colliders)
            if (c->object) SyncCollider(*c);
    }

    void WriteBackBody(BodyRecord& b) {
        Transform& t = b.rigidbody->GetTransform();
        if (b.kinematic) {
            b.stepStartVelocity = ToGlm(b.body->getLinearVelocity());
            if (!b.movedToTarget) return;
            b.movedToTarget = false;
        } else {
            b.movedToTarget = false;
        }
        Pose pose = ToPose(ObjectTransform(b));
        const RigidbodyConstraints k = b.rigidbody->constraints;
        if (!b.kinematic && k != RigidbodyConstraints::None) {
            // Frozen axes keep exactly what they had when the step began.
            using RC = RigidbodyConstraints;
            const RC axes[3] = {RC::FreezePositionX, RC::FreezePositionY, RC::FreezePositionZ};
            for (int i = 0; i < 3; ++i)
                if (HasAny(k, axes[i])) pose.position[i] = b.stepStartPosition[i];
            if ((static_cast<int>(k) & static_cast<int>(RC::FreezeRotation)) == static_cast<int>(RC::FreezeRotation))
                pose.rotation = b.stepStartRotation;
            Teleport(b, pose);
            const Rigidbody& rb = *b.rigidbody;
            b.body->setLinearVelocity(ToBt(rb.Constrain(ToGlm(b.body->getLinearVelocity()), false)));
            b.body->setAngularVelocity(ToBt(rb.Constrain(ToGlm(b.body->getAngularVelocity()), true)));
        }
        const Transform* parent = t.GetParent();
        const ParentFrame* f = parent ? &FrameOf(*parent) : nullptr;
        WriteRecord& last = b.lastWrite;
        if (last.made && Same(pose.position, last.position) && Same(pose.rotation, last.rotation) &&
            parent == last.parent && Same(t.GetLocalPosition(), last.localPosition) &&
            Same(t.GetLocalRotation(), last.localRotation) && Same(t.GetLocalScale(), last.localScale) &&
            (!f || (Same(f->matrix, last.parentMatrix) && Same(f->rotation, last.parentRotation)))) {
            // A body at rest: the same sums on the same values would write what the transform
            // holds and read back what they read last time. Left alone, it stays clean.
            b.syncedPosition = last.readPosition;
            b.syncedRotation = last.readRotation;
            return;
        }
        Pose written;
        if (f) {
            // Transform::SetPosition and SetRotation, and GetRotation after them, with the
            // parent's part taken once for all its children.
            t.SetLocalPosition(glm::vec3(f->toLocal * glm::vec4(pose.position, 1.0f)));
            t.SetLocalRotation(f->inverseRotation * pose.rotation);
            written = {t.GetPosition(), glm::normalize(f->rotation * t.GetLocalRotation())};
            last.parentMatrix = f->matrix;
            last.parentRotation = f->rotation;
        } else {
            WritePose(t, pose);
            written = ReadPose(t);
        }
        last.made = true;
        last.position = pose.position;
        last.rotation = pose.rotation;
        last.parent = parent;
        last.localPosition = t.GetLocalPosition();
        last.localRotation = t.GetLocalRotation();
        last.localScale = t.GetLocalScale();
        last.readPosition = written.position;
        last.readRotation = written.rotation;
        b.syncedPosition = written.position;
        b.syncedRotation = written.rotation;
    }

    // The parent of the body written back last: the street's walkers share one, so its inverse
    // is taken once a step, not once a walker. Writing a body moves only what lies at or below
    // it, never its own parent, so the frame holds until a body of another parent comes.
    struct ParentFrame {
        const Transform* parent = nullptr;
        glm::mat4 matrix{1.0f};
        glm::mat4 toLocal{1.0f};
        glm::quat rotation{1, 0, 0, 0};
        glm::quat inverseRotation{1, 0, 0, 0};
    };
    ParentFrame frame;

    const ParentFrame& FrameOf(const Transform& parent) {
        if (frame.parent != &parent) {
            frame.parent = &parent;
            frame.matrix = parent.LocalToWorld();
            frame.toLocal = glm::inverse(frame.matrix);
            frame.rotation = parent.GetRotation();
            frame.inverseRotation = glm::inverse(frame.rotation);
        }
        return frame;
    }

    void WriteBack() {
        frame.parent = nullptr; // the game may have moved anything since the last step
        for (auto& b : bodies)
            WriteBackBody(*b);
    }

    void RefreshAll() {
        for (auto& c : colliders)
            if (c->object) Readd(*c->object, !c->body);
        for (auto& b : bodies)
            ReaddBody(*b);
    }
};

// --- the public face ------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

glm::vec3 PhysicsWorld::GetGravity() const {
    return impl->gravity;
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    impl->gravity = gravity;
    impl->world.setGravity(ToBt(gravity));
    for (auto& b : impl->bodies)
        impl->ApplySettings(*b);
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT)
        throw ArgumentOutOfRangeError("a layer is a number from 0 to 31, not " +
                                      std::to_string(layerA < 0 || layerA >= LAYER_COUNT ? layerA : layerB));
    auto set = [&](int row, int column) {
        if (collide)
            impl->matrix[row] |= Bit(column);
        else
            impl->matrix[row] &= ~Bit(column);
    };
    set(layerA, layerB);
    set(layerB, layerA);
    impl->RefreshAll();
}

bool PhysicsWorld::GetLayerCollision(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= LAYER_COUNT || layerB < 0 || layerB >= LAYER_COUNT) return false;
    return (impl->matrix[layerA] & Bit(layerB)) != 0;
}

void PhysicsWorld::LoadSettings(const std::string& path) {
    using nlohmann::json;
    const auto file = Resources::Instance().LocateFile(path + ".json");
    if (!file) return;
    std::ifstream in(*file);
    const json j = json::parse(in, nullptr, false);
    auto fail = [&](const std::string& what) { throw InvalidDataError(path + ": " + what); };
    if (j.is_discarded() || !j.is_object()) fail("expected a JSON object");
    auto layerOf = [&](const json& v) {
        const int layer = v.is_number_integer() ? v.get<int>()
                          : v.is_string()       ? Layers::FromName(v.get<std::string>())
                                                : -1;
        if (layer < 0 || layer >= LAYER_COUNT) fail("unknown layer " + v.dump());
        return layer;
    };
    std::vector<std::pair<int, int>> ignored;
    glm::vec3 gravity = impl->gravity;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "gravity") {
            const json& g = it.value();
            if (!g.is_array() || g.size() != 3 || !g[0].is_number() || !g[1].is_number() || !g[2].is_number())
                fail("\"gravity\" must be an array of three numbers");
            gravity = {g[0].get<float>(), g[1].get<float>(), g[2].get<float>()};
        } else if (it.key() == "ignoreLayerCollisions") {
            if (!it.value().is_array()) fail("\"ignoreLayerCollisions\" must be an array of layer pairs");
            for (const json& pair : it.value()) {
                if (!pair.is_array() || pair.size() != 2) fail("each ignored pair is an array of two layers");
                ignored.emplace_back(layerOf(pair[0]), layerOf(pair[1]));
            }
        } else {
            fail("unknown setting \"" + it.key() + "\"");
        }
    }
    impl->matrix.fill(0xFFFFFFFFu);
    for (const auto& [a, b] : ignored) {
        impl->matrix[a] &= ~Bit(b);
        impl->matrix[b] &= ~Bit(a);
    }
    impl->RefreshAll();
    SetGravity(gravity);
}

namespace {
// Nothing to cast for a zero or broken direction, or a length that is not above zero.
bool MakeRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, std::optional<RaySpan>& ray) {
    const float length = std::min(maxDistance, Physics::MAX_RAY_DISTANCE);
    const float norm = glm::length(direction);
    if (!(length > 0) || !(norm > 0) || !std::isfinite(norm)) return false;
    ray.emplace(origin, direction / norm, length);
    return true;
}
} // namespace

bool PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                           RaycastHit& hit, bool hitTriggers) {
    std::optional<RaySpan> ray;
    if (!MakeRay(origin, direction, maxDistance, ray)) return false;
    impl->Flush();
    RayQuery query(layerMask, hitTriggers, *ray);
    impl->world.rayTest(ray->from, ray->to, query);
    if (!query.best) return false;
    hit = MakeHit(*query.best, *ray, query.m_closestHitFraction, query.bestNormal);
    return true;
}

int PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, unsigned layerMask,
                             std::vector<RaycastHit>& hits, bool hitTriggers) {
    hits.clear();
    std::optional<RaySpan> ray;
    if (!MakeRay(origin, direction, maxDistance, ray)) return 0;
    impl->Flush();
    RayQuery query(layerMask, hitTriggers, *ray);
    query.all = &hits;
    impl->world.rayTest(ray->from, ray->to, query);
    // Bullet visits in broadphase order: nearest first, and the older collider on a tie.
    std::sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
        return a.distance != b.distance ? a.distance < b.distance : a.collider->id < b.collider->id;
    });
    return static_cast<int>(hits.size());
}

int PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, unsigned layerMask, std::vector<Collider*>& out,
                                bool hitTriggers) {
    out.clear();
    if (!(radius >= 0) || !std::isfinite(radius)) return 0;
    impl->Flush();
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    auto& found = impl->overlapScratch;
    found.clear();
    OverlapQuery query(layerMask, hitTriggers, &probe, found);
    impl->world.contactTest(&probe, query);
    std::sort(found.begin(), found.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (const ColliderRecord* c : found)
        out.push_back(c->collider);
    return static_cast<int>(out.size());
}

int PhysicsWorld::BodyCount() const {
    return static_cast<int>(impl->bodies.size());
}
int PhysicsWorld::ColliderCount() const {
    return static_cast<int>(impl->colliders.size());
}
int PhysicsWorld::TouchingPairCount() const {
    return impl->contacts.PairCount();
}

int64_t PhysicsWorld::ContactChangeCount() const {
    return impl->contacts.ChangeCount();
}

void PhysicsWorld::FixedStep(Scene& scene, float dt) {
    impl->RemoveDead(*this);
    impl->Flush();
    impl->SyncIn();
    // One Bullet step of exactly the game's fixed step: no substeps, no interpolation.
    impl->world.stepSimulation(dt, 0, dt);
    impl->WriteBack();
    impl->contacts.Collect(impl->dispatcher);
    impl->contacts.Dispatch(scene);
}

void PhysicsWorld::ComponentDestroyed(Component& component) {
    if (auto* collider = dynamic_cast<Collider*>(&component)) {
        if (collider->world == this) Unregister(*collider);
    } else if (auto* body = dynamic_cast<Rigidbody*>(&component)) {
        if (body->world == this) Unregister(*body);
    }
}

void PhysicsWorld::Register(Collider& collider) {
    impl->RegisterCollider(collider, *this);
}

void PhysicsWorld::Unregister(Collider& collider) {
    impl->UnregisterCollider(collider);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    ColliderRecord* c = collider.record;
    if (!c) {
        // A mesh collider that just got its mesh joins now.
        if (collider.IsActiveAndEnabled()) Register(collider);
        return;
    }
    if (!collider.HasGeometry()) {
        Unregister(collider);
        return;
    }
    if (c->trigger != collider.IsTrigger()) {
        // A trigger that turns solid (or back) starts its pairs over as the new kind.
        Unregister(collider);
        Register(collider);
        return;
    }
    impl->RebuildColliderShape(*c);
}

void PhysicsWorld::Register(Rigidbody& body) {
    impl->RegisterBody(body, *this);
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    impl->UnregisterBody(body, *this);
}

void PhysicsWorld::BodySettingsChanged(Rigidbody& body) {
    if (body.record) impl->ApplySettings(*body.record);
}

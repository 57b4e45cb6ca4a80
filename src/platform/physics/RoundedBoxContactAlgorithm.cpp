#include "platform/physics/RoundedBoxContactAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa3.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <new>
#include <utility>

// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(RoundedBoxContactAlgorithm) <= sizeof(btConvexConvexAlgorithm));

namespace {

// The shape pairs measured here, each registered in both orders.
constexpr std::pair<int, int> SHAPE_PAIRS[] = {{CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE},
                                               {CAPSULE_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE},
                                               {SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE}};

// Below this the cores' distance gives no usable direction: the shapes are treated as overlapping.
constexpr btScalar MIN_CORE_DISTANCE = btScalar(1e-6);

bool IsTrigger(const btCollisionObjectWrapper* w) {
    return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// One contact, said the way the manifold takes it: the point lies on the second shape, the
// normal points from the second shape toward the first and the distance is negative where
// they overlap.
struct Contact {
    btVector3 normal, pointOnSecond;
    btScalar distance;
};

// A shape as GJK measures it: a box with half extents `half`, grown by `radius` all round.
struct Core {
    btTransform world;
    btVector3 half;
    btScalar radius;
    const btTransform& getWorldTransform() const { return world; }
    btVector3 getLocalSupportWithMargin(const btVector3& d) const {
        return {d.x() < 0 ? -half.x() : half.x(), d.y() < 0 ? -half.y() : half.y(), d.z() < 0 ? -half.z() : half.z()};
    }
};

Core CoreOf(const btCollisionObjectWrapper* w) {
    const btCollisionShape& shape = *w->getCollisionShape();
    switch (shape.getShapeType()) {
    case SPHERE_SHAPE_PROXYTYPE:
        return {w->getWorldTransform(), btVector3(0, 0, 0), static_cast<const btSphereShape&>(shape).getRadius()};
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto& capsule = static_cast<const btCapsuleShape&>(shape);
        btVector3 half(0, 0, 0);
        half[capsule.getUpAxis()] = capsule.getHalfHeight();
        return {w->getWorldTransform(), half, capsule.getRadius()};
    }
    default: // a box: its corners are sharp, its margin lies inside it
        return {w->getWorldTransform(), static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin(), 0};
    }
}

// The closest points of two cores, in world space; false when they overlap. This is Bullet's
// btGjkEpaSolver3_Distance with its Minkowski difference fully set up: the library's version
// leaves a flag unset that GJK then copies, which the sanitizer rightly reports.
bool ClosestPoints(const Core& a, const Core& b, const btVector3& guess, btVector3& onA, btVector3& onB) {
    btGjkEpaSolver3::sResults results;
    MinkowskiDiff<Core> difference(a, b);
    difference.EnableMargin(false);
    Initialize(a, b, results, difference);
    GJK<Core> gjk(a, b);
    if (gjk.Evaluate(difference, guess) != eGjkValid) return false;
    btVector3 w0(0, 0, 0), w1(0, 0, 0);
    for (U i = 0; i < gjk.m_simplex->rank; ++i) {
        const btScalar weight = gjk.m_simplex->p[i];
        w0 += difference.Support(gjk.m_simplex->c[i]->d, 0) * weight;
        w1 += difference.Support(-gjk.m_simplex->c[i]->d, 1) * weight;
    }
    onA = a.world * w0;
    onB = a.world * w1;
    return true;
}

// The cores apart: the distance between them, less both radii. False when they overlap.
bool CoresApart(const Core& a, const Core& b, const btVector3& guess, Contact& out) {
    btVector3 onA, onB;
    if (!ClosestPoints(a, b, guess, onA, onB)) return false;
    const btVector3 apart = onA - onB;
    const btScalar length = apart.length();
    if (length < MIN_CORE_DISTANCE) return false;
    out.normal = apart / length;
    out.pointOnSecond = onB + out.normal * b.radius;
    out.distance = length - a.radius - b.radius;
    return true;
}

// The cores overlap on a solid pair: how deep, as EPA finds it on the whole shapes.
bool Penetration(const btCollisionObjectWrapper* a, const btCollisionObjectWrapper* b, const btVector3& guess,
                 Contact& out) {
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Penetration(static_cast<const btConvexShape*>(a->getCollisionShape()), a->getWorldTransform(),
                                      static_cast<const btConvexShape*>(b->getCollisionShape()), b->getWorldTransform(),
                                      guess, r))
        return false;
    out.normal = r.normal;
    out.pointOnSecond = r.witnesses[1];
    out.distance = r.distance;
    return true;
}

// Whether a sphere meets a trigger's other shape, or a trigger sphere meets a shape: all a trigger
// needs to know. A sphere's core is a point and the other core is a box (a capsule's is a box flat
// on two axes), so the nearest point of that core is the sphere's centre clamped to the box in
// the box's own frame: exact, with no GJK to run.
bool PointMeetsCore(const Core& point, const Core& box) {
    const btVector3 local = box.world.invXform(point.world.getOrigin());
    btVector3 nearest = local;
    nearest.setMax(-box.half);
    nearest.setMin(box.half);
    const btScalar reach = point.radius + box.radius;
    return (local - nearest).length2() <= reach * reach;
}

bool IsPoint(const Core& c) {
    return c.half.isZero();
}

// The cores overlap and one side is a trigger: any point that says "inside" will do, since a
// trigger's points push nothing. The first shape's centre, as deep as both radii together: every
// pair here has a sphere or a capsule, so that is always below zero, never a zero that rounding
// could tip either way.
Contact Inside(const Core& a, const Core& b) {
    btVector3 up = a.world.getOrigin() - b.world.getOrigin();
    up = up.length2() > MIN_CORE_DISTANCE ? up.normalized() : btVector3(0, 1, 0);
    return {up, a.world.getOrigin(), -(a.radius + b.radius)};
}

// The child shapes a compound's algorithm names in the result, read as Bullet's own point would
// carry them (which collider of a body the point is on).
struct ShapeIndices : btManifoldResult {
    static void Copy(const btManifoldResult& from, btManifoldPoint& to, bool swapped) {
        const int first = from.*(&ShapeIndices::m_index0), second = from.*(&ShapeIndices::m_index1);
        to.m_index0 = swapped ? second : first;
        to.m_index1 = swapped ? first : second;
    }
};

// A shape that is one child of a body's compound shape.
bool IsChild(const btCollisionObjectWrapper* w) {
    return w->getCollisionShape() != w->getCollisionObject()->getCollisionShape();
}

// A trigger's one point, as the contact tracker reads it: which shapes, and how deep, on the
// sides of the manifold as Bullet's own point would be. Bullet's friction and restitution of the
// point would serve a solver that never sees it. A compound body refreshes its children's points
// from where they lie in each object's frame; no one else reads that.
void AddTriggerPoint(btPersistentManifold& manifold, const btCollisionObjectWrapper* body0,
                     const btCollisionObjectWrapper* body1, const btManifoldResult& result, const Contact& inside) {
    const bool swapped = manifold.getBody0() != result.getBody0Internal();
    btManifoldPoint point(btVector3(0, 0, 0), btVector3(0, 0, 0), inside.normal, inside.distance);
    if (IsChild(body0) || IsChild(body1)) {
        const btVector3 onFirst = inside.pointOnSecond + inside.normal * inside.distance;
        const btCollisionObject* first = swapped ? result.getBody1Internal() : result.getBody0Internal();
        const btCollisionObject* second = swapped ? result.getBody0Internal() : result.getBody1Internal();
        point.m_localPointA = first->getWorldTransform().invXform(onFirst);
        point.m_localPointB = second->getWorldTransform().invXform(inside.pointOnSecond);
        point.m_positionWorldOnA = onFirst;
        point.m_positionWorldOnB = inside.pointOnSecond;
    }
    ShapeIndices::Copy(result, point, swapped);
    manifold.addManifoldPoint(point);
}

} // namespace

btCollisionAlgorithm*
RoundedBoxContactAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                                 const btCollisionObjectWrapper* body0,
                                                                 const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(RoundedBoxContactAlgorithm));
    return new (memory) RoundedBoxContactAlgorithm(info, body0, body1);
}

void RoundedBoxContactAlgorithm::Registration::Install(btCollisionDispatcher& dispatcher) {
    for (const auto& [first, second] : SHAPE_PAIRS) {
        dispatcher.registerCollisionCreateFunc(first, second, &create);
        dispatcher.registerCollisionCreateFunc(second, first, &create);
    }
}

RoundedBoxContactAlgorithm::RoundedBoxContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1)
    : btActivatingCollisionAlgorithm(info, body0, body1) {
    if (m_dispatcher->needsCollision(body0->getCollisionObject(), body1->getCollisionObject()))
        manifold = m_dispatcher->getNewManifold(body0->getCollisionObject(), body1->getCollisionObject());
}

RoundedBoxContactAlgorithm::~RoundedBoxContactAlgorithm() {
    if (manifold) m_dispatcher->releaseManifold(manifold);
}

void RoundedBoxContactAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold) manifolds.push_back(manifold);
}

void RoundedBoxContactAlgorithm::processCollision(const btCollisionObjectWrapper* body0,
                                                  const btCollisionObjectWrapper* body1, const btDispatcherInfo&,
                                                  btManifoldResult* resultOut) {
    if (!manifold) return;
    const Core a = CoreOf(body0), b = CoreOf(body1);
    resultOut->setPersistentManifold(manifold);
    // A trigger's overlap is this step's alone. Kept points would be carried along with the
    // bodies and measured again, and a point made inside drifts to a positive distance as the
    // body moves on: the volume would be left and entered again while the body stays inside.
    const bool trigger = IsTrigger(body0) || IsTrigger(body1);
    if (trigger) {
        manifold->clearManifold();
        // A trigger hears of points inside it only: one apart is not even kept.
        if (IsPoint(a) || IsPoint(b)) {
            if (IsPoint(a) ? PointMeetsCore(a, b) : PointMeetsCore(b, a))
                AddTriggerPoint(*manifold, body0, body1, *resultOut, Inside(a, b));
            return;
        }
    }

    // Last step's direction between the shapes is nearly always this step's: GJK starts there.
    if (guess.length2() < MIN_CORE_DISTANCE) guess = a.world.getOrigin() - b.world.getOrigin();
    Contact contact;
    bool found = CoresApart(a, b, guess, contact);
    if (!found && trigger) {
        contact = Inside(a, b);
        found = true;
    } else if (!found) {
        found = Penetration(body0, body1, guess, contact);
    }
    if (found) {
        guess = contact.normal;
        // The manifold ignores points beyond its breaking distance and keeps the rest a few steps.
        resultOut->addContactPoint(contact.normal, contact.pointOnSecond, contact.distance);
    }
    if (!trigger && manifold->getNumContacts()) resultOut->refreshContactPoints();
}

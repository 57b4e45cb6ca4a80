#include "platform/physics/CapsuleBoxAlgorithm.h"

#include <BulletCollision/BroadphaseCollision/btBroadphaseProxy.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObjectWrapper.h>
#include <BulletCollision/CollisionDispatch/btConvexConvexAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btManifoldResult.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa3.h>
#include <BulletCollision/NarrowPhaseCollision/btPersistentManifold.h>
#include <new>

// The dispatcher's pool hands out blocks sized for Bullet's own algorithms.
static_assert(sizeof(CapsuleBoxAlgorithm) <= sizeof(btConvexConvexAlgorithm));

namespace {

// Below this the cores' distance gives no usable direction: the shapes are treated as overlapping.
constexpr btScalar MIN_CORE_DISTANCE = btScalar(1e-6);

bool IsTrigger(const btCollisionObjectWrapper* w) {
    return (w->getCollisionObject()->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
}

// One contact, said the way the manifold takes it: the point lies on the box, the normal points
// from the box toward the capsule and the distance is negative where they overlap.
struct Contact {
    btVector3 normal, pointOnBox;
    btScalar distance;
};

// A capsule's core is its segment; a box is its own core. Both are boxes to GJK (the segment
// one with two zero sides), so its support function is one line that the compiler inlines.
struct Core {
    btTransform world;
    btVector3 half;
    const btTransform& getWorldTransform() const { return world; }
    btVector3 getLocalSupportWithMargin(const btVector3& d) const {
        return {d.x() < 0 ? -half.x() : half.x(), d.y() < 0 ? -half.y() : half.y(), d.z() < 0 ? -half.z() : half.z()};
    }
};

Core SegmentOf(const btCapsuleShape& capsule, const btTransform& at) {
    btVector3 half(0, 0, 0);
    half[capsule.getUpAxis()] = capsule.getHalfHeight();
    return {at, half};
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

// The segment apart from the box: the distance between them, less the capsule's radius. False
// when the segment reaches into the box.
bool CoresApart(const btCapsuleShape& capsule, const btTransform& capsuleAt, const btBoxShape& box,
                const btTransform& boxAt, const btVector3& guess, Contact& out) {
    btVector3 onSegment, onBox;
    if (!ClosestPoints(SegmentOf(capsule, capsuleAt), {boxAt, box.getHalfExtentsWithMargin()}, guess, onSegment, onBox))
        return false;
    const btVector3 apart = onSegment - onBox;
    const btScalar length = apart.length();
    if (length < MIN_CORE_DISTANCE) return false;
    out.normal = apart / length;
    out.pointOnBox = onBox;
    out.distance = length - capsule.getRadius();
    return true;
}

// The segment reaches into a solid box: how deep, as EPA finds it on the whole shapes.
bool Penetration(const btConvexShape& capsule, const btTransform& capsuleAt, const btConvexShape& box,
                 const btTransform& boxAt, const btVector3& guess, Contact& out) {
    btGjkEpaSolver2::sResults r;
    if (!btGjkEpaSolver2::Penetration(&capsule, capsuleAt, &box, boxAt, guess, r)) return false;
    out.normal = r.normal;
    out.pointOnBox = r.witnesses[1];
    out.distance = r.distance;
    return true;
}

// The segment reaches into a trigger: any point that says "inside" will do, since a trigger's
// points push nothing. The capsule's centre, as deep as its radius.
Contact Inside(const btCapsuleShape& capsule, const btTransform& capsuleAt, const btTransform& boxAt) {
    btVector3 up = capsuleAt.getOrigin() - boxAt.getOrigin();
    up = up.length2() > MIN_CORE_DISTANCE ? up.normalized() : btVector3(0, 1, 0);
    return {up, capsuleAt.getOrigin(), -capsule.getRadius()};
}

} // namespace

btCollisionAlgorithm*
CapsuleBoxAlgorithm::CreateFunc::CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                          const btCollisionObjectWrapper* body0,
                                                          const btCollisionObjectWrapper* body1) {
    void* memory = info.m_dispatcher1->allocateCollisionAlgorithm(sizeof(CapsuleBoxAlgorithm));
    return new (memory) CapsuleBoxAlgorithm(info, body0, body1, m_swapped);
}

void CapsuleBoxAlgorithm::Registration::Install(btCollisionDispatcher& dispatcher) {
    dispatcher.registerCollisionCreateFunc(CAPSULE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &capsuleFirst);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, CAPSULE_SHAPE_PROXYTYPE, &boxFirst);
}

CapsuleBoxAlgorithm::CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info,
                                         const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                         bool boxFirst)
    : btActivatingCollisionAlgorithm(info, body0, body1), boxFirst(boxFirst) {
    const btCollisionObject* capsule = (boxFirst ? body1 : body0)->getCollisionObject();
    const btCollisionObject* box = (boxFirst ? body0 : body1)->getCollisionObject();
    // The manifold always lists the capsule first, so its points read the same in either order.
    if (m_dispatcher->needsCollision(capsule, box)) manifold = m_dispatcher->getNewManifold(capsule, box);
}

CapsuleBoxAlgorithm::~CapsuleBoxAlgorithm() {
    if (manifold) m_dispatcher->releaseManifold(manifold);
}

void CapsuleBoxAlgorithm::getAllContactManifolds(btManifoldArray& manifolds) {
    if (manifold) manifolds.push_back(manifold);
}

void CapsuleBoxAlgorithm::processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                                           const btDispatcherInfo&, btManifoldResult* resultOut) {
    if (!manifold) return;
    const btCollisionObjectWrapper* capsuleSide = boxFirst ? body1 : body0;
    const btCollisionObjectWrapper* boxSide = boxFirst ? body0 : body1;
    const auto& capsule = *static_cast<const btCapsuleShape*>(capsuleSide->getCollisionShape());
    const auto& box = *static_cast<const btBoxShape*>(boxSide->getCollisionShape());
    const btTransform& capsuleAt = capsuleSide->getWorldTransform();
    const btTransform& boxAt = boxSide->getWorldTransform();
    resultOut->setPersistentManifold(manifold);

    // Last step's direction between the shapes is nearly always this step's: GJK starts there.
    if (guess.length2() < MIN_CORE_DISTANCE) guess = capsuleAt.getOrigin() - boxAt.getOrigin();
    Contact contact;
    bool found = CoresApart(capsule, capsuleAt, box, boxAt, guess, contact);
    if (!found && (IsTrigger(capsuleSide) || IsTrigger(boxSide))) {
        contact = Inside(capsule, capsuleAt, boxAt);
        found = true;
    } else if (!found) {
        found = Penetration(capsule, capsuleAt, box, boxAt, guess, contact);
    }
    if (found) guess = contact.normal;
    // The manifold ignores points beyond its breaking distance and keeps the rest a few steps.
    if (found) resultOut->addContactPoint(contact.normal, contact.pointOnBox, contact.distance);
    if (manifold->getNumContacts()) resultOut->refreshContactPoints();
}

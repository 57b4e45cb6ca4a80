#pragma once
// Inside the physics module only. Capsules against boxes are most of the street's contacts:
// walkers on the pavement, against barriers and inside oil and other trigger volumes. Bullet's
// general convex pair runs its pair detector and, when the shapes' cores overlap, EPA. Here
// Bullet's templated GJK measures the capsule's segment against the box, with support functions
// the compiler inlines, for about a third of the cost; EPA runs only when the segment itself
// reaches into the box, and never for a trigger, which needs to know that they overlap, not how deep.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

class btCollisionDispatcher;
class btPersistentManifold;

class CapsuleBoxAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    // Builds the algorithm for a capsule and a box in either order.
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        explicit CreateFunc(bool boxFirst) { m_swapped = boxFirst; }
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    // The two orders' builders, registered with a dispatcher that must not outlive them.
    struct Registration {
        CreateFunc capsuleFirst{false};
        CreateFunc boxFirst{true};
        void Install(btCollisionDispatcher& dispatcher);
    };

    CapsuleBoxAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                        const btCollisionObjectWrapper* body1, bool boxFirst);
    ~CapsuleBoxAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1; // no continuous collision: the fixed step is short for the street's speeds
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

private:
    btPersistentManifold* manifold = nullptr;
    bool boxFirst;
    btVector3 guess{0, 0, 0}; // from the box toward the capsule, as last found
};

#pragma once
// Inside the physics module only. Boxes, spheres and capsules make nearly every contact of the
// street: walkers on the pavement and against barriers, pedestrians' spheres on the street and
// against the thief's capsule, everyone inside oil and other trigger volumes. Bullet's general
// convex pair runs its pair detector for these and, when the shapes' cores overlap, EPA. All
// three are rounded boxes — a box grown by nothing, a sphere a point grown by its radius, a
// capsule a segment grown by its radius — so here Bullet's templated GJK measures the two cores,
// with a support function the compiler inlines, for about a third of the cost. EPA runs only
// when the cores themselves overlap on a solid pair, never for a trigger, which needs to know
// that the shapes overlap, not how deep; and where one side of a trigger pair is a sphere (the
// pedestrians' steal zones), its centre against the other core answers that without GJK. Box
// against box and sphere against sphere keep Bullet's own exact algorithms.
#include <BulletCollision/CollisionDispatch/btActivatingCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCollisionCreateFunc.h>
#include <LinearMath/btVector3.h>

class btCollisionDispatcher;
class btPersistentManifold;

class RoundedBoxContactAlgorithm final : public btActivatingCollisionAlgorithm {
public:
    struct CreateFunc final : btCollisionAlgorithmCreateFunc {
        btCollisionAlgorithm* CreateCollisionAlgorithm(btCollisionAlgorithmConstructionInfo& info,
                                                       const btCollisionObjectWrapper* body0,
                                                       const btCollisionObjectWrapper* body1) override;
    };

    // The builder, registered for the shape pairs above with a dispatcher that must not outlive it.
    struct Registration {
        CreateFunc create;
        void Install(btCollisionDispatcher& dispatcher);
    };

    RoundedBoxContactAlgorithm(const btCollisionAlgorithmConstructionInfo& info, const btCollisionObjectWrapper* body0,
                               const btCollisionObjectWrapper* body1);
    ~RoundedBoxContactAlgorithm() override;

    void processCollision(const btCollisionObjectWrapper* body0, const btCollisionObjectWrapper* body1,
                          const btDispatcherInfo& dispatchInfo, btManifoldResult* resultOut) override;
    btScalar calculateTimeOfImpact(btCollisionObject*, btCollisionObject*, const btDispatcherInfo&,
                                   btManifoldResult*) override {
        return 1; // no continuous collision: the fixed step is short for the street's speeds
    }
    void getAllContactManifolds(btManifoldArray& manifolds) override;

private:
    btPersistentManifold* manifold = nullptr;
    btVector3 guess{0, 0, 0}; // from the second shape toward the first, as last found
};

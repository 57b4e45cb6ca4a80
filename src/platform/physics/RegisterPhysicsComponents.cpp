/*
 * Ties five physics component types to the names the shared ComponentRegistry knows them by; these
 * registrations happen only when RegisterPhysicsComponents is called, not on program load.
 */
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterPhysicsComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<Rigidbody>("Rigidbody");
    r.Register<BoxCollider>("BoxCollider");
    r.Register<SphereCollider>("SphereCollider");
    r.Register<CapsuleCollider>("CapsuleCollider");
    r.Register<MeshCollider>("MeshCollider");
}

/*
 * Ties the name "ParticleSystem" to its class in the one shared component registry.
 */
#include "platform/particles/ParticleComponents.h"

#include "platform/particles/ParticleSystem.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterParticleComponents() {
    ComponentRegistry::Instance().Register<ParticleSystem>("ParticleSystem");
}

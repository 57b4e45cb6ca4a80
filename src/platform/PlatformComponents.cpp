/*
 * Makes the engine's components and asset kinds known by running each module's registration in
 * turn, which has to happen before content that uses them is loaded.
 */
#include "platform/PlatformComponents.h"

#include "platform/anim/AnimComponents.h"
#include "platform/audio/AudioSystem.h"
#include "platform/camera/CameraComponents.h"
#include "platform/kit/KitComponents.h"
#include "platform/particles/ParticleComponents.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderComponents.h"
#include "platform/resources/Template.h"
#include "platform/text/TextComponents.h"
#include "platform/ui/UiToolkitComponents.h"

void RegisterPlatformComponents() {
    // Templates are registered directly; the other kinds and components come through their
    // module's function.
    Template::RegisterKind();
    RegisterUiToolkitComponents();
    RegisterRenderComponents();
    RegisterAnimComponents();
    RegisterKitComponents();
    RegisterCameraComponents();
    RegisterParticleComponents();
    RegisterTextComponents();
    RegisterPlatformAudioComponents();
    RegisterPhysicsComponents();
}

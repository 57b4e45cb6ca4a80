/*
 * Puts the three camera behaviours into the shared component registry, each under the name by
 * which templates refer to it.
 */
#include "platform/camera/CameraComponents.h"

#include "platform/camera/Camera.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/scene/ComponentRegistry.h"

void RegisterCameraComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Camera>("Camera");
    registry.Register<VirtualCamera>("VirtualCamera");
    registry.Register<CameraBrain>("CameraBrain");
}

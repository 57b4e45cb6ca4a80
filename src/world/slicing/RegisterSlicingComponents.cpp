/*
 * Enters the slicing components in the registry singleton, each under a string spelled exactly
 * like its class name.
 */
#include "core/GameComponents.h"
#include "platform/scene/ComponentRegistry.h"
#include "world/slicing/BladeShuttle.h"
#include "world/slicing/Sliceable.h"
#include "world/slicing/Slicer.h"

void RegisterSlicingComponents() {
    auto& r = ComponentRegistry::Instance();
    r.Register<Slicer>("Slicer");
    r.Register<Sliceable>("Sliceable");
    r.Register<BladeShuttle>("BladeShuttle");
}

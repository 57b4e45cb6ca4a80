#pragma once
// The input of one cut, built by the sliceable object's PrepareData: the plane in world space
// and the component manager that gives the pieces the object's components.
#include "platform/slicing/Plane.h"
#include "platform/slicing/SliceComponentManager.h"
#include <memory>

struct SliceData {
    Plane plane;
    // Null: the pieces carry nothing but their mesh, material and a hull of the mesh.
    std::shared_ptr<SliceComponentManager> componentManager;
};

#pragma once
// A method call that a template binds to a UI event: the component type and method by name
// (registered in UiMethodRegistry), on the object `target` of the template, or, without a
// target, on the first such component of the scene (the managers).
//
//   "onClick": { "component": "GameplayManager", "method": "StartGame" }
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/Ref.h"
#include <string>

class GameObject;
class Scene;

struct UiCall {
    Ref<GameObject> target;
    std::string component;
    std::string method;

    bool IsSet() const { return !component.empty(); }
    void Run(Scene& scene) const;
    // Throws InvalidDataError when the method is not registered (templates check on load).
    void Check(const char* event) const;
    void VisitFields(FieldVisitor& v);
};

#pragma once
// A piece of an object: a behaviour, a collider, a renderer. Components belong to one
// GameObject; designers set their fields in templates through VisitFields.
#include "platform/scene/Object.h"
#include <string>

class GameObject;
class Transform;
class Scene;
class FieldVisitor;

class Component : public Object {
public:
    ~Component() override = default;

    GameObject& GetGameObject() const { return *gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    const std::string& Name() const;
    bool CompareTag(const std::string& tag) const;

    // The designers' fields, read from templates (and written by tools).
    virtual void VisitFields(FieldVisitor&) {}
    // Checks the designers' values once they are read; throws InvalidDataError with the fault.
    virtual void Validate() const {}
    // The name the component type was registered under ("" for unregistered types).
    const std::string& TypeName() const { return typeName; }

protected:
    Component() = default;
    // False for a component that belongs to no object (a template's checked copy).
    bool IsAttached() const { return gameObject != nullptr; }

private:
    friend class GameObject;
    friend class Scene;
    friend class ComponentRegistry;
    GameObject* gameObject = nullptr;
    std::string typeName;
};

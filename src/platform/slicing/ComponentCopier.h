#pragma once
// Copies live components: a new component of the same registered type, with the designer
// fields of the original read through its VisitFields, as a template would have set them.
//
//   FieldSnapshot fields(original);
//   Component* copy = ComponentCopier::Copy(original, piece, fields);
//   ...                                  // every component of the new object is there now
//   fields.ApplyReferences(*copy, &originalObject, &piece);
//
// Object references are set in a second step, once the copies they may point at exist. Assets
// are copied by their resource path: one made by code (with no path) is left empty.
#include "platform/scene/GameObject.h"
#include "platform/scene/Ref.h"
#include <cstddef>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class Component;
class GameObject;

// The designer fields of one component, in the order its VisitFields walks them.
class FieldSnapshot {
public:
    explicit FieldSnapshot(Component& source);

    // Writes every plain value and asset into `target` (a component of the same type).
    void ApplyValues(Component& target) const;
    // Writes the object references; a reference to `from` becomes one to `to`.
    void ApplyReferences(Component& target, const GameObject* from, GameObject* to) const;

    struct AssetPath {
        std::string path;
    };
    struct ArraySize {
        size_t size;
    };
    using Value = std::variant<bool, int, float, std::string, glm::vec2, glm::vec3, glm::vec4, glm::quat,
                               Ref<GameObject>, AssetPath, ArraySize>;

private:
    std::vector<Value> values;
};

class ComponentCopier {
public:
    ComponentCopier() = delete;
    // Whether `source` can be copied: its type was registered by name.
    static bool CanCopy(const Component& source);
    // A copy of `source` attached to `target`, with the snapshot's values (not yet its
    // references), enabled as the source is. Null when the type is not registered.
    static Component* Copy(const Component& source, GameObject& target, const FieldSnapshot& fields);

    // Adds a new component of type T, made through the registry under `typeName` when that name
    // is registered (so that it reports its type name like a template's components).
    template <class T> static T& Add(GameObject& target, const std::string& typeName) {
        return static_cast<T&>(target.AddComponent(Make(typeName, [] { return std::unique_ptr<Component>(new T()); })));
    }

private:
    static std::unique_ptr<Component> Make(const std::string& typeName, std::unique_ptr<Component> (*fallback)());
};

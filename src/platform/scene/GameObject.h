#pragma once
// A named object of the scene with a tag, a layer, an active flag, a transform and components.
// Objects are created and destroyed through the Scene, which owns them.
#include "platform/scene/Component.h"
#include "platform/scene/Ref.h"
#include "platform/scene/Transform.h"
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Scene;

class GameObject : public Object {
public:
    GameObject(Scene& scene, std::string name);
    ~GameObject() override;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Scene& GetScene() const { return scene; }
    Transform& GetTransform() { return transform; }
    const Transform& GetTransform() const { return transform; }

    bool IsActiveSelf() const { return activeSelf; }
    // Cached until any object anywhere is switched or reparented.
    bool IsActiveInHierarchy() const;
    void SetActive(bool value);
    // Called when the hierarchy changes shape (Transform does, on reparenting).
    static void ForgetActiveStates() { ++activeGeneration; }
    bool CompareTag(const std::string& t) const { return tag == t; }
    // Destroyed objects count as absent everywhere, even before their memory goes.
    bool IsDestroyed() const { return !IsAlive(); }

    // Adds a component; a behaviour on an active object wakes up at once.
    template <class T> T& AddComponent() {
        auto owned = std::make_unique<T>();
        T& ref = *owned;
        Attach(std::move(owned));
        return ref;
    }
    Component& AddComponent(std::unique_ptr<Component> component) { return Attach(std::move(component)); }

    template <class T> T* GetComponent() const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) return t;
        return nullptr;
    }
    template <class T> void GetComponents(std::vector<T*>& out) const {
        for (const auto& c : components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && t->IsAlive()) out.push_back(t);
    }
    // Depth-first from this object; inactive objects only when asked.
    template <class T> T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (Transform* child : transform.Children())
            if (T* t = child->GetGameObject().GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !IsActiveInHierarchy()) return;
        GetComponents<T>(out);
        for (Transform* child : transform.Children())
            child->GetGameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    template <class T> T* GetComponentInParent() const {
        for (const Transform* t = &transform; t; t = t->GetParent())
            if (T* c = t->GetGameObject().GetComponent<T>()) return c;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Scene;
    Component& Attach(std::unique_ptr<Component> component);
    void RemoveDestroyedComponents();

    Scene& scene;
    Transform transform;
    bool activeSelf = true;
    mutable bool activeInHierarchy = true;
    mutable uint64_t activeStamp = 0; // equal to activeGeneration while activeInHierarchy holds
    static inline uint64_t activeGeneration = 1;
    std::vector<std::unique_ptr<Component>> components;
};

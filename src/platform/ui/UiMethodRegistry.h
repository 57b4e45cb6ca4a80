#pragma once
// Public methods of the game's components that templates can bind to UI events by name
// (the start control calls GameplayManager's StartGame). Each game module registers the
// methods its templates use, next to its components:
//
//   UiMethodRegistry::Instance().Add<GameplayManager>("GameplayManager", "StartGame", &GameplayManager::StartGame);
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include <functional>
#include <map>
#include <string>
#include <utility>

class UiMethodRegistry {
public:
    // The component a call goes to: on `target` when the template names an object, otherwise
    // the first live one of the scene (in creation order).
    using Finder = std::function<Component*(Scene& scene, GameObject* target)>;
    using Method = std::function<void(Component&)>;

    static UiMethodRegistry& Instance();

    template <class T> void Add(const std::string& component, const std::string& method, void (T::*fn)()) {
        Finder find = [](Scene& scene, GameObject* target) -> Component* {
            return target ? target->GetComponent<T>() : scene.FindObjectOfType<T>();
        };
        Method call = [fn](Component& c) { (static_cast<T&>(c).*fn)(); };
        AddErased(component, method, std::move(find), std::move(call));
    }
    void AddErased(const std::string& component, const std::string& method, Finder find, Method call);
    bool Has(const std::string& component, const std::string& method) const;

    // Runs the method; throws KeyNotFoundError for an unknown method and NullReferenceError
    // when no such component is there to take the call.
    void Call(Scene& scene, GameObject* target, const std::string& component, const std::string& method) const;

private:
    struct Entry {
        Finder find;
        Method call;
    };
    std::map<std::pair<std::string, std::string>, Entry> methods;
};

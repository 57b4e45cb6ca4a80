/*
 * Keeps an object's active state, its components and path lookup among its children. Switching an
 * object outdates every cached active state through one shared generation counter, and the scene
 * is then told to refresh. Attached components are owned here and announced to the scene.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/Behaviour.h"
#include "platform/scene/Scene.h"
#include <algorithm>

void ThrowNullReference(const char* what) {
    throw NullReferenceError(std::string("the object of type ") + what + " has been destroyed or was never set");
}

GameObject::GameObject(Scene& scene, std::string name) : name(std::move(name)), scene(scene), transform(*this) {}

GameObject::~GameObject() = default;

bool GameObject::IsActiveInHierarchy() const {
    // A matching stamp means nothing was switched or reparented since the last answer; otherwise
    // the parents are asked recursively, and each one asked caches its own answer.
    if (activeStamp == activeGeneration) return activeInHierarchy;
    const Transform* parent = transform.GetParent();
    activeInHierarchy = activeSelf && (!parent || parent->GetGameObject().IsActiveInHierarchy());
    activeStamp = activeGeneration;
    return activeInHierarchy;
}

void GameObject::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    // Must come before the scene's refresh, which could otherwise read stale cached answers.
    ForgetActiveStates();
    if (transform.LayoutWatched()) scene.CountLayoutChange();
    scene.RefreshActiveState(*this);
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
    // Set before ComponentAdded, since the component reaches its scene and transform through this
    // pointer.
    component->gameObject = this;
    Component& ref = *component;
    components.push_back(std::move(component));
    scene.ComponentAdded(ref);
    return ref;
}

void GameObject::RemoveDestroyedComponents() {
    components.erase(std::remove_if(components.begin(), components.end(),
                                    [](const std::unique_ptr<Component>& c) { return !c->IsAlive(); }),
                     components.end());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        // The first living child in order wins when names repeat.
        for (Transform* c : at->children)
            if (c->owner.name == part && c->owner.IsAlive()) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
        // "A/B" looks up "A", then "B"; an empty path returns the starting transform itself.
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Transform*>(at);
}

/*
 * Answers through the owning object, so these calls need an attached component: gameObject is null
 * until GameObject::Attach sets it.
 */
#include "platform/scene/Component.h"

#include "platform/scene/GameObject.h"

Transform& Component::GetTransform() const {
    return gameObject->GetTransform();
}
Scene& Component::GetScene() const {
    return gameObject->GetScene();
}
const std::string& Component::Name() const {
    return gameObject->name;
}
bool Component::CompareTag(const std::string& tag) const {
    return gameObject->tag == tag;
}

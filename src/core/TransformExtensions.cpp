/*
 * Walks the child transforms of a scene object recursively and formats numbers by cutting them
 * toward zero. The single searches share one walk that stops at the first match and returns null
 * without one. The collecting search visits the whole tree and gives an empty list when nothing
 * matches.
 */
#include "core/TransformExtensions.h"

#include "platform/core/NumberFormat.h"
#include "platform/scene/GameObject.h"
#include <cmath>

namespace {
template <class Match> GameObject* FindFirst(const GameObject& parent, const Match& match) {
    for (Transform* child : parent.GetTransform().Children()) {
        GameObject& c = child->GetGameObject();
        // Skipping here also leaves out everything below the destroyed object.
        if (c.IsDestroyed()) continue;
        if (match(c)) return &c;
        if (child->ChildCount() > 0)
            if (GameObject* found = FindFirst(c, match)) return found;
    }
    return nullptr;
}

void CollectWithTag(const GameObject& parent, const std::string& tag, std::vector<GameObject*>& out) {
    for (Transform* child : parent.GetTransform().Children()) {
        GameObject& c = child->GetGameObject();
        if (c.IsDestroyed()) continue;
        if (c.tag == tag) out.push_back(&c);
        // Runs whether or not the child matched, so tagged objects inside a tagged object are
        // found too, after it.
        CollectWithTag(c, tag, out);
    }
}
} // namespace

GameObject* TransformExtensions::FindObjectWithName(const GameObject& parent, const std::string& name) {
    return FindFirst(parent, [&](const GameObject& o) { return o.name == name; });
}

GameObject* TransformExtensions::FindObjectWithTag(const GameObject& parent, const std::string& tag) {
    return FindFirst(parent, [&](const GameObject& o) { return o.tag == tag; });
}

std::vector<GameObject*> TransformExtensions::FindObjectsWithTag(const GameObject& parent, const std::string& tag) {
    std::vector<GameObject*> found;
    CollectWithTag(parent, tag, found);
    return found;
}

bool TransformExtensions::IsInt(float value) {
    return !(value - std::trunc(value) > 0);
}

std::string TransformExtensions::FormattedText(float value, int decimalCount) {
    const float n = std::trunc(value);
    // 1.5 leaves 0.5 and keeps its decimals; 2.0 leaves 0 and is written as a whole number.
    if (value - n > 0) return NumberFormat::Grouped(value, decimalCount);
    return NumberFormat::Plain(static_cast<long long>(n));
}

#pragma once
// What the sources of the UI manager share: a graphic's fade, a child's component found by
// name, and the keys of the manager's timed calls.
#include "platform/scene/GameObject.h"
#include "platform/tween/Tweens.h"
#include "platform/ui/Graphic.h"
#include "ui/GUIManager.h"
#include <string>

namespace gui {
constexpr const char* FLOATING_TEXT_COMPLETE = "FloatingTextComplete";
constexpr const char* KILL_POP_TEXT = "KillPopText";

// Fades a graphic's alpha; the tween ends with the graphic.
inline Tween Fade(Graphic& g, float alpha, float duration) {
    Graphic* graphic = &g;
    return Tweens::Fade([graphic] { return graphic->GetColor(); }, [graphic](glm::vec4 c) { graphic->SetColor(c); },
                        alpha, duration)
        .SetTarget(g);
}

} // namespace gui

template <class T> T& GUIManager::ChildComponent(GameObject& parent, const std::string& name) const {
    GameObject& child = Child(parent, name);
    T* c = child.GetComponent<T>();
    if (!c) throw NullReferenceError("\"" + name + "\" lacks the component the UI needs");
    return *c;
}

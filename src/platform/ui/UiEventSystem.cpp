/*
 * Routes the pointer and typed text to the controls. DeliverInput drives a frame: it lays the
 * canvases out so that hits are tested against current rectangles, then passes on typed text, then
 * the pointer. PointerDown remembers the control it hits in `pressed`; moves and the release go to
 * that control even when the pointer has left it. `focused` is separate and names the control that
 * typed text is meant for. Both are Refs looked up again on use, since a control can be gone by
 * the next event.
 */
#include "platform/ui/UiEventSystem.h"

#include "platform/input/InputSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/SdlTextInput.h"
#include "platform/ui/Selectable.h"
#include <vector>

namespace {
// The newest system. Each keeps the one before it and puts it back when destroyed, so they should
// go in reverse order of creation.
UiEventSystem* active = nullptr;

// Walks the drawing order backwards, so the first graphic found is the top-most one.
Graphic* HitBelow(Transform& node, const glm::vec2& screen) {
    GameObject& object = node.GetGameObject();
    if (!object.IsAlive() || !object.IsActiveSelf()) return nullptr;
    Graphic* graphic = nullptr;
    for (const auto& c : object.Components()) {
        if (!c->IsAlive()) continue;
        // Looked for among the components before any child is tried, so such a group lets the
        // pointer through its whole subtree, its own graphic included.
        if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && !g->blocksRaycasts) return nullptr;
        if (!graphic) graphic = dynamic_cast<Graphic*>(c.get());
    }
    const auto& children = node.Children();
    // Children draw over their parent and later siblings over earlier ones, so the node's own
    // graphic comes last.
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Graphic* hit = HitBelow(**it, screen)) return hit;
    if (graphic && graphic->IsEnabled() && graphic->raycastTarget && graphic->Raycast(screen)) return graphic;
    return nullptr;
}
} // namespace

UiEventSystem::UiEventSystem() : previousActive(active) {
    active = this;
    textInput = std::make_unique<SdlTextInput>();
}

UiEventSystem::~UiEventSystem() {
    LeaveScenes(); // while the overlay is still here to leave them
    if (active == this) active = previousActive;
}

UiEventSystem* UiEventSystem::Active() {
    return active;
}

Scene& UiEventSystem::CurrentScene() const {
    return Scene::Active();
}

Graphic* UiEventSystem::RaycastTop(Scene& scene, const glm::vec2& screen) const {
    Canvas::InDrawingOrder(scene, hitCanvases);
    for (auto it = hitCanvases.rbegin(); it != hitCanvases.rend(); ++it) {
        Canvas* canvas = *it;
        if (!canvas->IsActiveAndEnabled()) continue;
        if (Graphic* hit = HitBelow(canvas->GetTransform(), screen)) return hit;
    }
    return nullptr;
}

Selectable* UiEventSystem::HandlerAt(Scene& scene, const glm::vec2& screen) const {
    Graphic* hit = RaycastTop(scene, screen);
    if (!hit) return nullptr;
    // The hit graphic may be a mere part of a control, so the search climbs from it. A disabled
    // control is passed over in favour of one further up.
    for (Transform* t = &hit->GetTransform(); t; t = t->GetParent()) {
        GameObject& o = t->GetGameObject();
        if (Selectable* s = o.GetComponent<Selectable>(); s && s->IsActiveAndEnabled()) return s;
        // The canvas's own object is still checked, but a press never reaches a control outside
        // the canvas.
        if (o.GetComponent<Canvas>()) break;
    }
    return nullptr;
}

void UiEventSystem::PointerDown(const glm::vec2& screen) {
    Scene& scene = CurrentScene();
    lastPosition = screen;
    Selectable* target = HandlerAt(scene, screen);
    // A press anywhere but on the focused control ends its edit.
    if (Selectable* f = focused.TryGet(); f && f != target) SetFocus(nullptr);
    pressed = Ref<Selectable>();
    // A control that is not interactable ends the press here, and nothing below it is tried.
    if (!target || !target->IsInteractable()) return;
    pressed = Ref<Selectable>(target);
    scene.EnsureStarted(*target); // a control fed by hand may not have started yet
    scene.RunGuarded(target, "OnPointerDown", [&] { target->OnPointerDown(screen); });
}

void UiEventSystem::PointerMove(const glm::vec2& screen) {
    // PointerDown stores its position too, so holding still after a press causes no drag.
    if (screen == lastPosition) return;
    lastPosition = screen;
    Selectable* target = pressed.TryGet();
    if (!target) return;
    CurrentScene().RunGuarded(target, "OnDrag", [&] { target->OnDrag(screen); });
}

void UiEventSystem::PointerUp(const glm::vec2& screen) {
    Scene& scene = CurrentScene();
    // A last drag to the release point, so a slider ends where the pointer let go.
    PointerMove(screen);
    Selectable* target = pressed.TryGet();
    pressed = Ref<Selectable>();
    if (!target) return;
    scene.RunGuarded(target, "OnPointerUp", [&] { target->OnPointerUp(screen); });
    // A click needs the release over the same control, still interactable.
    if (target->IsAlive() && HandlerAt(scene, screen) == target && target->IsInteractable())
        scene.RunGuarded(target, "OnPointerClick", [&] { target->OnPointerClick(screen); });
}

void UiEventSystem::SetFocus(Selectable* control) {
    Selectable* previous = focused.TryGet();
    if (previous == control) return;
    // Stored before OnDeselect runs, so code called from there already sees the new focus and
    // cannot deselect the old control twice.
    focused = Ref<Selectable>(control);
    if (previous) CurrentScene().RunGuarded(previous, "OnDeselect", [&] { previous->OnDeselect(); });
    // Decided after OnDeselect, which may itself have moved the focus. Going from one input field
    // to another keeps text input open.
    if (textInput) textInput->SetActive(WantsTextInput());
}

bool UiEventSystem::WantsTextInput() const {
    return dynamic_cast<InputField*>(focused.TryGet()) != nullptr;
}

void UiEventSystem::TextInput(std::string_view utf8) {
    // Text that arrives with no input field in focus is dropped.
    if (auto* field = dynamic_cast<InputField*>(focused.TryGet()))
        CurrentScene().RunGuarded(field, "TextInput", [&] { field->AppendText(std::string(utf8)); });
}

void UiEventSystem::Backspace() {
    if (auto* field = dynamic_cast<InputField*>(focused.TryGet()))
        CurrentScene().RunGuarded(field, "Backspace", [&] { field->Backspace(); });
}

void UiEventSystem::Submit() {
    if (auto* field = dynamic_cast<InputField*>(focused.TryGet()))
        CurrentScene().RunGuarded(field, "Submit", [&] { field->DeactivateInputField(); });
}

void UiEventSystem::DeliverInput(Scene& scene) {
    overlay.LayoutAll(scene);
    // Before the pointer, so that typed text still reaches the field that a press in this frame
    // may take the focus from.
    if (textInput) textInput->Deliver(*this);
    // Without the input system the pointer comes from direct calls to the methods above; typed
    // text is delivered either way.
    const InputSystem* input = readInputSystem ? InputSystem::Active() : nullptr;
    if (!input) return;
    const PointerState& p = input->State();
    // A quick tap can set `down` and `up` in one frame, and this order still gives it a press, a
    // release and a click.
    if (p.down) PointerDown(p.position);
    if (p.held || p.up) PointerMove(p.position);
    if (p.up) PointerUp(p.position);
}

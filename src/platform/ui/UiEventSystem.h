#pragma once
// Takes the pointer for the UI. Every frame, once the frame's pending Starts have run (so no
// handler meets a behaviour that has not started), it lays the canvases out, then reads the
// pointer of the running InputSystem (or what was fed by hand through PointerDown,
// PointerMove and PointerUp):
//   - the pointer hits the top-most graphic under it that takes the pointer (`raycastTarget`,
//     on an active object, under no canvas group that lets the pointer through); whatever lies
//     below it gets nothing, so a tap on a panel never reaches the control behind it;
//   - the control that handles the hit is the nearest Selectable from that graphic up;
//   - a press on an interactable control presses it; a release over the same control clicks it.
// The raw pointer stays untouched for the game: steering samples Input as before.
// Keyboard text goes to the focused input field.
#include "platform/scene/Ref.h"
#include "platform/scene/SceneSystem.h"
#include "platform/ui/CanvasOverlay.h"
#include <glm/glm.hpp>
#include <string_view>
#include <vector>

class Canvas;
class Graphic;
class Selectable;
class SdlTextInput;

class UiEventSystem : public SceneSystem {
public:
    UiEventSystem();
    ~UiEventSystem() override;
    UiEventSystem(const UiEventSystem&) = delete;
    UiEventSystem& operator=(const UiEventSystem&) = delete;

    // The newest event system created (the one input fields report to).
    static UiEventSystem* Active();

    // The pointer, in screen pixels (what DeliverInput feeds from the input system).
    void PointerDown(const glm::vec2& screen);
    void PointerMove(const glm::vec2& screen);
    void PointerUp(const glm::vec2& screen);
    // Whether the pointer is taken from the running InputSystem every frame (the default).
    bool readInputSystem = true;

    // Keyboard text for the focused input field.
    void TextInput(std::string_view utf8);
    void Backspace();
    void Submit();
    // True while an input field has the focus (a window opens the on-screen keyboard).
    bool WantsTextInput() const;

    // The top-most graphic at a screen point that takes the pointer, or nullptr.
    Graphic* RaycastTop(Scene& scene, const glm::vec2& screen) const;
    // The control that a press at the point would go to (interactable or not), or nullptr.
    Selectable* HandlerAt(Scene& scene, const glm::vec2& screen) const;
    bool IsPointerOverUi(Scene& scene, const glm::vec2& screen) const { return RaycastTop(scene, screen) != nullptr; }
    // The control being pressed now, or nullptr.
    Selectable* Pressed() const { return pressed.TryGet(); }

    Selectable* Focused() const { return focused.TryGet(); }
    // Moves the keyboard focus; the control that had it is told (an input field ends its edit).
    void SetFocus(Selectable* control);

    CanvasOverlay& Overlay() { return overlay; }

    // Lays the canvases out (the drawing lays them out again), then takes the frame's pointer.
    void DeliverInput(Scene& scene) override;
    // The canvases are drawn over the scenes the system serves.
    void Joined(Scene& scene) override { overlay.ShowIn(scene); }
    void Left(Scene& scene) override { overlay.HideFrom(scene); }

private:
    Scene& CurrentScene() const;

    mutable std::vector<Canvas*> hitCanvases; // kept between taps
    Ref<Selectable> pressed;
    Ref<Selectable> focused;
    glm::vec2 lastPosition{0.0f};
    CanvasOverlay overlay;
    std::unique_ptr<SdlTextInput> textInput;
    UiEventSystem* previousActive = nullptr;
};

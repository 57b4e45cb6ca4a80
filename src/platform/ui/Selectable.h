#pragma once
// The base of the controls that take the pointer (buttons, sliders, input fields). A control
// shows that it is pressed by tinting its target graphic and drawing itself slightly smaller
// (only drawn so: its transform keeps the game's own scale tweens), and greys out while it is
// not interactable. A control that is not interactable still hides what lies below it.
#include "platform/scene/Behaviour.h"
#include "platform/scene/Ref.h"
#include <glm/glm.hpp>

class Graphic;

class Selectable : public Behaviour {
public:
    enum class Transition { None, ColorTint, Scale, ColorTintAndScale };

    // Designer data.
    bool interactable = true;
    Ref<Graphic> targetGraphic; // the graphic on the same object when not set
    Transition transition = Transition::ColorTintAndScale;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.82f, 0.82f, 0.82f, 1.0f};
    glm::vec4 disabledColor{0.72f, 0.72f, 0.72f, 0.75f};
    float pressedScale = 0.94f;
    float fadeDuration = 0.08f; // seconds the feedback takes to come and go

    void SetInteractable(bool value) { interactable = value; }
    // Its own flag, and no canvas group above it that forbids interaction.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed; }
    // The scale the canvas draws the control and its children with, about its pivot.
    float VisualScale() const;

    // What the UI event system tells the control.
    virtual void OnPointerDown(const glm::vec2& screen);
    virtual void OnPointerUp(const glm::vec2& screen);
    virtual void OnPointerClick(const glm::vec2& /*screen*/) {}
    virtual void OnDrag(const glm::vec2& /*screen*/) {}
    // Another control took the focus (an input field ends its edit).
    virtual void OnDeselect() {}

    void VisitFields(FieldVisitor& v) override;

protected:
    void Awake() override;
    void LateUpdate() override;
    void OnDisable() override;
    // The tint of the feedback right now, written to the target graphic.
    void ApplyFeedback(bool interactableNow);

private:
    bool pressed = false;
    float pressAmount = 0; // eases toward 1 while pressed
};

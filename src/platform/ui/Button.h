#pragma once
// A control that runs its click event when the pointer goes down on it and comes up over it
// again while it is interactable. The template binds a call ("onClick": {...}); code adds
// listeners: button.onClick.AddListener([this] { CloseShop(); }).
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"

class Button : public Selectable {
public:
    UiEvent<> onClick{this, "onClick"};

    // Clicks the button as the pointer would (nothing when it is not interactable).
    void Press();

    void OnPointerClick(const glm::vec2& screen) override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;
};

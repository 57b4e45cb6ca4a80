#pragma once
// A line of text the player types (the player's name). A tap gives it the keyboard focus;
// typed characters go in up to `characterLimit` characters (0: no limit), Backspace removes the
// last one, Enter or a tap elsewhere ends the edit and runs onEndEdit with the text. The label
// `textComponent` shows the text (with a caret while focused); `placeholder` shows while the
// text is empty. Keyboard text comes through the UI event system (SDL text input in a window).
#include "platform/scene/Ref.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiEvent.h"
#include <string>

class Graphic;
class Text;

class InputField : public Selectable {
public:
    // Designer data.
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;

    UiEvent<const std::string&> onValueChanged{this, "onValueChanged"};
    UiEvent<const std::string&> onEndEdit{this, "onEndEdit"};

    const std::string& GetText() const { return text; }
    // Cut to the character limit; runs onValueChanged when the text changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);

    bool IsFocused() const { return focused; }
    // Takes the keyboard focus (from the UI event system, which tells the control that had it).
    void ActivateInputField();
    // Ends the edit: onEndEdit with the text, focus gone.
    void DeactivateInputField();

    // Keyboard input while focused.
    void AppendText(const std::string& utf8);
    void Backspace();

    static constexpr const char* CARET = "|";

    void OnPointerClick(const glm::vec2& screen) override;
    void OnDeselect() override;
    void VisitFields(FieldVisitor& v) override;
    void Validate() const override;

protected:
    void Awake() override;
    void OnDisable() override;

private:
    void Assign(const std::string& value, bool notify);
    void UpdateLabel();

    std::string text;
    bool focused = false;
};

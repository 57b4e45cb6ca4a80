/*
 * Holds an edited line of UTF-8 text and the focus flag that decides whether keyboard input
 * reaches it. Typing, Backspace and the two setters go through Assign, which cuts to the limit,
 * refreshes the label and then notifies. Gaining or losing focus is coordinated with the active
 * UiEventSystem, and ending the edit runs onEndEdit.
 */
#include "platform/ui/InputField.h"

#include "platform/core/GameError.h"
#include "platform/scene/FieldVisitor.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiEventSystem.h"

namespace {
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The first `limit` characters (UTF-8 code points) of `s`; all of it for a limit of 0.
std::string Limited(const std::string& s, int limit) {
    if (limit <= 0) return s;
    int count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        // Counting only lead bytes makes the cut fall before the next character, never inside one:
        // "éa" with a limit of 1 keeps both bytes of é.
        if (IsContinuation(static_cast<unsigned char>(s[i]))) continue;
        if (count == limit) return s.substr(0, i);
        ++count;
    }
    return s;
}
} // namespace

void InputField::Assign(const std::string& value, bool notify) {
    const std::string next = Limited(value, characterLimit);
    // Compared after the cut, so typing into a full field raises no event.
    const bool changed = next != text;
    text = next;
    UpdateLabel();
    if (changed && notify) onValueChanged.Invoke(text);
}

void InputField::SetText(const std::string& value) {
    Assign(value, true);
}
void InputField::SetTextWithoutNotify(const std::string& value) {
    Assign(value, false);
}

void InputField::UpdateLabel() {
    if (Text* label = textComponent.TryGet()) label->text = focused ? text + CARET : text;
    if (Graphic* hint = placeholder.TryGet()) hint->GetGameObject().SetActive(text.empty() && !focused);
}

void InputField::ActivateInputField() {
    if (focused || !IsInteractable()) return;
    if (UiEventSystem* events = UiEventSystem::Active()) events->SetFocus(this);
    focused = true;
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    if (!focused) return;
    // Cleared before SetFocus, so an OnDeselect coming back from it returns at the check above and
    // onEndEdit runs once.
    focused = false;
    if (UiEventSystem* events = UiEventSystem::Active(); events && events->Focused() == this) events->SetFocus(nullptr);
    UpdateLabel();
    onEndEdit.Invoke(text);
}

void InputField::AppendText(const std::string& utf8) {
    if (!focused) return;
    std::string typed;
    // Bytes from 0x80 up pass, which keeps multi-byte characters whole.
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) typed += c; // no control characters
    if (!typed.empty()) SetText(text + typed);
}

void InputField::Backspace() {
    if (!focused || text.empty()) return;
    size_t end = text.size() - 1;
    // Steps back to the lead byte, so a two-byte é goes as one.
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end])))
        --end;
    SetText(text.substr(0, end));
}

void InputField::OnPointerClick(const glm::vec2&) {
    ActivateInputField();
}
void InputField::OnDeselect() {
    DeactivateInputField();
}

void InputField::Awake() {
    Selectable::Awake();
    // Trims the initial text to the limit without raising an event.
    text = Limited(text, characterLimit);
    UpdateLabel();
}

void InputField::OnDisable() {
    Selectable::OnDisable();
    // A field disabled in mid-edit still ends it, with onEndEdit.
    DeactivateInputField();
}

void InputField::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("text", text);
    v("textComponent", textComponent);
    v("placeholder", placeholder);
    v("characterLimit", characterLimit);
    v("onEndEdit", onEndEdit.call);
}

void InputField::Validate() const {
    if (characterLimit < 0) throw InvalidDataError("characterLimit cannot be negative");
    onEndEdit.call.Check("onEndEdit");
}

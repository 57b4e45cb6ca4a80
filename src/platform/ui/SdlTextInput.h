#pragma once
// Keyboard text for the UI in a window: watches SDL's text-input and key events (without taking
// them from the window's own event loop) and hands them to the UI event system at the start of
// the next frame. Does nothing while SDL's video is not running (headless runs and tests).
#include <memory>
#include <string>
#include <vector>

class UiEventSystem;

class SdlTextInput {
public:
    SdlTextInput();
    ~SdlTextInput();
    SdlTextInput(const SdlTextInput&) = delete;
    SdlTextInput& operator=(const SdlTextInput&) = delete;

    // Opens or closes text input (the on-screen keyboard on a phone).
    void SetActive(bool on);
    // Passes what was typed since the last call to `events`.
    void Deliver(UiEventSystem& events);

    enum class Kind { Text, Backspace, Submit };
    struct Item {
        Kind kind;
        std::string text;
    };
    // Called by the SDL event watch.
    void Record(Kind kind, std::string text);

private:
    void Install();

    std::vector<Item> pending;
    std::vector<Item> delivering; // swapped with `pending`, so delivering allocates nothing
    bool installed = false;
};

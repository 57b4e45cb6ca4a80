/*
 * Queues typed text, backspaces and submits as SDL reports them, until Deliver passes them on in
 * the order they came. The watch is installed late, from SetActive or Deliver, so the object can
 * be built before SDL's video is up. The destructor takes the watch away again because SDL holds a
 * raw pointer to this object.
 */
#include "platform/ui/SdlTextInput.h"

#include "platform/ui/UiEventSystem.h"
#include <SDL.h>

namespace {
int Watch(void* user, SDL_Event* event) {
    auto* self = static_cast<SdlTextInput*>(user);
    if (event->type == SDL_TEXTINPUT) {
        self->Record(SdlTextInput::Kind::Text, event->text.text);
    } else if (event->type == SDL_KEYDOWN) {
        const SDL_Keycode key = event->key.keysym.sym;
        if (key == SDLK_BACKSPACE) self->Record(SdlTextInput::Kind::Backspace, {});
        if (key == SDLK_RETURN || key == SDLK_KP_ENTER || key == SDLK_ESCAPE)
            self->Record(SdlTextInput::Kind::Submit, {});
    }
    // SDL ignores what a watch returns, so the event still goes on to the queue.
    return 1;
}
} // namespace

SdlTextInput::SdlTextInput() = default;

SdlTextInput::~SdlTextInput() {
    if (installed) SDL_DelEventWatch(Watch, this);
}

void SdlTextInput::Install() {
    if (installed || SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    SDL_AddEventWatch(Watch, this);
    installed = true;
}

void SdlTextInput::SetActive(bool on) {
    Install();
    if (!installed) return;
    if (on)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

void SdlTextInput::Record(Kind kind, std::string text) {
    pending.push_back({kind, std::move(text)});
}

void SdlTextInput::Deliver(UiEventSystem& events) {
    Install();
    if (pending.empty()) return;
    // After the swap, an item recorded by a handler lands in `pending` for the next call.
    delivering.swap(pending);
    for (const Item& item : delivering) {
        switch (item.kind) {
        case Kind::Text: events.TextInput(item.text); break;
        case Kind::Backspace: events.Backspace(); break;
        case Kind::Submit: events.Submit(); break;
        }
    }
    delivering.clear();
}

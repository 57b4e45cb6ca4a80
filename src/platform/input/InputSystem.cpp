#include "platform/input/InputSystem.h"

#include "platform/scene/Scene.h"

namespace {
InputSystem* active = nullptr;
}

InputSystem::InputSystem() : previousActive(active) {
    active = this;
}

InputSystem::~InputSystem() {
    if (active == this) active = previousActive;
}

InputSystem* InputSystem::Active() {
    return active;
}

void InputSystem::BeginFrame(Scene& scene) {
    Sample(scene.Clock().frameCount);
}

void InputSystem::Sample(int64_t frame) {
    state.down = false;
    state.up = false;
    queue.TakeDue(frame, due);
    for (const PointerEvent& e : due) {
        state.position = e.position;
        switch (e.type) {
        case PointerEventType::Down:
            // A second down without an up in between is the same press.
            if (!state.held) state.down = true;
            state.held = true;
            break;
        case PointerEventType::Up:
            if (state.held) state.up = true;
            state.held = false;
            break;
        case PointerEventType::Move: break;
        }
    }
}

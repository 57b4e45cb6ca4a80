/*
 * Answers each pointer query from the input system that is active at the moment of the call, so a
 * change of scene takes effect at once.
 */
#include "platform/input/Input.h"

#include "platform/core/GameError.h"
#include "platform/input/InputSystem.h"

namespace {
const PointerState& Current() {
    // Stands in when no system is active: nothing pressed, position (0, 0). Being static, it can
    // be returned by reference.
    static const PointerState none;
    InputSystem* system = InputSystem::Active();
    return system ? system->State() : none;
}
} // namespace

bool Input::GetPointerDown() {
    return Current().down;
}
bool Input::GetPointerUp() {
    return Current().up;
}
bool Input::GetPointer() {
    return Current().held;
}
glm::vec2 Input::PointerPosition() {
    return Current().position;
}

InputQueue& Input::Queue() {
    InputSystem* system = InputSystem::Active();
    if (!system) throw InvalidOperationError("no input system runs: there is no pointer queue");
    return system->Queue();
}

void Input::Push(int64_t frame, PointerEventType type, float x, float y) {
    Queue().Push(frame, type, x, y);
}

#include "platform/input/InputSystem.h"

#include "platform/scene/Scene.h"
#include <algorithm>

namespace {
// Live input systems, oldest first; they may go in any order.
std::vector<InputSystem*>& Live() {
    static std::vector<InputSystem*> systems;
    return systems;
}
} // namespace

InputSystem::InputSystem() {
    Live().push_back(this);
}

InputSystem::~InputSystem() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

InputSystem* InputSystem::Active() {
    return Live().empty() ? nullptr : Live().back();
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

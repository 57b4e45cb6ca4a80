/*
 * Folds queued pointer events into one state per frame. Joining a scene puts the system on that
 * scene's live list, where Active finds it, and BeginFrame then drains the queue up to the scene's
 * frame count.
 */
#include "platform/input/InputSystem.h"

#include "platform/scene/Scene.h"
#include <algorithm>

InputSystem::~InputSystem() {
    LeaveScenes();
}

InputSystem* InputSystem::Active() {
    if (!Scene::HasActive()) return nullptr;
    const std::vector<InputSystem*>& live = Scene::Active().Live<InputSystem>().Items();
    return live.empty() ? nullptr : live.back();
}

void InputSystem::Joined(Scene& scene) {
    scene.Live<InputSystem>().Add(this);
}

void InputSystem::Left(Scene& scene) {
    scene.Live<InputSystem>().Remove(this);
}

void InputSystem::BeginFrame(Scene& scene) {
    Sample(scene.Clock().frameCount);
}

void InputSystem::Sample(int64_t frame) {
    // Down and up last for one sample; held and position carry over.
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
            // An up without a press reports nothing. A down and an up in one frame set both flags.
            if (state.held) state.up = true;
            state.held = false;
            break;
        case PointerEventType::Move: break;
        }
    }
}

#pragma once
// Samples the pointer at the start of every frame from the input queue: this frame's events
// (window, script, autopilot) in order, into the state that Input reports. The newest input
// system still alive is the one Input reads.
#include "platform/input/InputQueue.h"
#include "platform/scene/SceneSystem.h"
#include <vector>

struct PointerState {
    bool down = false; // went down this frame
    bool up = false;   // went up this frame
    bool held = false;
    glm::vec2 position{0.0f};
};

class InputSystem : public SceneSystem {
public:
    InputSystem();
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Active();

    InputQueue& Queue() { return queue; }
    const PointerState& State() const { return state; }

    void BeginFrame(Scene& scene) override;
    // Applies the events due by `frame` (BeginFrame does this with the scene's frame).
    void Sample(int64_t frame);

private:
    InputQueue queue;
    PointerState state;
    std::vector<PointerEvent> due; // reused every frame
};

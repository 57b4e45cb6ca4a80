#pragma once
// Samples the pointer at the start of every frame from the input queue: this frame's events
// (window, script, autopilot) in order, into the state that Input reports. Input reads the
// newest input system of the running scene.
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
    InputSystem() = default;
    ~InputSystem() override;
    InputSystem(const InputSystem&) = delete;
    InputSystem& operator=(const InputSystem&) = delete;

    static InputSystem* Active();

    InputQueue& Queue() { return queue; }
    const PointerState& State() const { return state; }

    void BeginFrame(Scene& scene) override;
    void Joined(Scene& scene) override;
    void Left(Scene& scene) override;
    // Applies the events due by `frame` (BeginFrame does this with the scene's frame).
    void Sample(int64_t frame);

private:
    InputQueue queue;
    PointerState state;
    std::vector<PointerEvent> due; // reused every frame
};

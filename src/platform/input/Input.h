#pragma once
// What game code reads of the pointer: the first touch or the left mouse button. Down and up
// are true in the frame the pointer went down or up; held from the down to the up; the
// position in virtual-screen pixels (origin bottom-left, y up). Sampled at the start of each
// frame by the scene's InputSystem; with none, nothing is ever pressed.
#include <cstdint>
#include <glm/glm.hpp>

class InputQueue;
enum class PointerEventType;

class Input {
public:
    static bool GetPointerDown();
    static bool GetPointerUp();
    static bool GetPointer(); // held
    static glm::vec2 PointerPosition();

    // The same, in the mouse's words (button 0 is the primary pointer; other buttons never press).
    static bool GetMouseButtonDown(int button) { return button == 0 && GetPointerDown(); }
    static bool GetMouseButtonUp(int button) { return button == 0 && GetPointerUp(); }
    static bool GetMouseButton(int button) { return button == 0 && GetPointer(); }
    static glm::vec2 MousePosition() { return PointerPosition(); }

    // The queue of the running input system (the autopilot pushes here); throws
    // InvalidOperationError when no input system runs.
    static InputQueue& Queue();
    // Pushes an event for `frame`; see InputQueue::Push.
    static void Push(int64_t frame, PointerEventType type, float x, float y);
};

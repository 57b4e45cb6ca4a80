#pragma once
// Pointer events waiting for their frame. The window, a `--input` script and the autopilot all
// feed this one queue; the input system takes each frame's events at the start of the frame.
// Events keep the order of their frame, then the order they were pushed.
#include <cstdint>
#include <glm/glm.hpp>
#include <string>
#include <string_view>
#include <vector>

enum class PointerEventType { Down, Move, Up };

struct PointerEvent {
    int64_t frame = 0; // the frame (counted from 0) at whose start the event applies
    PointerEventType type = PointerEventType::Move;
    glm::vec2 position{0.0f}; // virtual-screen pixels, origin bottom-left
};

class InputQueue {
public:
    // An event for `frame`; one for a frame already sampled applies at the next sample.
    void Push(int64_t frame, PointerEventType type, float x, float y);
    void Push(const PointerEvent& event);

    // Script lines "FRAME down|move|up X Y" (X and Y within a million pixels), in any order of
    // frames; a UTF-8 byte-order mark, blank lines and lines starting with '#' are skipped. Bad
    // lines are reported as "NAME:LINE: fault" in one InvalidDataError (the first 20 of them,
    // and how many there were), and no event of a bad script is queued. Loading takes
    // O(n log n) for n lines. A folder or an unreadable file is a FileNotFoundError.
    void LoadScript(const std::string& file);
    void ParseScript(std::string_view text, const std::string& name);

    // Moves every event due by `frame` into `out` (cleared first), in order.
    void TakeDue(int64_t frame, std::vector<PointerEvent>& out);
    size_t Pending() const { return events.size() - head; }
    void Clear();

private:
    std::vector<PointerEvent> events; // sorted by frame, stable
    size_t head = 0;                  // events before it were taken
};

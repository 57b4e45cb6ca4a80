// The `--input` script parser: any bytes give events or one error, never a crash, and every
// queued event is finite and comes out in frame order.
#include "FuzzSupport.h"
#include "platform/core/GameError.h"
#include "platform/input/InputQueue.h"
#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputQueue queue;
    queue.Push(5, PointerEventType::Down, 1, 2); // something queued before the script
    try {
        queue.ParseScript(fuzz_support::Text(data, size), "fuzz");
    } catch (const GameError&) {
        if (queue.Pending() != 1) std::abort(); // a bad script queues nothing
        return 0;
    }
    std::vector<PointerEvent> due;
    queue.TakeDue(INT64_MAX, due);
    for (size_t i = 0; i < due.size(); ++i) {
        if (!std::isfinite(due[i].position.x) || !std::isfinite(due[i].position.y)) std::abort();
        if (i > 0 && due[i].frame < due[i - 1].frame) std::abort();
    }
    return 0;
}

/*
 * Registers the platform's component types, then the game's, on the first call only.
 */
#include "FuzzSupport.h"

#include "core/GameComponents.h"
#include "platform/PlatformComponents.h"

namespace fuzz_support {
void SetUpGame() {
    static bool done = false;
    if (done) return;
    RegisterPlatformComponents();
    RegisterGameComponents();
    done = true;
}
} // namespace fuzz_support

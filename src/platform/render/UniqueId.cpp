/*
 * Draws ids from one atomic counter, starting at 1, without a lock.
 */
#include "platform/render/UniqueId.h"

#include <atomic>

uint64_t UniqueId::Next() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

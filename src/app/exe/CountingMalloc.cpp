// Counts the process's heap allocations for `--stats`: the game's program replaces malloc,
// calloc and realloc with glibc's own entry points behind a counter, so allocations inside the
// GL driver and the other libraries are counted too. Those called straight from the GL driver's
// code (once its place in memory is known) are counted apart as well. Only the game's program
// links this file, and only without the sanitizers (they bring their own allocator).
#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

namespace {
std::atomic<long long> heapAllocations{0};
std::atomic<long long> driverAllocations{0};
// The GL driver's code: [driverStart, driverEnd), empty until told.
std::atomic<uintptr_t> driverStart{0}, driverEnd{0};

// The caller's address, where it can be had: a browser's WebAssembly has no code addresses to
// ask for (and no GL driver of ours to tell apart).
#ifdef __EMSCRIPTEN__
#define CALLER nullptr
#else
#define CALLER __builtin_return_address(0)
#endif

inline void Count(const void* caller) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    const uintptr_t at = reinterpret_cast<uintptr_t>(caller);
    if (at >= driverStart.load(std::memory_order_relaxed) && at < driverEnd.load(std::memory_order_relaxed))
        driverAllocations.fetch_add(1, std::memory_order_relaxed);
}
} // namespace

void* malloc(std::size_t size) {
    Count(CALLER);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    Count(CALLER);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    Count(CALLER);
    return __libc_realloc(p, size);
}

long long PickpocketHeapAllocations() {
    return heapAllocations.load(std::memory_order_relaxed);
}

long long PickpocketDriverAllocations() {
    return driverAllocations.load(std::memory_order_relaxed);
}

void PickpocketSetDriverCode(uintptr_t start, uintptr_t end) {
    driverEnd.store(0, std::memory_order_relaxed);
    driverStart.store(start, std::memory_order_relaxed);
    driverEnd.store(end, std::memory_order_relaxed);
}
}

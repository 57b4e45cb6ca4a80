// Counts the process's heap allocations for `--stats`: the game's program replaces malloc,
// calloc and realloc with glibc's own entry points behind a counter, so allocations inside the
// GL driver and the other libraries are counted too. Only the game's program links this file,
// and only without the sanitizers (they bring their own allocator).
#include <atomic>
#include <cstddef>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

namespace {
std::atomic<long long> heapAllocations{0};
}

void* malloc(std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}

void* realloc(void* p, std::size_t size) {
    heapAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}

long long PickpocketHeapAllocations() {
    return heapAllocations.load(std::memory_order_relaxed);
}
}

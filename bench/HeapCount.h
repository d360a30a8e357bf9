#pragma once
// Counts the heap of the benchmark program that includes this header (from one of its files only):
// malloc, calloc, realloc, the aligned forms and free are replaced by forwarders to the C library's
// own allocator that keep the bytes live and their peak. operator new and delete of the C++ library
// call malloc and free, so they are counted too.
#include <malloc.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void* __libc_valloc(size_t);
void* __libc_pvalloc(size_t);
void __libc_free(void*);
}

namespace bench {

// Bytes live on the heap now, and the most since the last store to heapPeak.
inline std::atomic<int64_t> heapLive{0}, heapPeak{0};
// Blocks handed out so far.
inline std::atomic<int64_t> heapBlocks{0};

inline void* counted(void* p) {
    if (!p) return p;
    heapBlocks.fetch_add(1, std::memory_order_relaxed);
    const int64_t now = heapLive.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed) +
                        int64_t(malloc_usable_size(p));
    int64_t peak = heapPeak.load(std::memory_order_relaxed);
    while (now > peak && !heapPeak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return p;
}

inline void uncount(void* p) {
    if (p) heapLive.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
}

} // namespace bench

extern "C" {
void* malloc(size_t n) {
    return bench::counted(__libc_malloc(n));
}
void* calloc(size_t n, size_t size) {
    return bench::counted(__libc_calloc(n, size));
}
void* realloc(void* p, size_t n) {
    bench::uncount(p);
    void* q = __libc_realloc(p, n);
    // A failed realloc leaves the old block as it was.
    return q ? bench::counted(q) : (n ? bench::counted(p) : q);
}
void* memalign(size_t alignment, size_t n) {
    return bench::counted(__libc_memalign(alignment, n));
}
void* aligned_alloc(size_t alignment, size_t n) {
    return bench::counted(__libc_memalign(alignment, n));
}
int posix_memalign(void** out, size_t alignment, size_t n) noexcept {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1))) return 22; // EINVAL
    void* p = bench::counted(__libc_memalign(alignment, n));
    if (!p) return 12; // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t n) {
    return bench::counted(__libc_valloc(n));
}
void* pvalloc(size_t n) {
    return bench::counted(__libc_pvalloc(n));
}
void free(void* p) {
    bench::uncount(p);
    __libc_free(p);
}
}

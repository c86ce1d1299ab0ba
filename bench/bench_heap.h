// Peak heap of one call: the program's malloc family counts the bytes in use while a measurement is open, so a
// benchmark can report the most its code held at once above what was held when it began. Outside a measurement
// the counting costs one test of a flag. Include in one file per program: it defines the allocator's entry points.
#pragma once

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstddef>
#include <cstdint>

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);
}

namespace benchheap {

inline bool g_counting = false;
inline int64_t g_inUse = 0;
inline int64_t g_peak = 0;

inline void* Took(void* p) {
    if (g_counting && p) {
        g_inUse += static_cast<int64_t>(malloc_usable_size(p));
        if (g_inUse > g_peak)
            g_peak = g_inUse;
    }
    return p;
}

inline void Giving(void* p) {
    if (g_counting && p)
        g_inUse -= static_cast<int64_t>(malloc_usable_size(p));
}

// Runs fn once and reports the most heap it held at once, in bytes, as the counter "peak_heap".
template <class Fn>
void ReportPeak(benchmark::State& state, Fn&& fn) {
    g_inUse = 0;
    g_peak = 0;
    g_counting = true;
    fn();
    g_counting = false;
    state.counters["peak_heap"] = benchmark::Counter(static_cast<double>(g_peak));
}

}  // namespace benchheap

extern "C" {
void* malloc(size_t n) { return benchheap::Took(__libc_malloc(n)); }
void* calloc(size_t n, size_t size) { return benchheap::Took(__libc_calloc(n, size)); }
void* realloc(void* p, size_t n) {
    benchheap::Giving(p);
    void* q = __libc_realloc(p, n);
    if (!q && n) {
        benchheap::Took(p);  // the old block stays
        return nullptr;
    }
    return benchheap::Took(q);
}
void free(void* p) {
    benchheap::Giving(p);
    __libc_free(p);
}
void* memalign(size_t align, size_t n) { return benchheap::Took(__libc_memalign(align, n)); }
void* aligned_alloc(size_t align, size_t n) { return benchheap::Took(__libc_memalign(align, n)); }
int posix_memalign(void** out, size_t align, size_t n) {
    void* p = __libc_memalign(align, n);
    if (!p)
        return 12;  // ENOMEM
    *out = benchheap::Took(p);
    return 0;
}
}

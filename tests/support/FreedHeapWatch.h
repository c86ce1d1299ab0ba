// Heap blocks freed while a secret is watched are searched for it: a plain copy that nobody wiped shows up as a
// count. Replaces the program's operator new and delete, so include it in one source file of a test program only.
#pragma once

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace freedheap {

inline std::atomic<const char*> g_watched{nullptr};
inline std::atomic<int> g_freedWithSecret{0};

// secret: a literal of at least 16 characters, so that every std::string copy of it lives on the heap; null stops.
inline void Watch(const char* secret) {
    if (secret)
        g_freedWithSecret = 0;
    g_watched = secret;
}
inline int FreedWithSecret() { return g_freedWithSecret; }

// Searches the block, then frees it; out of line, so that the compiler does not pair free with operator new.
[[gnu::noinline]] inline void Free(void* p) {
    const char* secret = g_watched.load();
    if (p && secret && memmem(p, malloc_usable_size(p), secret, std::strlen(secret)))
        ++g_freedWithSecret;
    std::free(p);
}

}  // namespace freedheap

// Every plain form, so that no block from one allocator reaches the other's free (the aligned forms stay).
void* operator new(size_t size) {
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void operator delete(void* p) noexcept { freedheap::Free(p); }
void operator delete(void* p, size_t) noexcept { freedheap::Free(p); }
void operator delete[](void* p) noexcept { freedheap::Free(p); }
void operator delete[](void* p, size_t) noexcept { freedheap::Free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { freedheap::Free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { freedheap::Free(p); }

// Replaces the global allocator of the program that includes this header
// (once, in one of its files) with one that counts every heap allocation, so
// a test or benchmark can tell how many a piece of work makes.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace counting {
inline std::atomic<unsigned long> allocations{0};
}  // namespace counting

void* operator new(std::size_t size) {
    counting::allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
// The replaced operator new above hands out malloc's memory, so free is its
// match; GCC cannot see that across the replacement.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

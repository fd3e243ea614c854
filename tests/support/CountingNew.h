// A global operator new that counts allocations while a test asks for it, to show that a
// steady row loop allocates nothing (allocations of the client libraries' own C code are
// not seen; those of the mover, the dataset layer and the drivers are). It replaces the
// program's operator new, so exactly one source file of a test executable includes it.
#pragma once

#include <atomic>
#include <cstdlib>
#include <new>

namespace tarlic::test {
// Set while allocations are to be counted; the count only grows.
inline std::atomic<bool> g_counting{false};
inline std::atomic<long> g_allocations{0};
}  // namespace tarlic::test

void* operator new(std::size_t size) {
  if (tarlic::test::g_counting.load(std::memory_order_relaxed))
    tarlic::test::g_allocations.fetch_add(1);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// The compiler pairs the replaced new with the library's delete when it inlines; both are
// malloc and free here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Evaluate allocates nothing on the heap: every record it returns is a
// fixed-size value. The global allocation functions of this executable count
// their calls, and the count must not move while Evaluate runs.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include "evaluation/evaluation.h"
#include "support/parameters.h"

namespace {

std::atomic<long> allocations{0};

void* CountedAllocation(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}

void* CountedAlignedAllocation(std::size_t size, std::align_val_t alignment) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  const auto align = static_cast<std::size_t>(alignment);
  const std::size_t rounded = (size + align - 1) / align * align;
  if (void* p = std::aligned_alloc(align, rounded == 0 ? align : rounded)) return p;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) {
  return CountedAllocation(size);
}
void* operator new[](std::size_t size) {
  return CountedAllocation(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return CountedAlignedAllocation(size, alignment);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
  std::free(p);
}

namespace deruvive {
namespace {

TEST(EvaluateHeap, TheCountingAllocatorCounts) {
  const long before = allocations.load();
  // Called directly: a new expression whose result is unused may be elided.
  void* probe = ::operator new(64);
  EXPECT_EQ(allocations.load(), before + 1);
  ::operator delete(probe);
}

TEST(EvaluateHeap, EvaluateAllocatesNothing) {
  const std::array<RunParameters, 4> sets{{
      support::ExampleParameters(),
      support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.7f,
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}),
      support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.0001f, {0.1f, 0.3f, 0.6f},
                              {0.2f, 0.5f}),  // no inverse
      RunParameters{},                        // invalid
  }};
  ReportTestConstants();  // built once, on first use
  for (std::size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    const long before = allocations.load();
    const Evaluation e = Evaluate(sets[s]);
    const long after = allocations.load();
    EXPECT_EQ(after, before);
    EXPECT_EQ(e.categoryTables.cutoffSetCounter, s < 3 ? 1 : 0);
  }
}

}  // namespace
}  // namespace deruvive

// FitCellCounts allocates nothing on the heap while it fits: the simulation
// fits thousands of studies on several threads. The global allocation
// functions of this executable count their calls, and the count must not move
// during a fit that converges, by scoring or by Newton steps.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <vector>

#include "fit/fit.h"
#include "simulated_ratings.h"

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

namespace deruvive::fit {
namespace {

TEST(FitHeap, TheCountingAllocatorCounts) {
  // A call of the allocation function itself, which no compiler may elide as
  // clang elides the pair of a new-expression and its delete.
  const long before = allocations.load();
  void* probe = ::operator new(64);
  EXPECT_EQ(allocations.load(), before + 1);
  ::operator delete(probe);
}

TEST(FitHeap, AConvergingFitAllocatesNothing) {
  const std::vector<double> fpfs3{0.2, 0.5, 0.8};
  const std::vector<double> fpfs9{0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
  const exact::ModelParameters small =
      exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfs3, fpfs3);
  const exact::ModelParameters large =
      exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfs9, fpfs9);
  struct Row {
    const char* name;
    exact::CellCounts counts;
  };
  const std::array<Row, 2> rows{{
      {"10x10, scoring", testing::SimulateCounts(large, 500, 500, 1)},
      // 20 cases: scoring is slow, and Newton steps finish the fit.
      {"4x4, Newton steps", testing::SimulateCounts(small, 10, 10, 3)},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const long before = allocations.load();
    const FitResult fit = FitCellCounts(row.counts);
    const long after = allocations.load();
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace deruvive::fit

// FitCellCounts allocates nothing on the heap while it fits: the simulation
// fits thousands of studies on several threads. The global allocation
// functions of this executable count their calls
// (support/counting_allocator.h), and the count must not move during a fit
// that converges, by scoring or by Newton steps.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <vector>

#include "fit/fit.h"
#include "simulated_ratings.h"
#include "support/counting_allocator.h"

namespace deruvive::fit {
namespace {

TEST(FitHeap, TheCountingAllocatorCounts) {
  // A call of the allocation function itself, which no compiler may elide as
  // clang elides the pair of a new-expression and its delete.
  const long before = support::AllocationCount();
  void* probe = ::operator new(64);
  EXPECT_EQ(support::AllocationCount(), before + 1);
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
    const long before = support::AllocationCount();
    const FitResult fit = FitCellCounts(row.counts);
    const long after = support::AllocationCount();
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    EXPECT_EQ(after, before);
  }
}

}  // namespace
}  // namespace deruvive::fit

// Evaluate allocates nothing on the heap: every record it returns is a
// fixed-size value. The global allocation functions of this executable count
// their calls (support/counting_allocator.h), and the count must not move
// while Evaluate runs.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>

#include "evaluation/evaluation.h"
#include "support/counting_allocator.h"
#include "support/parameters.h"

namespace deruvive {
namespace {

TEST(EvaluateHeap, TheCountingAllocatorCounts) {
  const long before = support::AllocationCount();
  // Called directly: a new expression whose result is unused may be elided.
  void* probe = ::operator new(64);
  EXPECT_EQ(support::AllocationCount(), before + 1);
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
    const long before = support::AllocationCount();
    const Evaluation e = Evaluate(sets[s]);
    const long after = support::AllocationCount();
    EXPECT_EQ(after, before);
    EXPECT_EQ(e.categoryTables.cutoffSetCounter, s < 3 ? 1 : 0);
  }
}

}  // namespace
}  // namespace deruvive

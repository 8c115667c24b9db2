/*
 * Checks how axis ticks are chosen and labelled. A range is divided by the number of intervals
 * allowed, the quotient is rounded up to a step of 1, 2 or 5 times a power of ten, and the ends
 * move outwards to multiples of that step. The step then also decides how many decimals a label
 * shows.
 */
#include "output/plot/axis_ticks.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace deruvive::plot {
namespace {

TEST(NiceTicks, EncloseTheDataInOneTwoFiveSteps) {
  struct Row {
    double lo, hi;
    int maxIntervals;
    double expectedLo, expectedHi, expectedStep;
  };
  // For 155 to 390, 235/6 = 39.2 rounds up to 50, and the ends move out to 150 and 400, five
  // intervals. For 3 to 7 in two intervals, a step of 2 would run from 2 to 8 in three, so the
  // next step, 5, is taken.
  const std::array<Row, 9> rows{{
      {10.0, 400.0, 6, 0.0, 400.0, 100.0},  // 390/6 = 65 rounds up to 100
      {10.0, 300.0, 6, 0.0, 300.0, 50.0},   // 290/6 = 48.3 rounds up to 50
      {20.0, 115.0, 6, 20.0, 120.0, 20.0},  // 95/6 = 15.8 rounds up to 20
      {155.0, 390.0, 6, 150.0, 400.0, 50.0},
      {0.0, 1.0, 5, 0.0, 1.0, 0.2},
      {3.0, 7.0, 2, 0.0, 10.0, 5.0},  // 2 would need 3 intervals after rounding
      {1234.0, 98765.0, 6, 0.0, 100000.0, 20000.0},
      {0.013, 0.048, 4, 0.01, 0.05, 0.01},
      {-3.0, 4.0, 7, -3.0, 4.0, 1.0},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lo) + " .. " + std::to_string(row.hi));
    const AxisTicks ticks = NiceTicks(row.lo, row.hi, row.maxIntervals);
    EXPECT_DOUBLE_EQ(ticks.lo, row.expectedLo);
    EXPECT_DOUBLE_EQ(ticks.hi, row.expectedHi);
    EXPECT_DOUBLE_EQ(ticks.step, row.expectedStep);
    // Has to stop the test on failure, because front and back below need a tick to read.
    ASSERT_GE(ticks.values.size(), 2u);
    EXPECT_LE(static_cast<int>(ticks.values.size()) - 1, row.maxIntervals);
    EXPECT_DOUBLE_EQ(ticks.values.front(), row.expectedLo);
    EXPECT_DOUBLE_EQ(ticks.values.back(), row.expectedHi);
  }
}

TEST(NiceTicks, WidenASingleValueAndRejectNonsense) {
  struct Row {
    double lo, hi;
    double expectedLo, expectedHi;
  };
  // The expected ends are those of the ticks after widening. For 0.5 the range becomes 0 to 1.5,
  // 1.5/6 = 0.25 rounds up to a step of 0.5, and both ends are already multiples of it.
  const std::array<Row, 4> rows{{
      {100.0, 100.0, 90.0, 110.0},  // +-10 % of a large value
      {0.0, 0.0, 0.0, 1.0},         // never below zero for non-negative data
      {0.5, 0.5, 0.0, 1.5},         // +-1 around a small value, floored at zero
      {5.0, 1.0, 0.0, 1.0},         // reversed: the unit range
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.lo) + " .. " + std::to_string(row.hi));
    const AxisTicks ticks = NiceTicks(row.lo, row.hi, 6);
    EXPECT_DOUBLE_EQ(ticks.lo, row.expectedLo);
    EXPECT_DOUBLE_EQ(ticks.hi, row.expectedHi);
    EXPECT_GT(ticks.values.size(), 1u);
  }
}

TEST(NiceStepAtLeast, RoundsUpToOneTwoOrFive) {
  // A value that is already a nice step stays as it is, as 0.2 does; above 5 the result is 1 of
  // the next decade, so 7 gives 10.
  const std::array<std::array<double, 2>, 8> rows{{
      {0.13, 0.2},
      {0.2, 0.2},
      {0.21, 0.5},
      {1.0, 1.0},
      {3.0, 5.0},
      {7.0, 10.0},
      {48.3, 50.0},
      {65.0, 100.0},
  }};
  for (const auto& [atLeast, expected] : rows) {
    SCOPED_TRACE(atLeast);
    EXPECT_DOUBLE_EQ(NiceStepAtLeast(atLeast), expected);
  }
  // Unlike NiceStepAtLeast, this moves on from a step that is already nice.
  EXPECT_DOUBLE_EQ(NextNiceStep(2.0), 5.0);
  EXPECT_DOUBLE_EQ(NextNiceStep(5.0), 10.0);
  EXPECT_DOUBLE_EQ(NextNiceStep(0.1), 0.2);
}

TEST(TickLabel, ShowsTheDecimalsTheStepNeeds) {
  struct Row {
    double value, step;
    const char* expected;
  };
  // The step and not the value sets the decimals: 1.0 is "1.0" with a step of 0.2, while 150 with
  // a step of 50 shows none.
  const std::array<Row, 8> rows{{
      {0.0, 0.2, "0.0"},
      {0.6000000000000001, 0.2, "0.6"},  // 3 * 0.2
      {1.0, 0.2, "1.0"},
      {150.0, 50.0, "150"},
      {-1e-17, 0.2, "0.0"},  // a rounding crumb is not "-0.0"
      {0.05, 0.01, "0.05"},
      {20000.0, 20000.0, "20000"},
      {-3.0, 1.0, "-3"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(TickLabel(row.value, row.step), row.expected);
  }
}

}  // namespace
}  // namespace deruvive::plot

// The cutoffs of both scales from the assumed FPFs.
#include "records/cutoff_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <initializer_list>

#include "support/oracles.h"
#include "support/parameters.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// The exact cutoff -Phi^-1(fpf) in double.
double ExactCutoff(float fpf) {
  // The lower-tail quantile is negated because an FPF is the area above its cutoff: for 0.1 the
  // quantile is about -1.28 and the cutoff 1.28. The float is widened, not retyped as a decimal,
  // so the oracle starts from the very value the code under test received.
  return -support::ExactNormalQuantile(static_cast<double>(fpf));
}

constexpr double kQuantileBound = 4.5E-4;  // Abramowitz and Stegun 26.2.23

// 3 categories and the FPFs 0.1 0.3 for both conditions unless a test says otherwise.
RunParameters Parameters(std::initializer_list<float> fpfX,
                         std::initializer_list<float> fpfY = {0.1f, 0.3f}) {
  return support::MakeParameters(1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, fpfX, fpfY);
}

// The order flips between input and output: with n FPFs, the one at index k belongs in slot n + 1
// - k. Here n is 2, so 0.1 at index 0 goes to slot 3 and 0.3 at index 1 to slot 2.
TEST(DeriveCutoffsFromFpf, SmallestFpfGivesTheLargestCutoff) {
  const CutoffSet cutoffs = DeriveCutoffsFromFpf(Parameters({0.1f, 0.3f}));
  EXPECT_NEAR(cutoffs.cutoffX[2], 0.52f, 0.005f);
  EXPECT_NEAR(cutoffs.cutoffX[3], 1.28f, 0.005f);
  EXPECT_NEAR(static_cast<double>(cutoffs.cutoffX[2]), ExactCutoff(0.3f), kQuantileBound);
  EXPECT_NEAR(static_cast<double>(cutoffs.cutoffX[3]), ExactCutoff(0.1f), kQuantileBound);
  // The borders stand for minus and plus infinity and hold 0.
  EXPECT_EQ(cutoffs.cutoffX[1], 0.0f);
  EXPECT_EQ(cutoffs.cutoffX[4], 0.0f);
}

struct SingleRow {
  float fpf;
  float cutoff;
  float tolerance;
};

TEST(DeriveCutoffsFromFpf, SingleOperatingPoints) {
  const std::array<SingleRow, 3> rows{{
      {0.5f, 0.0f, 1.0E-6f},
      {0.05f, 1.65f, 0.005f},
      {0.9f, -1.28f, 0.005f},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fpf);
    // The smaller FPF lands in slot 3.
    const CutoffSet cutoffs = DeriveCutoffsFromFpf(Parameters({row.fpf, 0.95f}));
    EXPECT_NEAR(cutoffs.cutoffX[3], row.cutoff, row.tolerance);
  }
}

TEST(DeriveCutoffsFromFpf, TenCategoriesFillSlotsTwoToTen) {
  const std::array<float, 9> entered{{0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.85f, 0.98f}};
  const CutoffSet cutoffs = DeriveCutoffsFromFpf(
      Parameters({0.1f, 0.3f}, {0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.85f, 0.98f}));
  // Slot i pairs with entered[10 - i]: slot 2 with 0.98 at index 8, slot 10 with 0.02 at index 0.
  for (std::size_t i = 2; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(cutoffs.cutoffY[i]), ExactCutoff(entered[10 - i]),
                kQuantileBound);
    // Slot 2 has no cutoff below it to compare with. Slot 1 holds the border's 0, which is above
    // the cutoff of about -2.05 in slot 2.
    if (i > 2) {
      EXPECT_GT(cutoffs.cutoffY[i], cutoffs.cutoffY[i - 1]);
    }
  }
  EXPECT_EQ(cutoffs.cutoffY[0], 0.0f);
  EXPECT_EQ(cutoffs.cutoffY[1], 0.0f);
  EXPECT_EQ(cutoffs.cutoffY[11], 0.0f);
}

// Slots follow position, not size: 0.3 comes first and so takes slot 3. The cutoffs rise with the
// slot only if the caller enters the FPFs in ascending order.
TEST(DeriveCutoffsFromFpf, FpfsOutOfOrderAreNotReordered) {
  const CutoffSet cutoffs = DeriveCutoffsFromFpf(Parameters({0.3f, 0.1f}));
  EXPECT_NEAR(cutoffs.cutoffX[2], 1.28f, 0.005f);
  EXPECT_NEAR(cutoffs.cutoffX[3], 0.52f, 0.005f);
}

TEST(DeriveCutoffsFromFpf, ChangingConditionYLeavesXAlone) {
  const CutoffSet first = DeriveCutoffsFromFpf(Parameters({0.05f, 0.2f, 0.6f}));
  const CutoffSet second =
      DeriveCutoffsFromFpf(Parameters({0.05f, 0.2f, 0.6f}, {0.01f, 0.1f, 0.25f, 0.4f, 0.8f}));
  EXPECT_EQ(second.cutoffX, first.cutoffX);
  EXPECT_NEAR(static_cast<double>(second.cutoffY[6]), ExactCutoff(0.01f), kQuantileBound);
}

}  // namespace
}  // namespace deruvive

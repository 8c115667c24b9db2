// The critical values of the three tests and the cutoffs of the TPF test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "power/test_power.h"

namespace deruvive {
namespace {

struct CriticalRow {
  float alpha;
  float chiSquare;  // the table's three significant digits
  float z;
  double exactZ;  // published upper-tail points of the standard normal distribution
};

TEST(CriticalValues, TheThreeAlphaLevels) {
  const std::array<CriticalRow, 3> rows{{
      {0.01f, 9.21f, 2.58f, 2.5758293035489004},  // 99.5 % point
      {0.05f, 5.99f, 1.96f, 1.9599639845400540},  // 97.5 % point
      {0.10f, 4.61f, 1.65f, 1.6448536269514722},  // 95 % point
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.alpha);
    // -2 ln(alpha) is the exact chi-square(2) point; only the float rounding remains.
    const double exactChi = -2.0 * std::log(static_cast<double>(row.alpha));
    const float chiSquare = ChiSquareCritical(row.alpha);
    const float z = TwoSidedNormalCritical(row.alpha);
    EXPECT_NEAR(static_cast<double>(chiSquare), exactChi, 5.0E-7);
    EXPECT_NEAR(chiSquare, row.chiSquare, 0.005f);
    EXPECT_NEAR(z, row.z, 0.005f);
    EXPECT_NEAR(static_cast<double>(z), row.exactZ, 4.5E-4);
  }
  // The approximation puts the 97.5 % point about 4E-4 above the exact one.
  const double above = static_cast<double>(TwoSidedNormalCritical(0.05f)) - rows[1].exactZ;
  EXPECT_GT(above, 3.0E-4);
  EXPECT_LT(above, 4.5E-4);
}

TEST(CriticalValues, OneSidedIsTheTwoSidedOfTwiceTheLevel) {
  // 1 - 0.05 and 1 - 0.10 / 2 are the same float, so the deviates are equal.
  EXPECT_EQ(OneSidedNormalCritical(0.05f), TwoSidedNormalCritical(0.10f));
  EXPECT_NEAR(static_cast<double>(OneSidedNormalCritical(0.05f)), 1.6448536269514722, 4.5E-4);
  EXPECT_NEAR(static_cast<double>(OneSidedNormalCritical(0.01f)), 2.3263478740408408, 4.5E-4);
}

struct TpfRow {
  float fpf;
  float cutoff;  // the table's value to two decimals
  double exact;  // published upper-tail point at that FPF
};

TEST(CriticalValues, CutoffsOfTheTpfTest) {
  const std::array<TpfRow, 6> rows{{
      {0.02f, 2.05f, 2.0537489106318225},
      {0.05f, 1.65f, 1.6448536269514722},
      {0.10f, 1.28f, 1.2815515655446004},
      {0.15f, 1.04f, 1.0364333894937898},
      {0.20f, 0.84f, 0.8416212335729143},
      {0.25f, 0.67f, 0.6744897501960817},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fpf);
    const float cutoff = TpfCutoffAt(row.fpf);
    EXPECT_NEAR(cutoff, row.cutoff, 0.005f);
    EXPECT_NEAR(static_cast<double>(cutoff), row.exact, 4.5E-4);
  }
  // Both are the quantile of 0.95.
  EXPECT_EQ(TpfCutoffAt(0.05f), TwoSidedNormalCritical(0.10f));
}

}  // namespace
}  // namespace deruvive

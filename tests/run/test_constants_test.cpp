#include "run/test_constants.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>

#include "run/run_records.h"

namespace deruvive {
namespace {

struct CriticalRow {
  int k;
  float chiSquare;  // the table's three significant digits
  float z;
  double exactZ;  // published upper-tail points of the standard normal distribution
};

TEST(TestConstants, CriticalValuesOfTheThreeAlphaLevels) {
  ComputeTestConstants();
  const std::array<CriticalRow, 3> rows{{
      {1, 9.21f, 2.58f, 2.5758293035489004},  // alpha 0.01: 99.5 % point
      {2, 5.99f, 1.96f, 1.9599639845400540},  // alpha 0.05: 97.5 % point
      {3, 4.61f, 1.65f, 1.6448536269514722},  // alpha 0.10: 95 % point
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.k);
    const auto k = static_cast<std::size_t>(row.k);
    // -2 ln(alpha) is the exact chi-square(2) point; only the float rounding remains.
    const double exactChi = -2.0 * std::log(static_cast<double>(runControl.alpha[k]));
    EXPECT_NEAR(static_cast<double>(runControl.chiSquareCritical[k]), exactChi, 5.0E-7);
    EXPECT_NEAR(runControl.chiSquareCritical[k], row.chiSquare, 0.005f);
    EXPECT_NEAR(runControl.zCritical[k], row.z, 0.005f);
    EXPECT_NEAR(static_cast<double>(runControl.zCritical[k]), row.exactZ, 4.5E-4);
  }
  // The approximation puts the 97.5 % point about 4E-4 above the exact one.
  const double above = static_cast<double>(runControl.zCritical[2]) - rows[1].exactZ;
  EXPECT_GT(above, 3.0E-4);
  EXPECT_LT(above, 4.5E-4);
}

struct TpfRow {
  int j;
  float cutoff;  // the table's value to two decimals
  double exact;  // published upper-tail point at FPF tpfFpf(j)
};

TEST(TestConstants, CutoffsOfTheTpfTest) {
  ComputeTestConstants();
  const std::array<TpfRow, 6> rows{{
      {1, 2.05f, 2.0537489106318225},
      {2, 1.65f, 1.6448536269514722},
      {3, 1.28f, 1.2815515655446004},
      {4, 1.04f, 1.0364333894937898},
      {5, 0.84f, 0.8416212335729143},
      {6, 0.67f, 0.6744897501960817},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.j);
    const float cutoff = runControl.tpfCutoff[static_cast<std::size_t>(row.j)];
    EXPECT_NEAR(cutoff, row.cutoff, 0.005f);
    EXPECT_NEAR(static_cast<double>(cutoff), row.exact, 4.5E-4);
  }
  // Both are the quantile of 0.95.
  EXPECT_EQ(runControl.tpfCutoff[2], runControl.zCritical[3]);
}

}  // namespace
}  // namespace deruvive

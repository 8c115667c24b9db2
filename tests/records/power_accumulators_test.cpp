/*
 * Checks how power tables are cleared, summed and averaged, comparing entries for exact equality.
 * A test fills a PowerAccumulators record or a pair of tables with known values, calls the
 * function under test and reads the result back. AveragePower reads the sums and writes the power
 * tables, so a test that averages has to clear and fill the sums first.
 */
#include "records/power_accumulators.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "records/run_parameters.h"

namespace deruvive {
namespace {

void FillTable(PowerTable& table, float value) {
  for (auto& row : table) row.fill(value);
}

void ExpectTableIs(const PowerTable& table, float value) {
  for (std::size_t k = 0; k < table.size(); ++k) {
    for (std::size_t i = 0; i < table[k].size(); ++i) {
      SCOPED_TRACE(testing::Message() << "k=" << k << " i=" << i);
      EXPECT_EQ(table[k][i], value);
    }
  }
}

// The power a stage would add for cell (j, k, i) of this test's runs.
float Power(int j, int k, int i) {
  // These need not be probabilities: Power(7, 3, 12) = 70/64 is above 1. A denominator of 64 lets
  // a float hold them exactly, so EXPECT_EQ is enough.
  return static_cast<float>(7 * j + 3 * k + i) / 64.0f;
}

TEST(PowerAccumulators, ResetClearsOnlyTheSums) {
  PowerAccumulators acc;
  // A different value for each group of tables shows up a reset that touches the wrong one.
  FillTable(acc.bivariateSum, 0.5f);
  FillTable(acc.areaSum, 0.25f);
  for (auto& table : acc.tpfSum) FillTable(table, 0.75f);
  FillTable(acc.bivariatePower, 0.125f);
  FillTable(acc.areaPower, 0.375f);
  for (auto& table : acc.tpfPower) FillTable(table, 0.625f);
  acc.covariance.fill(2.5f);
  acc.areaX = 0.8f;
  acc.areaY = 0.9f;

  ResetPowerAccumulators(acc);

  ExpectTableIs(acc.bivariateSum, 0.0f);
  ExpectTableIs(acc.areaSum, 0.0f);
  for (const auto& table : acc.tpfSum) ExpectTableIs(table, 0.0f);
  ExpectTableIs(acc.bivariatePower, 0.125f);
  ExpectTableIs(acc.areaPower, 0.375f);
  for (const auto& table : acc.tpfPower) ExpectTableIs(table, 0.625f);
  for (float element : acc.covariance) EXPECT_EQ(element, 2.5f);
  EXPECT_EQ(acc.areaX, 0.8f);
  EXPECT_EQ(acc.areaY, 0.9f);
}

TEST(PowerAccumulators, AverageOfOneCutoffSetIsItsSum) {
  PowerAccumulators acc;
  ResetPowerAccumulators(acc);
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      acc.bivariateSum[k][i] = Power(0, k, i);
      acc.areaSum[k][i] = Power(7, k, i);
      // 0.1f is no multiple of 1/64, so this sum is rounded; the check below repeats the same
      // expression and needs no tolerance.
      for (int j = 1; j <= kTpfFpfs; ++j) acc.tpfSum[j][k][i] = Power(j, k, i) + 0.1f;
    }
  }
  acc.tpfSum[4][2][9] = std::numeric_limits<float>::quiet_NaN();  // a power not computed

  AveragePower(acc);

  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      SCOPED_TRACE(testing::Message() << "k=" << k << " i=" << i);
      EXPECT_EQ(acc.bivariatePower[k][i], Power(0, k, i));
      EXPECT_EQ(acc.areaPower[k][i], Power(7, k, i));
      for (int j = 1; j <= kTpfFpfs; ++j) {
        // NaN is unequal even to itself, so this cell is left to the isnan check after the loops.
        if (j == 4 && k == 2 && i == 9) continue;
        EXPECT_EQ(acc.tpfPower[j][k][i], Power(j, k, i) + 0.1f);
      }
    }
  }
  EXPECT_TRUE(std::isnan(acc.tpfPower[4][2][9]));
}

TEST(PowerAccumulators, AddPowerAddsEveryEntryOnce) {
  PowerTable sum{};
  PowerTable power{};
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) power[k][i] = Power(0, k, i);
  }
  AddPower(sum, power);
  // The second call tells adding from overwriting, which would leave only one times the power.
  AddPower(sum, power);
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      SCOPED_TRACE(testing::Message() << "k=" << k << " i=" << i);
      EXPECT_EQ(sum[k][i], 2.0f * Power(0, k, i));  // multiples of 1/64: exact
    }
  }
}

}  // namespace
}  // namespace deruvive

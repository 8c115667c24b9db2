#include "tables/cutoff_set.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "run/run_records.h"

namespace deruvive {
namespace {

// The exact cutoff -Phi^-1(fpf) in double, by bisection on erfc.
double ExactCutoff(float fpf) {
  double lo = -40.0;
  double hi = 40.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (0.5 * std::erfc(-mid / std::sqrt(2.0)) < static_cast<double>(fpf) ? lo : hi) = mid;
  }
  return -0.5 * (lo + hi);
}

constexpr double kQuantileBound = 4.5E-4;  // Abramowitz and Stegun 26.2.23
constexpr float kSentinel = 77.0f;         // marks slots the derivation must not touch

using FpfArray = std::array<float, kMaxCategories + 2>;

// fpf(1) = 0, fpf(2..K) the entered values, fpf(K+1) = 1, as the entry stores them.
FpfArray Fpfs(std::initializer_list<float> entered) {
  FpfArray fpf{};
  std::size_t i = 2;
  for (const float value : entered) fpf[i++] = value;
  fpf[i] = 1.0f;
  return fpf;
}

class CutoffSetTest : public testing::Test {
 protected:
  void SetUp() override {
    cutoffSet.cutoffX.fill(kSentinel);
    cutoffSet.cutoffY.fill(kSentinel);
    runParameters.categoriesX = 3;
    runParameters.fpfX = Fpfs({0.1f, 0.3f});
    runParameters.categoriesY = 3;
    runParameters.fpfY = Fpfs({0.1f, 0.3f});
  }
};

TEST_F(CutoffSetTest, SmallestFpfGivesTheLargestCutoff) {
  DeriveCutoffsFromFpf();
  EXPECT_NEAR(cutoffSet.cutoffX[2], 0.52f, 0.005f);
  EXPECT_NEAR(cutoffSet.cutoffX[3], 1.28f, 0.005f);
  EXPECT_NEAR(static_cast<double>(cutoffSet.cutoffX[2]), ExactCutoff(0.3f), kQuantileBound);
  EXPECT_NEAR(static_cast<double>(cutoffSet.cutoffX[3]), ExactCutoff(0.1f), kQuantileBound);
  // The borders belong to the run driver.
  EXPECT_EQ(cutoffSet.cutoffX[1], kSentinel);
  EXPECT_EQ(cutoffSet.cutoffX[4], kSentinel);
}

struct SingleRow {
  float fpf;
  float cutoff;
  float tolerance;
};

TEST_F(CutoffSetTest, SingleOperatingPoints) {
  const std::array<SingleRow, 3> rows{{
      {0.5f, 0.0f, 1.0E-6f},
      {0.05f, 1.65f, 0.005f},
      {0.9f, -1.28f, 0.005f},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.fpf);
    runParameters.fpfX = Fpfs({row.fpf, 0.95f});  // the smaller FPF lands in slot 3
    DeriveCutoffsFromFpf();
    EXPECT_NEAR(cutoffSet.cutoffX[3], row.cutoff, row.tolerance);
  }
}

TEST_F(CutoffSetTest, TenCategoriesFillSlotsTwoToTen) {
  const std::array<float, 9> entered{{0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.85f, 0.98f}};
  runParameters.categoriesY = 10;
  runParameters.fpfY = Fpfs({0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.5f, 0.7f, 0.85f, 0.98f});
  DeriveCutoffsFromFpf();
  for (std::size_t i = 2; i <= 10; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(static_cast<double>(cutoffSet.cutoffY[i]), ExactCutoff(entered[10 - i]),
                kQuantileBound);
    if (i > 2) {
      EXPECT_GT(cutoffSet.cutoffY[i], cutoffSet.cutoffY[i - 1]);
    }
  }
  EXPECT_EQ(cutoffSet.cutoffY[0], kSentinel);
  EXPECT_EQ(cutoffSet.cutoffY[1], kSentinel);
  EXPECT_EQ(cutoffSet.cutoffY[11], kSentinel);
}

TEST_F(CutoffSetTest, FpfsOutOfOrderAreNotReordered) {
  runParameters.fpfX = Fpfs({0.3f, 0.1f});
  DeriveCutoffsFromFpf();
  EXPECT_NEAR(cutoffSet.cutoffX[2], 1.28f, 0.005f);
  EXPECT_NEAR(cutoffSet.cutoffX[3], 0.52f, 0.005f);
}

TEST_F(CutoffSetTest, ChangingConditionYLeavesXAlone) {
  runParameters.categoriesX = 4;
  runParameters.fpfX = Fpfs({0.05f, 0.2f, 0.6f});
  DeriveCutoffsFromFpf();
  const auto cutoffX = cutoffSet.cutoffX;
  runParameters.categoriesY = 6;
  runParameters.fpfY = Fpfs({0.01f, 0.1f, 0.25f, 0.4f, 0.8f});
  DeriveCutoffsFromFpf();
  EXPECT_EQ(cutoffSet.cutoffX, cutoffX);
  EXPECT_NEAR(static_cast<double>(cutoffSet.cutoffY[6]), ExactCutoff(0.01f), kQuantileBound);
}

}  // namespace
}  // namespace deruvive

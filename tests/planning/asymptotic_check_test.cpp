#include "planning/asymptotic_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "exact/cell_model.h"
#include "exact/likelihood.h"
#include "exact/linear_algebra.h"
#include "exact/model.h"
#include "fit/simulated_ratings.h"
#include "planning/planning.h"
#include "support/example_model.h"
#include "support/oracles.h"
#include "support/parameters.h"

namespace deruvive::planning {
namespace {

using support::ExactNormalQuantile;
using support::ExactPhi;

exact::ModelParameters Model(double aX, double bX, double aY, double bY, double rNegative,
                             double rPositive, const std::vector<double>& fpfX,
                             const std::vector<double>& fpfY) {
  return exact::FromFpfs({aX, bX, aY, bY}, rNegative, rPositive, fpfX, fpfY);
}

const std::vector<double> kSpread5{0.05, 0.2, 0.4, 0.7};
const std::vector<double> kSpread10{0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
const std::vector<double> kThinEnds5{0.005, 0.05, 0.2, 0.5};

// Whether simulation agreed with the prediction, from runs of deruvive-plan
// simulate (2000 studies a size, seed 1, alpha .05; the predicted and the
// simulated power of the bivariate test are in the comments).
struct SimulatedCase {
  const char* study;
  exact::ModelParameters model;
  int negativeCases, positiveCases;
  bool optimistic;
};

TEST(LargeSampleCheck, FlagsTheSizesWhereSimulationFellShortAndNoOthers) {
  const exact::ModelParameters thinPilot = Model(
      1.8, 1.07, 0.98, 0.78, 0.85, 0.965, {0.004, 0.07, 0.24, 0.53}, {0.003, 0.06, 0.24, 0.59});
  const exact::ModelParameters study1 =
      Model(1.5, 0.8, 1.2, 1.1, 0.3, 0.5, {0.1, 0.3, 0.6}, {0.2, 0.5});
  const std::array<SimulatedCase, 12> cases{{
      // .808 / .551: 34 % of the studies could not be fitted, with the
      // correlation of the positive cases running to +1.
      {"thin pilot", thinPilot, 35, 35, true},
      {"10 x 10", Model(1.5, 0.8, -0.0653, 1.1, 0.3, 0.5, kSpread10, kSpread10), 12, 12,
       true},  // .800 / .642
      // .800 / .799: 8 % of the studies have an empty category, merged.
      {"10 x 10", Model(1.5, 0.8, 0.7525, 1.1, 0.3, 0.5, kSpread10, kSpread10), 35, 35, false},
      {"5 x 5, spread FPFs", Model(1.5, 0.8, 1.1118, 1.0, 0.4, 0.5, kSpread5, kSpread5), 100, 100,
       false},  // .800 / .781
      {"thin end categories", Model(2.0, 1.0, 0.6212, 1.0, 0.5, 0.5, kThinEnds5, kThinEnds5), 20,
       20, true},  // .800 / .665
      {"thin end categories", Model(2.0, 1.0, 0.9728, 1.0, 0.5, 0.5, kThinEnds5, kThinEnds5), 35,
       35, false},  // .800 / .770
      {"thin end categories", Model(2.0, 1.0, 1.6703, 1.0, 0.5, 0.5, kThinEnds5, kThinEnds5), 350,
       350, false},                                      // .800 / .801
      {"examples/STUDY1.DAT", study1, 50, 50, true},     // .311 / .225 (10000 studies)
      {"examples/STUDY1.DAT", study1, 100, 100, false},  // .583 / .576 (10000 studies)
      {"3 x 3", Model(1.5, 1.0, 0.6027, 1.0, 0.4, 0.4, {0.2, 0.5}, {0.2, 0.5}), 50, 50,
       true},  // .800 / .718
      {"correlations .98", Model(1.5, 0.8, 1.4724, 1.0, 0.98, 0.98, kSpread5, kSpread5), 100, 100,
       true},  // .800 / .680
      {"correlations .9", Model(1.5, 0.8, 1.2112, 1.0, 0.9, 0.9, kSpread5, kSpread5), 50, 50,
       false},  // .800 / .809
  }};
  for (const SimulatedCase& c : cases) {
    SCOPED_TRACE(std::string(c.study) + " at " + std::to_string(c.negativeCases));
    const LargeSampleVerdict v = CheckLargeSample(c.model, c.negativeCases, c.positiveCases);
    EXPECT_TRUE(v.checked);
    EXPECT_EQ(v.optimistic, c.optimistic)
        << "unusable " << v.unusable << ", SE(B)/B " << v.bRelativeError;
  }
}

// The category probabilities of one condition straight from the binormal
// model, from the lowest category up: differences of the FPFs (largest
// first) for the negative cases and of the TPFs Phi(a - b c),
// c = Phi^-1(1 - FPF), for the positive ones.
struct Categories {
  std::vector<double> negative, positive;
};

Categories CategoriesOf(double a, double b, const std::vector<double>& fpfs) {
  std::vector<double> fpf{1.0}, tpf{1.0};
  for (auto f = fpfs.rbegin(); f != fpfs.rend(); ++f) {
    fpf.push_back(*f);
    tpf.push_back(ExactPhi(a - b * ExactNormalQuantile(1.0 - *f)));
  }
  fpf.push_back(0.0);
  tpf.push_back(0.0);
  Categories k;
  for (std::size_t i = 0; i + 1 < fpf.size(); ++i) {
    k.negative.push_back(fpf[i] - fpf[i + 1]);
    k.positive.push_back(tpf[i] - tpf[i + 1]);
  }
  return k;
}

TEST(LargeSampleCheck, ShortScaleMissesAreTheChancesOfTheBinormalCategories) {
  const std::vector<double> fpfX{0.02, 0.3, 0.7};  // 4 categories: no part
  const std::vector<double> fpfY{0.01, 0.6};       // 3 categories
  const exact::ModelParameters model = Model(2.0, 0.7, 1.0, 1.3, 0.0, 0.0, fpfX, fpfY);
  const int n0 = 30, n1 = 20;
  const Categories y = CategoriesOf(1.0, 1.3, fpfY);
  double miss = 0;
  for (std::size_t i = 0; i < y.negative.size(); ++i) {
    miss += std::pow(1 - y.negative[i], n0) + std::pow(1 - y.positive[i], n1);
  }
  const LargeSampleVerdict v = CheckLargeSample(model, n0, n1);
  ASSERT_TRUE(v.checked);
  EXPECT_NEAR(v.shortScaleMiss, miss, 1e-9 * miss);
  // The top category of Y, FPF .01, is the one most likely left without an
  // actually negative case: 0.99^30 = 0.74.
  EXPECT_EQ(v.missCondition, Condition::kY);
  EXPECT_EQ(v.missCategoryIndex, 2);
  EXPECT_EQ(v.missKind, CaseKind::kNegative);
  EXPECT_NEAR(v.likeliestMiss, std::pow(0.99, n0), 1e-12);
}

// True when no two cases of the table are ranked in opposite orders by X and
// Y (sign +1), or in the same order (sign -1).
bool OneChain(const std::array<std::array<double, kMaxCategories>, kMaxCategories>& n, int kx,
              int ky, int sign) {
  for (int i = 0; i < kx; ++i) {
    for (int j = 0; j < ky; ++j) {
      if (n[i][j] == 0) continue;
      for (int i2 = i + 1; i2 < kx; ++i2) {
        for (int j2 = 0; j2 < ky; ++j2) {
          if (n[i2][j2] > 0 && (sign > 0 ? j2 < j : j2 > j)) return false;
        }
      }
    }
  }
  return true;
}

TEST(LargeSampleCheck, CorrelationAtBoundIsTheShareOfSimulatedStudiesOnOneChain) {
  struct Row {
    double rNegative, rPositive;
    int cases;
  };
  const std::array<Row, 3> rows{{{0.98, 0.98, 100}, {0.5, 0.98, 75}, {-0.9, -0.9, 35}}};
  constexpr int kStudies = 4000;
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.rPositive) + " at " + std::to_string(row.cases));
    const exact::ModelParameters model =
        Model(1.5, 0.8, 1.3, 1.0, row.rNegative, row.rPositive, kSpread5, kSpread5);
    int onChain = 0;
    for (int s = 0; s < kStudies; ++s) {
      const exact::CellCounts c = fit::testing::SimulateCounts(
          model, row.cases, row.cases, static_cast<std::uint64_t>(1000 + s));
      bool any = false;
      for (const int sign : {1, -1}) {
        any = any || OneChain(c.negative, 5, 5, sign) || OneChain(c.positive, 5, 5, sign);
      }
      onChain += any ? 1 : 0;
    }
    const double simulated = static_cast<double>(onChain) / kStudies;
    const LargeSampleVerdict v = CheckLargeSample(model, row.cases, row.cases);
    // The heaviest chain alone bounds the share from below, and comes within
    // 15 % of it (0.29 against 0.31, 0.40 against 0.45, 0.136 against 0.145).
    const double se = std::sqrt(simulated * (1 - simulated) / kStudies);
    EXPECT_LE(v.correlationAtBound, simulated + 3 * se);
    EXPECT_GE(v.correlationAtBound, 0.85 * simulated - 3 * se);
  }
}

TEST(LargeSampleCheck, RelativeErrorOfBIsFromTheInformationOfTheStudy) {
  // The information by numerical differentiation of the score at the expected
  // counts, where the observed information equals the expected one.
  const exact::ModelParameters model = Model(1.2, 0.6, 1.0, 1.4, 0.3, 0.6, kSpread5, {0.1, 0.5});
  const int n0 = 40, n1 = 60;
  const exact::CellModel cells = exact::ComputeCellModel(model);
  exact::CellCounts expected;
  expected.categoriesX = 5;
  expected.categoriesY = 3;
  for (int i = 0; i < 5; ++i) {
    for (int j = 0; j < 3; ++j) {
      expected.negative[i][j] = n0 * cells.negative[i][j].probability;
      expected.positive[i][j] = n1 * cells.positive[i][j].probability;
    }
  }
  const exact::Vector theta = exact::ToParameterVector(model);
  exact::Matrix information = exact::ZeroMatrix(theta.size);
  constexpr double kStep = 1e-5;
  for (int l = 0; l < theta.size; ++l) {
    exact::Vector up = theta, down = theta;
    up[l] += kStep;
    down[l] -= kStep;
    const exact::Vector above =
        exact::Score(exact::ComputeCellModel(exact::FromParameterVector(up, 5, 3)), expected);
    const exact::Vector below =
        exact::Score(exact::ComputeCellModel(exact::FromParameterVector(down, 5, 3)), expected);
    for (int k = 0; k < theta.size; ++k) information(k, l) = -(above[k] - below[k]) / (2 * kStep);
  }
  for (int k = 0; k < theta.size; ++k) {
    for (int l = 0; l < k; ++l)
      information(k, l) = information(l, k) = (information(k, l) + information(l, k)) / 2;
  }
  const exact::InversionResult inverse = exact::InvertPositiveDefinite(information);
  ASSERT_EQ(inverse.status, exact::Status::kOk);
  const double x = std::sqrt(inverse.inverse(exact::kIndexBX, exact::kIndexBX)) / 0.6;
  const double y = std::sqrt(inverse.inverse(exact::kIndexBY, exact::kIndexBY)) / 1.4;
  const LargeSampleVerdict v = CheckLargeSample(model, n0, n1);
  ASSERT_TRUE(v.checked);
  EXPECT_NEAR(v.bRelativeError, std::max(x, y), 1e-6 * std::max(x, y));
  EXPECT_EQ(v.bCondition, x > y ? Condition::kX : Condition::kY);
}

TEST(LargeSampleCheck, NoVerdictWithoutCasesOfBothKindsOrForAnInvalidModel) {
  const exact::ModelParameters model = Model(1.5, 0.8, 1.2, 1.1, 0.3, 0.5, kSpread5, kSpread5);
  exact::ModelParameters invalid = model;
  invalid.bX = -1.0;
  for (const auto& [m, n0, n1] :
       {std::tuple{model, 50, 0}, std::tuple{model, 0, 50}, std::tuple{invalid, 50, 50}}) {
    const LargeSampleVerdict v = CheckLargeSample(m, n0, n1);
    EXPECT_FALSE(v.checked);
    EXPECT_FALSE(v.optimistic);
  }
}

TEST(OptimisticSizes, AreTheSizesEachFlaggedOnItsOwn) {
  // The search by bisection against the check of every size.
  const model::Model parameters = support::ModelOf(support::MakeParameters(
      1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.7f, {0.1f, 0.3f, 0.6f}, {0.2f, 0.5f}));
  const std::vector<int> sizes{200, 5, 60, 45, 45, 1, 90, 30, 75, 52, 500, 12};
  const OptimisticSizes found = FindOptimisticSizes(parameters, Method::kApprox, sizes);
  std::vector<int> each;
  for (int n = 1; n <= 500; ++n) {
    const bool listed = std::find(sizes.begin(), sizes.end(), n) != sizes.end();
    const StudySize study = StudyOf(parameters, Method::kApprox, n);
    if (listed && study.fault == StudyFault::kNone &&
        CheckLargeSample(model::ToExact(parameters), n, study.positiveCases).optimistic) {
      each.push_back(n);
    }
  }
  // 1 and 5 negative cases (1 and 4 positive) are fewer than the 11
  // parameters: they get no power, and no word.
  ASSERT_FALSE(each.empty());
  EXPECT_EQ(each.front(), 12);
  EXPECT_EQ(found.negativeCases, each);
  EXPECT_EQ(found.largestPositiveCases,
            StudyOf(parameters, Method::kApprox, each.back()).positiveCases);
  EXPECT_TRUE(found.largest.optimistic);
  EXPECT_TRUE(FindOptimisticSizes(parameters, Method::kApprox, {}).negativeCases.empty());
}

}  // namespace
}  // namespace deruvive::planning

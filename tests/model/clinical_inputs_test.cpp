// The model's values from a plan's terms: 'A' of an area, the areas the
// exact method then evaluates, the cutoffs that split all cases into equal
// shares, and the study of a total number of cases. Expected values come
// from closed forms, std::erfc (not the Boost.Math routines the code uses)
// and counting by hand.
#include "model/clinical_inputs.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "model/design.h"
#include "support/example_model.h"
#include "support/oracles.h"

namespace deruvive::model {
namespace {

// Phi(x) by the C library's erfc, and the x with Phi(x) = p by bisection on it.
using support::BisectedNormalQuantile;
using support::ExactPhi;

Model ModelWithRatio(float ratio) {
  ModelValues v = support::ExampleValues();
  v.ratio = ratio;
  Result<Model> made = MakeModel(v);
  EXPECT_TRUE(made.ok());
  return made.value();
}

TEST(BinormalAOfArea, SolvesTheBinormalAreaForA) {
  struct Row {
    double area, b, a;
  };
  // Phi(1) with B = 1 gives A = sqrt(2); an area of .5 gives A = 0 for any B.
  const std::array<Row, 3> rows{{{0.8413447460685429, 1.0, std::sqrt(2.0)},
                                 {0.5, 0.7, 0.0},
                                 {0.15865525393145707, std::sqrt(3.0), -2.0}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.area);
    EXPECT_NEAR(BinormalAOfArea(r.area, r.b), r.a, 1e-14);
  }
  for (const double area : {0.55, 0.7, 0.85, 0.95, 0.999}) {
    for (const double b : {0.4, 1.0, 2.5}) {
      SCOPED_TRACE(std::to_string(area) + " " + std::to_string(b));
      EXPECT_NEAR(ExactPhi(BinormalAOfArea(area, b) / std::sqrt(1.0 + b * b)), area, 1e-15);
    }
  }
}

TEST(AreaOf, TheFloatModelOfAnAreaEvaluatesItWithin3E8) {
  // The curve held in 32 bits and read back as its typed decimal, as the
  // exact method reads it.
  double worst = 0.0;
  for (double area = 0.501; area < 0.9995; area += 0.00937) {
    for (const float b : {0.3f, 0.8f, 1.0f, 1.7f, 3.0f}) {
      const Curve curve{static_cast<float>(BinormalAOfArea(area, TypedValue(b))), b};
      worst = std::max(worst, std::fabs(AreaOf(curve) - area));
    }
  }
  EXPECT_LT(worst, 3e-8);
  EXPECT_GT(worst, 0.0);  // not an identity: the float rounds A
}

// The probability of each category under the mixture of the two classes.
std::vector<double> CategoryShares(const std::vector<double>& fpfs, double a, double b,
                                   double prevalence) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  std::vector<double> cuts{-kInfinity};
  for (auto f = fpfs.rbegin(); f != fpfs.rend(); ++f) cuts.push_back(-BisectedNormalQuantile(*f));
  cuts.push_back(kInfinity);
  std::vector<double> shares;
  for (std::size_t j = 1; j < cuts.size(); ++j) {
    const auto below = [&](double c) {
      return (1.0 - prevalence) * ExactPhi(c) + prevalence * ExactPhi(b * c - a);
    };
    shares.push_back(below(cuts[j]) - below(cuts[j - 1]));
  }
  return shares;
}

TEST(EqualShareFpfs, EveryCategoryHoldsAnEqualShareOfAllCases) {
  struct Row {
    double a, b, prevalence;
    int categories;
  };
  const std::array<Row, 5> rows{{{1.466, 1.0, 0.3, 5},
                                 {2.5, 0.6, 0.5, 10},
                                 {0.8, 2.0, 0.05, 3},
                                 {-0.5, 1.2, 0.9, 4},
                                 {3.0, 1.0, 0.999, 6}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.a) + " " + std::to_string(r.prevalence));
    const std::vector<double> fpfs = EqualShareFpfs(r.a, r.b, r.prevalence, r.categories);
    ASSERT_EQ(fpfs.size(), static_cast<std::size_t>(r.categories - 1));
    for (std::size_t i = 1; i < fpfs.size(); ++i) EXPECT_LT(fpfs[i - 1], fpfs[i]);
    for (const double share : CategoryShares(fpfs, r.a, r.b, r.prevalence)) {
      EXPECT_NEAR(share, 1.0 / r.categories, 1e-12);
    }
  }
  // Without positive cases the cutoffs are the quantiles of N(0, 1): the
  // FPFs 1/4, 2/4, 3/4.
  const std::vector<double> quartiles = EqualShareFpfs(2.0, 1.0, 0.0, 4);
  ASSERT_EQ(quartiles.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_NEAR(quartiles[i], 0.25 * static_cast<double>(i + 1), 1e-15);
}

TEST(StudyOfTotal, MeetsTheTotalOrTheNearestLargerOne) {
  struct Row {
    float ratio;
    Method method;
    int total;
    int negatives, positives;
  };
  // Worked by hand: positives = negatives x ratio, rounded half up (the
  // approximate method from 0.7 held as 0.699999988, the exact one from 0.7).
  const std::array<Row, 9> rows{{
      {1.0f, Method::kApprox, 100, 50, 50},
      {1.0f, Method::kApprox, 101, 51, 51},  // 100 and 102 equally near: the larger
      {0.25f, Method::kExact, 125, 100, 25},
      {0.25f, Method::kExact, 126, 101, 25},
      {3.0f, Method::kApprox, 10, 3, 9},  // 8 or 12: equally near, the larger
      {3.0f, Method::kApprox, 9, 2, 6},   // 8 is nearer than 12
      {0.7f, Method::kApprox, 42, 25, 17},
      {0.7f, Method::kExact, 42, 25, 18},  // 41 or 43
      {0.7f, Method::kExact, 41, 24, 17},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::to_string(r.ratio) + " " + std::to_string(r.total));
    const StudySize s = StudyOfTotal(ModelWithRatio(r.ratio), r.method, r.total);
    EXPECT_EQ(s.negativeCases, r.negatives);
    EXPECT_EQ(s.positiveCases, r.positives);
  }
  // Past the largest size: no study.
  EXPECT_EQ(StudyOfTotal(ModelWithRatio(1.0f), Method::kApprox, 2000004).negativeCases, 0);
  EXPECT_EQ(StudyOfTotal(ModelWithRatio(1.0f), Method::kApprox, 2000000).negativeCases,
            kLargestSearchedSize);
}

TEST(StudyOfTotal, TotalsAndPrevalenceRoundTrip) {
  // At the prevalence 0.2 every multiple of 5 cases is met exactly, with a
  // fifth of them positive.
  const auto ratio = static_cast<float>(RatioOfPrevalence(0.2));
  EXPECT_EQ(ratio, 0.25f);
  EXPECT_EQ(static_cast<float>(PrevalenceOf(ratio)), 0.2f);
  const Model model = ModelWithRatio(ratio);
  for (int total = 15; total <= 5000; total += 5) {
    for (const Method method : {Method::kApprox, Method::kExact}) {
      const StudySize s = StudyOfTotal(model, method, total);
      ASSERT_EQ(s.negativeCases + s.positiveCases, total);
      ASSERT_EQ(s.positiveCases * 5, total);
    }
  }
}

}  // namespace
}  // namespace deruvive::model

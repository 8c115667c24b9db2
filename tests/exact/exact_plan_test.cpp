// The exact power of the three tests over study sizes, for the planning command.
#include "exact/exact_plan.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "oracles.h"

namespace deruvive::exact {
namespace {

PlanRequest Request(const ModelParameters& model) {
  PlanRequest request;
  request.model = model;
  request.ratio = 1.5;
  request.negativeCases = {25, 100};
  request.alphas = {0.01, 0.05};
  request.tests = {{TestKind::kBivariate, 0.0f},
                   {TestKind::kArea, 0.0f},
                   {TestKind::kTpf, 0.1f},
                   {TestKind::kTpf, 0.2f}};
  return request;
}

TEST(ExactPlan, OneRowPerSizeTestAndAlpha) {
  const PlanResult result = ExactPlan(Request(testing::Model3x4()));
  ASSERT_EQ(result.status, Status::kOk);
  ASSERT_EQ(result.rows.size(), 16u);  // 2 sizes x (bivariate, area, 2 TPFs) x 2 alphas
  const std::array<TestKind, 8> tests{TestKind::kBivariate, TestKind::kBivariate, TestKind::kArea,
                                      TestKind::kArea,      TestKind::kTpf,       TestKind::kTpf,
                                      TestKind::kTpf,       TestKind::kTpf};
  const std::array<double, 8> fpfs{NAN, NAN, NAN, NAN, 0.1, 0.1, 0.2, 0.2};
  for (std::size_t r = 0; r < result.rows.size(); ++r) {
    SCOPED_TRACE(r);
    const PlanRow& row = result.rows[r];
    EXPECT_EQ(row.test, tests[r % 8]);
    if (std::isnan(fpfs[r % 8])) {
      EXPECT_TRUE(std::isnan(row.fpf));
    } else {
      EXPECT_EQ(row.fpf, fpfs[r % 8]);
    }
    EXPECT_EQ(row.alpha, r % 2 == 0 ? 0.01 : 0.05);
    EXPECT_EQ(row.negativeCases, r < 8 ? 25 : 100);
    EXPECT_EQ(row.positiveCases, r < 8 ? 38 : 150);  // floor(n 1.5 + 0.5)
    EXPECT_EQ(row.status, Status::kOk);
    EXPECT_GT(row.power, row.alpha / 2.0);
    EXPECT_LT(row.power, 1.0);
  }
  const ModelParameters m = testing::Model3x4();
  EXPECT_NEAR(result.areaX, testing::Phi(m.aX / std::sqrt(1.0 + m.bX * m.bX)), 1e-15);
  EXPECT_NEAR(result.areaY, testing::Phi(m.aY / std::sqrt(1.0 + m.bY * m.bY)), 1e-15);
  ASSERT_EQ(result.tpfX.size(), 2u);
  EXPECT_NEAR(result.tpfX[0], testing::Phi(m.aX - m.bX * 1.2815515655446004), 1e-15);
}

// Identical curves: no difference to find, so every test rejects with
// probability alpha.
TEST(ExactPlan, IdenticalCurvesGiveTheLevelForEveryTest) {
  ModelParameters model = testing::Model10x10();
  model.aY = model.aX;
  model.bY = model.bX;
  PlanRequest request = Request(model);
  request.alphas = {0.01, 0.05, 0.10};
  for (const Alternative alternative :
       {Alternative::kTwoSided, Alternative::kYGreater, Alternative::kYLess}) {
    request.alternative = alternative;
    const PlanResult result = ExactPlan(request);
    for (const PlanRow& row : result.rows) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(row.test) << " " << row.alpha);
      EXPECT_EQ(row.status, Status::kOk);
      EXPECT_NEAR(row.effect, 0.0, 1e-12);
      EXPECT_NEAR(row.power, row.alpha, 1e-14);
    }
  }
}

// With a whole-number ratio the information grows in proportion to the size,
// so the noncentrality does too, and the power never falls.
TEST(ExactPlan, NoncentralityGrowsWithTheSize) {
  PlanRequest request = Request(testing::Model10x10());
  request.ratio = 2.0;
  request.negativeCases = {25, 50, 100, 200, 500};
  request.alphas = {0.05};
  const PlanResult result = ExactPlan(request);
  const std::size_t perSize = 4;  // bivariate, area, two TPFs
  ASSERT_EQ(result.rows.size(), 5 * perSize);
  for (std::size_t t = 0; t < perSize; ++t) {
    SCOPED_TRACE(t);
    const PlanRow& first = result.rows[t];
    const PlanRow& last = result.rows[4 * perSize + t];
    const double ratio = t == 0 ? 20.0 : std::sqrt(20.0);  // lambda, or mu
    EXPECT_NEAR(last.effect / first.effect, ratio, 1e-9 * ratio);
    for (std::size_t s = 1; s < 5; ++s) {
      EXPECT_GE(result.rows[s * perSize + t].power, result.rows[(s - 1) * perSize + t].power);
    }
  }
}

TEST(ExactPlan, DegenerateStudiesAndModelsAreStatuses) {
  PlanRequest noPositives = Request(testing::Model3x4());
  noPositives.ratio = 0.0;  // the curves are not identified from negative cases alone
  const PlanResult singular = ExactPlan(noPositives);
  ASSERT_EQ(singular.status, Status::kOk);
  ASSERT_FALSE(singular.rows.empty());
  for (const PlanRow& row : singular.rows) {
    EXPECT_EQ(row.positiveCases, 0);
    EXPECT_EQ(row.status, Status::kNotPositiveDefinite);
    EXPECT_TRUE(std::isnan(row.power));
  }
  ModelParameters invalid = testing::Model3x4();
  invalid.rNegative = 1.0;
  const PlanResult none = ExactPlan(Request(invalid));
  EXPECT_EQ(none.status, Status::kInvalidParameters);
  EXPECT_TRUE(none.rows.empty());
}

// The tests in the order asked for, each TPF test at the decimal its FPF was
// typed as: the same rows as each test asked for alone.
TEST(ExactPlan, RowsFollowTheTestsInTheOrderAsked) {
  PlanRequest all = Request(testing::Model3x4());
  all.tests = {{TestKind::kTpf, 0.3f}, {TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  const PlanResult together = ExactPlan(all);
  ASSERT_EQ(together.rows.size(), 2u * 3u * 2u);
  for (std::size_t t = 0; t < all.tests.size(); ++t) {
    PlanRequest one = all;
    one.tests = {all.tests[t]};
    const PlanResult alone = ExactPlan(one);
    for (std::size_t size = 0; size < 2; ++size) {
      for (std::size_t a = 0; a < 2; ++a) {
        SCOPED_TRACE(::testing::Message() << t << " " << size << " " << a);
        const PlanRow& row = together.rows[(size * 3 + t) * 2 + a];
        EXPECT_EQ(row.test, all.tests[t].kind);
        EXPECT_EQ(row.power, alone.rows[size * 2 + a].power);
      }
    }
  }
  EXPECT_EQ(together.rows[0].fpf, 0.3);  // not 0.30000001192092896
}

// The expected counts are the decimal products rounded half up by hand; the
// rows marked "double" are those where floor(n r + 0.5) in binary double
// arithmetic falls below the half and gives one case fewer.
TEST(PositiveCases, RoundsTheDecimalProductHalfUp) {
  struct Case {
    int negatives;
    double ratio;
    int expected;
  };
  const std::array<Case, 12> cases{{
      {25, 1.5, 38},
      {25, 1.0, 25},
      {30, 0.45, 14},      // 13.5
      {25, 0.7, 18},       // 17.5
      {375, 0.036, 14},    // 13.5 (double: 13)
      {1500, 0.009, 14},   // 13.5 (double: 13)
      {1250, 0.102, 128},  // 127.5 (double: 127)
      {7, 0.0714285, 0},   // 0.4999995
      {100, 0.0, 0},
      {1000000, 2147.483647, 2147483647},
      {1000000, 2147.483648, -1},  // one case more than an int holds
      {10, std::nan(""), -1},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.negatives) + " x " + std::to_string(c.ratio));
    EXPECT_EQ(PositiveCases(c.negatives, c.ratio), c.expected);
  }
  EXPECT_EQ(PositiveCases(1, 1e300), -1);
  EXPECT_EQ(PositiveCases(1000000, 1e-300), 0);
  EXPECT_EQ(PositiveCases(-1, 1.0), -1);
}

}  // namespace
}  // namespace deruvive::exact

// The planning layer: how each method counts the positive cases of a study,
// which studies get a power, why a size search finds no size, and that the
// approximate method gives nothing from a covariance that is not positive
// definite; that the size grid's searches share their powers and not their
// answers.
#include "planning/planning.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "evaluation/evaluation.h"
#include "support/example_model.h"
#include "support/parameters.h"

namespace deruvive::planning {
namespace {

using Outcome = SizeResult::Outcome;

constexpr Test kBivariate{TestKind::kBivariate, 0.0f};
constexpr Test kArea{TestKind::kArea, 0.0f};
constexpr Test kTpf{TestKind::kTpf, 0.1f};

Model ExampleWithRatio(float ratio) {
  RunParameters p = support::ExampleParameters();
  SetRatio(p, ratio);
  return support::ModelOf(p);
}

PowerModel Made(const Model& model) {
  Result<PowerModel> made = PowerModel::Make(model, true);
  EXPECT_TRUE(made.ok());
  return std::move(made).value();
}

// The float products below are those of the ratio's nearest float, worked
// out by hand: 0.7f = 0.699999988, 0.01f = 0.00999999978, 0.036f =
// 0.0359999985, 0.45f = 0.449999988, 0.3f = 0.300000012.
TEST(StudyOf, EachMethodCountsThePositiveCasesItsOwnWay) {
  struct Case {
    float ratio;
    int negatives;
    int approx;  // floor(n x ratio as a float + 0.5)
    int exact;   // floor(n x ratio as typed + 0.5)
  };
  const std::array<Case, 7> cases{{
      {0.7f, 25, 17, 18},     // 17.4999997 and 17.5
      {0.01f, 50, 0, 1},      // 0.499999989 and 0.5
      {0.036f, 375, 13, 14},  // 13.4999994 and 13.5
      {0.45f, 30, 13, 14},    // 13.4999996 and 13.5
      {0.3f, 5, 2, 2},        // 1.50000006 and 1.5
      {0.5f, 25, 13, 13},
      {1.5f, 25, 38, 38},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ratio) + " at " + std::to_string(c.negatives));
    const Model p = ExampleWithRatio(c.ratio);
    EXPECT_EQ(StudyOf(p, Method::kApprox, c.negatives).positiveCases, c.approx);
    EXPECT_EQ(StudyOf(p, Method::kExact, c.negatives).positiveCases, c.exact);
  }
}

// The example has 4 and 3 categories: 4 + 3 + 4 = 11 parameters.
TEST(StudyOf, AStudyNeedsBothKindsOfCaseAndACasePerParameter) {
  struct Case {
    float ratio;
    int negatives;
    Method method;
    StudyFault fault;
  };
  const std::array<Case, 9> cases{{
      {1.0f, 5, Method::kApprox, StudyFault::kFewerCasesThanParameters},  // 5 + 5 = 10
      {1.0f, 5, Method::kExact, StudyFault::kFewerCasesThanParameters},
      {1.0f, 6, Method::kApprox, StudyFault::kNone},  // 6 + 6 = 12
      {0.01f, 25, Method::kExact, StudyFault::kNoPositiveCase},
      {0.01f, 50, Method::kApprox, StudyFault::kNoPositiveCase},
      {0.01f, 50, Method::kExact, StudyFault::kNone},                    // 50 + 1
      {0.1f, 5, Method::kExact, StudyFault::kFewerCasesThanParameters},  // 5 + 1
      {1.0f, 0, Method::kExact, StudyFault::kNoNegativeCase},
      {3000.0f, 1000000, Method::kApprox, StudyFault::kTooManyCases},  // 3E9 > 2^31 - 1
  }};
  EXPECT_EQ(support::ModelOf(support::ExampleParameters()).parameterCount(), 11);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.ratio) + " at " + std::to_string(c.negatives) + " " +
                 Name(c.method));
    EXPECT_EQ(StudyOf(ExampleWithRatio(c.ratio), c.method, c.negatives).fault, c.fault);
  }
  EXPECT_EQ(StudyOf(ExampleWithRatio(3000.0f), Method::kExact, 1000000).fault,
            StudyFault::kTooManyCases);
}

// At ratio 0.01 the report's arithmetic gives 25 and 50 negative cases no
// positive case (it printed powers .054 and .058 for them).
TEST(PowerModel, AStudyTheModelCannotDescribeGetsNoPower) {
  const PowerModel model = Made(ExampleWithRatio(0.01f));
  for (const deruvive::Test& test : {kBivariate, kArea, kTpf}) {
    SCOPED_TRACE(Name(test.kind));
    EXPECT_TRUE(std::isnan(model.Power(Method::kApprox, test, Alternative::kTwoSided, 25, 0.05)));
    EXPECT_TRUE(std::isnan(model.Power(Method::kApprox, test, Alternative::kTwoSided, 50, 0.05)));
    EXPECT_TRUE(std::isnan(model.Power(Method::kExact, test, Alternative::kTwoSided, 25, 0.05)));
    EXPECT_GT(model.Power(Method::kExact, test, Alternative::kTwoSided, 50, 0.05), 0.05);
    EXPECT_GT(model.Power(Method::kApprox, test, Alternative::kTwoSided, 51, 0.05), 0.05);
  }
  for (const double power :
       model.PowersAt(Method::kApprox, {kBivariate, kArea}, Alternative::kTwoSided, 50, {0.05})) {
    EXPECT_TRUE(std::isnan(power));
  }
}

// A target just above alpha is reached by the smallest study of all; the
// search must stop at the smallest one the model can describe.
TEST(SmallestSize, NeverReturnsAStudyTheModelCannotDescribe) {
  for (const float ratio : {1.0f, 0.01f}) {
    const Model study = ExampleWithRatio(ratio);
    const PowerModel model = Made(study);
    for (const Method method : {Method::kApprox, Method::kExact}) {
      SCOPED_TRACE(std::to_string(ratio) + " " + Name(method));
      const SizeResult r =
          SmallestSize(model, method, kBivariate, Alternative::kTwoSided, 0.05, 0.051);
      ASSERT_EQ(r.outcome, Outcome::kFound);
      EXPECT_EQ(StudyOf(study, method, r.negativeCases).fault, StudyFault::kNone);
      EXPECT_NE(StudyOf(study, method, r.negativeCases - 1).fault, StudyFault::kNone);
      EXPECT_GE(r.positiveCases, 1);
      EXPECT_GE(r.negativeCases + r.positiveCases, 11);
    }
  }
}

Model Curves(float aX, float bX, float aY, float bY) {
  return support::ModelOf(
      support::MakeParameters(aX, bX, aY, bY, 0.3f, 0.3f, 1.0f, {0.2f, 0.5f}, {0.2f, 0.5f}));
}

// No effect: the curves do not differ in the direction tested, and the power
// never rises above alpha. Beyond the limit: they do, by too little for a
// million cases. Areas: X 0.5 / sqrt(1 + 0.75^2) = 0.4 = 1.04 / sqrt(1 +
// 2.4^2) of Y (the 3-4-5 and 5-12-13 triangles); 1 / sqrt(2) = 0.707107 for
// X against 0.70711 for Y, a difference of 3E-6 on the probit scale.
TEST(SmallestSize, SaysWhetherTheCurvesDifferOrTheLimitIsTooSmall) {
  struct Case {
    const char* what;
    Model model;
    deruvive::Test test;
    Alternative alternative;
    Outcome outcome;
  };
  const Model example = support::ModelOf(support::ExampleParameters());  // area X .879 > Y .790
  const std::array<Case, 9> cases{{
      {"identical curves", Curves(1, 1, 1, 1), kBivariate, Alternative::kTwoSided,
       Outcome::kNoEffect},
      {"identical curves", Curves(1, 1, 1, 1), kArea, Alternative::kTwoSided, Outcome::kNoEffect},
      {"identical curves", Curves(1, 1, 1, 1), kTpf, Alternative::kYLess, Outcome::kNoEffect},
      {"equal areas", Curves(0.5f, 0.75f, 1.04f, 2.4f), kArea, Alternative::kTwoSided,
       Outcome::kNoEffect},
      {"equal areas", Curves(0.5f, 0.75f, 1.04f, 2.4f), kBivariate, Alternative::kTwoSided,
       Outcome::kFound},
      {"X better, Y greater", example, kArea, Alternative::kYGreater, Outcome::kNoEffect},
      {"X better, Y greater", example, kTpf, Alternative::kYGreater, Outcome::kNoEffect},
      {"X better, Y less", example, kArea, Alternative::kYLess, Outcome::kFound},
      {"nearly equal areas", Curves(1, 1, 0.70711f, 0.0001f), kArea, Alternative::kTwoSided,
       Outcome::kBeyondLimit},
  }};
  for (const Case& c : cases) {
    const PowerModel model = Made(c.model);
    for (const Method method : {Method::kApprox, Method::kExact}) {
      SCOPED_TRACE(std::string(c.what) + ", " + Name(c.test.kind) + " " + Name(c.alternative) +
                   " " + Name(method));
      const SizeResult r = SmallestSize(model, method, c.test, c.alternative, 0.05, 0.8);
      EXPECT_EQ(r.outcome, c.outcome);
      if (c.outcome == Outcome::kNoEffect) {
        EXPECT_LE(r.power, 0.05 + 1e-15);
      }
      if (c.outcome == Outcome::kBeyondLimit) {
        // The exact power of no difference is alpha (the approximate one's
        // normal probabilities leave it a little below).
        if (method == Method::kExact) {
          EXPECT_GT(r.power, 0.05);
        }
        EXPECT_LT(r.power, 0.8);
      }
    }
  }
}

// A set whose 32-bit inversion loses significance and leaves a covariance
// block that is not positive definite: its area test's variance of the
// difference is still positive, so the report's arithmetic gave the area
// test a power (.050) from an impossible covariance. The exact method
// inverts each study's information and gives one.
RunParameters NotPositiveDefiniteSet() {
  return support::MakeParameters(2.823f, 2.722f, 1.26f, 1.955f, 0.662f, -0.424f, 1.0f,
                                 {0.52f, 0.965f},
                                 {0.027f, 0.083f, 0.209f, 0.305f, 0.557f, 0.603f, 0.946f});
}

TEST(PowerModel, NoApproximatePowerFromACovarianceThatIsNotPositiveDefinite) {
  const PowerModel model = Made(support::ModelOf(NotPositiveDefiniteSet()));
  ASSERT_EQ(model.evaluation().inversion.status, CoreStatus::kLossOfSignificance);
  EXPECT_FALSE(model.approxCovariancePositiveDefinite());
  EXPECT_TRUE(
      Made(support::ModelOf(support::ExampleParameters())).approxCovariancePositiveDefinite());
  for (const deruvive::Test& test : {kBivariate, kArea, kTpf}) {
    SCOPED_TRACE(Name(test.kind));
    EXPECT_TRUE(std::isnan(model.Power(Method::kApprox, test, Alternative::kTwoSided, 100, 0.05)));
    EXPECT_EQ(SmallestSize(model, Method::kApprox, test, Alternative::kTwoSided, 0.05, 0.8).outcome,
              Outcome::kNotComputable);
  }
  EXPECT_GT(model.Power(Method::kExact, kBivariate, Alternative::kTwoSided, 100, 0.05), 0.05);
  EXPECT_EQ(
      SmallestSize(model, Method::kExact, kBivariate, Alternative::kTwoSided, 0.05, 0.8).outcome,
      Outcome::kFound);
}

// The size grid's searches share their powers (the targets of one test,
// method and alpha) and the exact method's covariance of each study (all of
// them): each row must be its own search's answer to the last bit, and meet
// the size search's definition (the size reaches the target, the size one
// below does not, by the power the model gives each), whatever the targets'
// order, for every outcome: found, no effect, beyond the limit, not
// computable.
TEST(SizeGrid, EachRowIsTheAnswerOfItsOwnSearch) {
  struct Case {
    const char* what;
    Model model;
  };
  const std::array<Case, 5> cases{{
      {"example", support::ModelOf(support::ExampleParameters())},
      {"ten categories", support::ModelOf(support::MakeParameters(
                             1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f,
                             {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
                             {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}))},
      {"ratio 0.01", ExampleWithRatio(0.01f)},
      {"nearly equal areas", Curves(1, 1, 0.70711f, 0.0001f)},
      {"not positive definite", support::ModelOf(NotPositiveDefiniteSet())},
  }};
  Design design;
  design.tests = {kBivariate, kArea, kTpf, {TestKind::kTpf, 0.3f}};
  design.methods = {Method::kApprox, Method::kExact};
  design.alphas = {0.05, 0.01};
  design.targets = {0.9, 0.051, 0.5, 0.999999, 0.8, 0.3, 0.81};
  const auto same = [](double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); };
  for (const Case& c : cases) {
    const PowerModel model = Made(c.model);
    for (const Alternative alternative : {Alternative::kTwoSided, Alternative::kYGreater}) {
      design.alternative = alternative;
      const std::vector<SizeRow> rows = SizeGrid(model, design);
      ASSERT_EQ(rows.size(), 4u * 2u * 2u * 7u);
      for (const SizeRow& row : rows) {
        SCOPED_TRACE(std::string(c.what) + ", " + Name(row.method) + ", " + Name(row.test.kind) +
                     " " + std::to_string(row.test.fpf) + " " + Name(row.alternative) + ", alpha " +
                     std::to_string(row.alpha) + ", target " + std::to_string(row.target));
        const SizeResult own =
            SmallestSize(model, row.method, row.test, row.alternative, row.alpha, row.target);
        EXPECT_EQ(row.result.outcome, own.outcome);
        EXPECT_EQ(row.result.negativeCases, own.negativeCases);
        EXPECT_EQ(row.result.positiveCases, own.positiveCases);
        EXPECT_TRUE(same(row.result.power, own.power)) << row.result.power << " " << own.power;
        if (own.outcome != Outcome::kFound) continue;
        const auto power = [&](int n) {
          return model.Power(row.method, row.test, row.alternative, n, row.alpha);
        };
        EXPECT_GE(power(own.negativeCases), row.target);
        EXPECT_EQ(power(own.negativeCases), own.power);
        if (own.negativeCases > 1) {
          EXPECT_FALSE(power(own.negativeCases - 1) >= row.target);
        }
      }
    }
  }
}

}  // namespace
}  // namespace deruvive::planning

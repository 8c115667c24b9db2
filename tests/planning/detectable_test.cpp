// The smallest detectable difference: the power at the value found is the
// target (the round trip), the difference shrinks as the study grows, each
// alternative searches its own side, and a power that never reaches the
// target is said, not turned into a number.
#include "planning/detectable.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "support/example_model.h"
#include "support/parameters.h"

namespace deruvive::planning {
namespace {

using Outcome = DetectableResult::Outcome;

constexpr deruvive::Test kBivariate{TestKind::kBivariate, 0.0f};
constexpr deruvive::Test kArea{TestKind::kArea, 0.0f};
constexpr deruvive::Test kTpf{TestKind::kTpf, 0.1f};
constexpr std::array<Method, 2> kMethods{Method::kApprox, Method::kExact};

// Five categories each, so that every test can see a difference of Y's curve.
Model FiveByFive(float bY = 1.1f) {
  return support::ModelOf(support::MakeParameters(
      1.5f, 0.8f, 1.2f, bY, 0.3f, 0.5f, 1.0f, {0.1f, 0.3f, 0.5f, 0.7f}, {0.1f, 0.3f, 0.5f, 0.7f}));
}

// The power of the model with Y's A set to the value found, computed afresh.
double PowerWithA(const Model& model, Method method, const deruvive::Test& test,
                  Alternative alternative, double margin, int n, double alpha, float a) {
  Result<PowerModel> made = PowerModel::Make(model::WithCurveY(model, {a, model.y().b}), true);
  EXPECT_TRUE(made.ok());
  return made.value().Power(method, test, alternative, n, alpha, margin);
}

// (The bivariate test with Y's B held at X's: from A of Y = A of X, where
// the curves are the same, its power rises from alpha.)
TEST(Detectable, ThePowerAtTheValueFoundIsTheTarget) {
  struct Case {
    deruvive::Test test;
    Alternative alternative;
    double margin;
    SolveFor solveFor;
  };
  const std::array<Case, 6> cases{{
      {kArea, Alternative::kTwoSided, 0.0, SolveFor::kAucY},
      {kBivariate, Alternative::kTwoSided, 0.0, SolveFor::kAY},
      {kTpf, Alternative::kYGreater, 0.0, SolveFor::kTpfY},
      {kArea, Alternative::kYLess, 0.0, SolveFor::kAucY},
      {kArea, Alternative::kNonInferior, 0.05, SolveFor::kAucY},
      {kArea, Alternative::kEquivalent, 0.1, SolveFor::kAucY},
  }};
  for (const Case& c : cases) {
    const Model model = FiveByFive(c.test.kind == TestKind::kBivariate ? 0.8f : 1.1f);
    for (const Method method : kMethods) {
      for (const double target : {0.5, 0.8, 0.9}) {
        SCOPED_TRACE(std::string(Name(c.test.kind)) + " " + Name(c.alternative) + " " +
                     Name(method) + " target " + std::to_string(target));
        const DetectableResult r = Detectable(model, method, c.test, c.alternative, c.margin, 300,
                                              0.05, target, c.solveFor);
        ASSERT_EQ(r.outcome, Outcome::kFound);
        const double power =
            PowerWithA(model, method, c.test, c.alternative, c.margin, 300, 0.05, r.aY);
        EXPECT_EQ(power, r.power);
        EXPECT_GE(power, target);
        EXPECT_NEAR(power, target, 5e-4);
        // One float step further towards X's side, the target is not reached.
        const float back = std::nextafter(
            r.aY, c.alternative == Alternative::kYLess || c.alternative == Alternative::kEquivalent
                      ? 100.0f
                      : -100.0f);
        EXPECT_LT(PowerWithA(model, method, c.test, c.alternative, c.margin, 300, 0.05, back),
                  target);
      }
    }
  }
}

TEST(Detectable, EachAlternativeSearchesItsOwnSideAndTheDifferenceShrinksWithTheSize) {
  const Model model = FiveByFive();
  for (const Method method : kMethods) {
    SCOPED_TRACE(Name(method));
    double previous = 1.0;
    for (const int n : {100, 200, 400, 800}) {
      const DetectableResult up = Detectable(model, method, kArea, Alternative::kTwoSided, 0.0, n,
                                             0.05, 0.8, SolveFor::kAucY);
      const DetectableResult down =
          Detectable(model, method, kArea, Alternative::kYLess, 0.0, n, 0.05, 0.8, SolveFor::kAucY);
      ASSERT_EQ(up.outcome, Outcome::kFound);
      ASSERT_EQ(down.outcome, Outcome::kFound);
      EXPECT_GT(up.valueY, up.valueX);
      EXPECT_LT(down.valueY, down.valueX);
      EXPECT_LT(up.valueY - up.valueX, previous) << n;
      previous = up.valueY - up.valueX;
    }
    // Non-inferiority with a margin of .1 is shown with the power for Y a
    // little below X at a large study: the lowest value lies within the margin.
    const DetectableResult ni = Detectable(model, method, kArea, Alternative::kNonInferior, 0.1,
                                           2000, 0.05, 0.8, SolveFor::kAucY);
    ASSERT_EQ(ni.outcome, Outcome::kFound);
    EXPECT_LT(ni.valueY, ni.valueX);
    EXPECT_GT(ni.valueY, ni.valueX - 0.1);
  }
}

// The example's Y has three categories, with no cutoff near an FPF of .1:
// its TPF test at that FPF never reaches a power of .8 at 200 cases however
// good Y is (it peaks near .77 and falls again as Y's positives crowd into
// its top category), and no study of 5 cases reaches any power.
TEST(Detectable, SaysWhenNoValueWithinTheRangeReachesThePower) {
  const Model example = support::ModelOf(support::ExampleParameters());
  for (const Method method : kMethods) {
    SCOPED_TRACE(Name(method));
    EXPECT_EQ(Detectable(example, method, kTpf, Alternative::kTwoSided, 0.0, 200, 0.05, 0.8,
                         SolveFor::kAucY)
                  .outcome,
              Outcome::kNone);
    EXPECT_EQ(Detectable(example, method, kTpf, Alternative::kTwoSided, 0.0, 200, 0.05, 0.7,
                         SolveFor::kAucY)
                  .outcome,
              Outcome::kFound);
    EXPECT_NE(Detectable(example, method, kArea, Alternative::kTwoSided, 0.0, 5, 0.05, 0.8,
                         SolveFor::kAucY)
                  .outcome,
              Outcome::kFound);
  }
}

}  // namespace
}  // namespace deruvive::planning

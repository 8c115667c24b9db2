// The area and TPF tests against a margin: the invariants of non-inferiority
// and equivalence with identical curves, the two methods against each other,
// the power against the closed form from the test's own standard error, and
// the TPF scale's delta-method gradient against numerical derivatives.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "exact/curve_tests.h"
#include "exact/margin_tests.h"
#include "exact/normal.h"
#include "planning/planning.h"
#include "support/example_model.h"
#include "support/parameters.h"

namespace deruvive::planning {
namespace {

constexpr Test kArea{TestKind::kArea, 0.0f};
constexpr Test kTpf{TestKind::kTpf, 0.1f};
constexpr std::array<Test, 2> kMarginTests{kArea, kTpf};
constexpr std::array<Method, 2> kMethods{Method::kApprox, Method::kExact};
constexpr double kAlpha = 0.05;

PowerModel Made(const Model& model) {
  Result<PowerModel> made = PowerModel::Make(model, true);
  EXPECT_TRUE(made.ok());
  return std::move(made).value();
}

// Five categories each, X's curve given to Y as well.
Model IdenticalCurves() {
  return support::ModelOf(support::MakeParameters(1.5f, 0.8f, 1.5f, 0.8f, 0.3f, 0.5f, 1.0f,
                                                  {0.1f, 0.3f, 0.5f, 0.7f},
                                                  {0.1f, 0.3f, 0.5f, 0.7f}));
}

std::string Trace(const deruvive::Test& test, Method method) {
  return std::string(Name(test.kind)) + " " + Name(method);
}

TEST(NonInferiority, WithIdenticalCurvesRisesFromAlphaAtNoMarginTowardsOne) {
  const PowerModel model = Made(IdenticalCurves());
  for (const deruvive::Test& test : kMarginTests) {
    for (const Method method : kMethods) {
      SCOPED_TRACE(Trace(test, method));
      const auto power = [&](int n, double margin) {
        return model.Power(method, test, Alternative::kNonInferior, n, kAlpha, margin);
      };
      // At D = 0 the statistic is N(0, 1): the power is alpha at every size
      // (the approximate method's critical value is A&S 26.2.23's, within 4.5E-4).
      for (const int n : {25, 200, 5000}) EXPECT_NEAR(power(n, 0.0), kAlpha, 1e-4);
      double previous = kAlpha;
      for (const double margin : {0.01, 0.02, 0.05, 0.1, 0.2}) {
        EXPECT_GT(power(200, margin), previous) << "margin " << margin;
        previous = power(200, margin);
      }
      previous = kAlpha;
      for (const int n : {50, 100, 400, 1600}) {
        EXPECT_GT(power(n, 0.05), previous) << n << " cases";
        previous = power(n, 0.05);
      }
      EXPECT_GT(power(100000, 0.05), 0.999);
      EXPECT_GT(power(200, 0.5), 0.999);
    }
  }
}

TEST(Equivalence, WithIdenticalCurvesIsNothingAtNoMarginAndTendsToOneWithTheSize) {
  const PowerModel model = Made(IdenticalCurves());
  for (const deruvive::Test& test : kMarginTests) {
    for (const Method method : kMethods) {
      SCOPED_TRACE(Trace(test, method));
      const auto power = [&](int n, double margin) {
        return model.Power(method, test, Alternative::kEquivalent, n, kAlpha, margin);
      };
      for (const int n : {25, 200, 5000, 1000000}) EXPECT_EQ(power(n, 0.0), 0.0) << n;
      double previous = 0.0;
      for (const int n : {1000, 4000, 16000, 64000}) {
        EXPECT_GE(power(n, 0.05), previous) << n << " cases";
        previous = power(n, 0.05);
      }
      EXPECT_GT(power(1000000, 0.05), 0.999);
    }
  }
}

// A size search against a margin finds a size where the curves lie within
// it, and none (no effect) where they do not: the true area of Y is about
// .08 below X's in the example.
TEST(MarginSize, IsFoundInsideTheMarginAndIsNoEffectOutsideIt) {
  const PowerModel model = Made(support::ModelOf(support::ExampleParameters()));
  using Outcome = SizeResult::Outcome;
  for (const Method method : kMethods) {
    SCOPED_TRACE(Name(method));
    EXPECT_EQ(
        SmallestSize(model, method, kArea, Alternative::kNonInferior, kAlpha, 0.8, 0.15).outcome,
        Outcome::kFound);
    EXPECT_EQ(
        SmallestSize(model, method, kArea, Alternative::kNonInferior, kAlpha, 0.8, 0.05).outcome,
        Outcome::kNoEffect);
    EXPECT_EQ(
        SmallestSize(model, method, kArea, Alternative::kEquivalent, kAlpha, 0.8, 0.05).outcome,
        Outcome::kNoEffect);
  }
}

// The exact method's power against Phi(m - mu - z_c) and the TOST formula
// from the standard error of the test's own statistic, with critical values
// from the normal quantile; and the approximate method within 2E-3 of it
// (32-bit arithmetic with published approximations, a separate computation).
TEST(MarginPower, MatchesTheClosedFormAndTheOtherMethod) {
  const Model example = support::ModelOf(support::ExampleParameters());
  const PowerModel model = Made(example);
  const exact::ModelParameters typed = model::ToExact(example);
  const exact::PreparedModel prepared = exact::PrepareModel(typed);
  const double zc = exact::NormalUpperQuantile(kAlpha);
  for (const deruvive::Test& test : kMarginTests) {
    for (const int n : {100, 400}) {
      const exact::CovarianceResult covariance =
          exact::CurveCovarianceOf(exact::StudyInformation(prepared.information, n, n));
      ASSERT_EQ(covariance.status, exact::Status::kOk);
      const exact::NormalStatistic s = exact::NormalTestAt(
          exact::MarginDifference(prepared.curves, test.kind, TypedValue(test.fpf)),
          covariance.covariance);
      for (const double margin : {0.1, 0.2}) {
        SCOPED_TRACE(std::string(Name(test.kind)) + " at " + std::to_string(n) + ", margin " +
                     std::to_string(margin));
        const double mu = s.difference / s.standardError;
        const double m = margin / s.standardError;
        const double nonInferior = exact::NormalLowerTail(m - mu - zc);
        const double equivalent = std::fmax(
            0.0, exact::NormalLowerTail(m - mu - zc) - exact::NormalLowerTail(-m - mu + zc));
        const auto power = [&](Method method, Alternative alternative) {
          return model.Power(method, test, alternative, n, kAlpha, margin);
        };
        EXPECT_NEAR(power(Method::kExact, Alternative::kNonInferior), nonInferior, 1e-12);
        EXPECT_NEAR(power(Method::kExact, Alternative::kEquivalent), equivalent, 1e-12);
        EXPECT_NEAR(power(Method::kApprox, Alternative::kNonInferior), nonInferior, 2e-3);
        EXPECT_NEAR(power(Method::kApprox, Alternative::kEquivalent), equivalent, 2e-3);
      }
    }
  }
}

TEST(LinearisedTpfValueDifference, GradientMatchesCentralDifferences) {
  const exact::CurveParameters curves{1.5, 0.8, 1.2, 1.1};
  const double fpf = 0.1;
  const exact::NormalDifference d = exact::LinearisedTpfValueDifference(curves, fpf);
  ASSERT_EQ(d.status, exact::Status::kOk);
  constexpr double kStep = 1e-6;
  for (int k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    const auto shifted = [&](double h) {
      exact::CurveParameters c = curves;
      double* values[4] = {&c.aX, &c.bX, &c.aY, &c.bY};
      *values[k] += h;
      return exact::LinearisedTpfValueDifference(c, fpf).difference;
    };
    EXPECT_NEAR(d.gradient[static_cast<std::size_t>(k)],
                (shifted(kStep) - shifted(-kStep)) / (2 * kStep), 1e-8);
  }
  EXPECT_NEAR(d.valueX, exact::BinormalTpf(1.5, 0.8, fpf), 1e-15);
}

}  // namespace
}  // namespace deruvive::planning

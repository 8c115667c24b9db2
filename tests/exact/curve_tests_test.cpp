// Statistics, p-values and exact power of the bivariate, area and TPF tests
// against independent series, published quantiles and closed forms.
#include "exact/curve_tests.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "oracles.h"

namespace deruvive::exact {
namespace {

using testing::Phi;
using testing::UpperPhi;

// Published upper quantiles of the standard normal distribution.
constexpr double kZ995 = 2.5758293035489004;  // two-sided 0.01
constexpr double kZ975 = 1.959963984540054;   // two-sided 0.05
constexpr double kZ95 = 1.6448536269514722;   // two-sided 0.10, one-sided 0.05
constexpr double kZ99 = 2.3263478740408408;   // one-sided 0.01

// P(chi2'(2, lambda) > q) as the Poisson mixture of central chi-square tails
// with 2 + 2k degrees of freedom, each in closed form:
// P(chi2(2m) > q) = exp(-q/2) sum_{i < m} (q/2)^i / i!.
double NoncentralTailBySeries(double lambda, double q) {
  const double half = lambda / 2.0;
  const int terms = static_cast<int>(half + 40.0 * std::sqrt(half) + 60.0);
  double centralTerm = std::exp(-q / 2.0);  // (q/2)^i / i! exp(-q/2), i = 0
  double centralTail = centralTerm;         // m = 1
  double sum = 0.0;
  for (int k = 0; k < terms; ++k) {
    const double weight = std::exp(-half + k * std::log(half) - std::lgamma(k + 1.0));
    sum += weight * centralTail;
    centralTerm *= (q / 2.0) / (k + 1);
    centralTail += centralTerm;
  }
  return sum;
}

TEST(BivariatePower, MatchesThePoissonMixtureOfCentralTails) {
  for (const double lambda : {0.5, 1.0, 5.0, 10.0, 30.0, 100.0, 300.0}) {
    for (const double alpha : {0.01, 0.05, 0.10}) {
      SCOPED_TRACE(::testing::Message() << "lambda " << lambda << " alpha " << alpha);
      const double expected = NoncentralTailBySeries(lambda, -2.0 * std::log(alpha));
      EXPECT_NEAR(BivariatePower(lambda, alpha), expected, 1e-13 * expected + 1e-15);
    }
  }
}

TEST(BivariatePower, NoncentralityZeroGivesTheLevel) {
  for (const double alpha : {0.001, 0.01, 0.05, 0.10, 0.5}) {
    SCOPED_TRACE(alpha);
    // For 2 degrees of freedom the upper-alpha quantile is -2 ln alpha.
    EXPECT_NEAR(BivariateCriticalValue(alpha), -2.0 * std::log(alpha), 1e-13);
    EXPECT_NEAR(BivariatePower(0.0, alpha), alpha, 1e-15);
    EXPECT_NEAR(BivariatePValue(-2.0 * std::log(alpha)), alpha, 1e-15);
  }
  EXPECT_TRUE(std::isnan(BivariatePower(-1.0, 0.05)));
  EXPECT_TRUE(std::isnan(BivariatePower(1.0, 0.0)));
  EXPECT_TRUE(std::isnan(BivariatePower(1.0, 1.0)));
  EXPECT_EQ(BivariatePValue(0.0), 1.0);
}

TEST(NormalTestPower, TwoAndOneSidedForms) {
  struct Row {
    double mu, alpha;
    Alternative alternative;
    double expected;
  };
  const std::array<Row, 9> rows{{
      {0.0, 0.05, Alternative::kTwoSided, 0.05},
      {1.0, 0.01, Alternative::kTwoSided, UpperPhi(kZ995 + 1.0) + UpperPhi(kZ995 - 1.0)},
      {-3.0, 0.05, Alternative::kTwoSided, UpperPhi(kZ975 - 3.0) + UpperPhi(kZ975 + 3.0)},
      {3.0, 0.10, Alternative::kTwoSided, UpperPhi(kZ95 + 3.0) + UpperPhi(kZ95 - 3.0)},
      // Y greater than X: a negative difference, rejected below -z_c.
      {0.0, 0.05, Alternative::kYGreater, 0.05},
      {-2.0, 0.01, Alternative::kYGreater, Phi(-kZ99 + 2.0)},
      {2.0, 0.05, Alternative::kYGreater, Phi(-kZ95 - 2.0)},
      // Y less than X: a positive difference, rejected above z_c.
      {2.0, 0.05, Alternative::kYLess, UpperPhi(kZ95 - 2.0)},
      {-2.0, 0.05, Alternative::kYLess, UpperPhi(kZ95 + 2.0)},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "mu " << row.mu << " alpha " << row.alpha << " "
                                      << static_cast<int>(row.alternative));
    EXPECT_NEAR(NormalTestPower(row.mu, row.alpha, row.alternative), row.expected,
                2e-15 * row.expected + 1e-17);
  }
  EXPECT_NEAR(NormalCriticalValue(0.05, Alternative::kTwoSided), kZ975, 1e-15);
  EXPECT_NEAR(NormalCriticalValue(0.05, Alternative::kYGreater), kZ95, 1e-15);
  EXPECT_TRUE(std::isnan(NormalTestPower(1.0, 1.5, Alternative::kTwoSided)));
}

TEST(NormalTestPValue, TailsOfTheStatistic) {
  EXPECT_NEAR(NormalTestPValue(kZ975, Alternative::kTwoSided), 0.05, 1e-16);
  EXPECT_NEAR(NormalTestPValue(-kZ975, Alternative::kTwoSided), 0.05, 1e-16);
  EXPECT_NEAR(NormalTestPValue(-kZ95, Alternative::kYGreater), 0.05, 1e-16);
  EXPECT_NEAR(NormalTestPValue(kZ95, Alternative::kYLess), 0.05, 1e-16);
  EXPECT_NEAR(NormalTestPValue(kZ95, Alternative::kYGreater), 0.95, 1e-15);
}

// A covariance without cross-condition terms: X's and Y's blocks only.
CurveCovariance BlockCovariance() {
  CurveCovariance s;
  s.element = {{{0.020, -0.006, 0.0, 0.0},
                {-0.006, 0.015, 0.0, 0.0},
                {0.0, 0.0, 0.030, 0.004},
                {0.0, 0.0, 0.004, 0.010}}};
  return s;
}

// A covariance with cross-condition terms, positive definite.
CurveCovariance CorrelatedCovariance() {
  CurveCovariance s;
  s.element = {{{0.020, -0.006, 0.008, -0.001},
                {-0.006, 0.015, -0.002, 0.005},
                {0.008, -0.002, 0.030, 0.004},
                {-0.001, 0.005, 0.004, 0.010}}};
  return s;
}

TEST(BivariateTest, QuadraticFormOfTheDifferences) {
  const CurveParameters curves{1.4, 0.9, 1.0, 1.2};
  const BivariateStatistic statistic = BivariateTest(curves, BlockCovariance());
  ASSERT_EQ(statistic.status, Status::kOk);
  // V = S_X + S_Y when the conditions' estimates are uncorrelated.
  const double va = 0.050, vb = 0.025, c = -0.002;
  const double dA = 0.4, dB = -0.3;
  const double expected = (vb * dA * dA - 2.0 * c * dA * dB + va * dB * dB) / (va * vb - c * c);
  EXPECT_NEAR(statistic.chiSquare, expected, 1e-13);
  EXPECT_NEAR(statistic.varianceA, va, 1e-17);
  EXPECT_NEAR(statistic.covarianceAB, c, 1e-17);
}

TEST(AreaTest, DeltaMethodVarianceOfTheDifference) {
  const CurveParameters curves{1.4, 0.9, 1.0, 1.2};
  const CurveCovariance s = CorrelatedCovariance();
  const auto area = [](double a, double b) { return Phi(a / std::sqrt(1.0 + b * b)); };
  // The gradient of area X minus area Y by central differences.
  const double h = 1e-6;
  const std::array<double, 4> g{
      (area(1.4 + h, 0.9) - area(1.4 - h, 0.9)) / (2 * h),
      (area(1.4, 0.9 + h) - area(1.4, 0.9 - h)) / (2 * h),
      -(area(1.0 + h, 1.2) - area(1.0 - h, 1.2)) / (2 * h),
      -(area(1.0, 1.2 + h) - area(1.0, 1.2 - h)) / (2 * h),
  };
  double variance = 0.0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) variance += g[i] * s.element[i][j] * g[j];
  }
  const NormalStatistic statistic = AreaTest(curves, s);
  ASSERT_EQ(statistic.status, Status::kOk);
  EXPECT_NEAR(statistic.valueX, area(1.4, 0.9), 1e-15);
  EXPECT_NEAR(statistic.valueY, area(1.0, 1.2), 1e-15);
  EXPECT_NEAR(statistic.difference, area(1.4, 0.9) - area(1.0, 1.2), 1e-15);
  EXPECT_NEAR(statistic.standardError, std::sqrt(variance), 1e-9);
  EXPECT_NEAR(statistic.z, statistic.difference / std::sqrt(variance), 1e-8);
}

// The deviates a - b c of the TPFs, with the variance written out for each
// condition and the cross covariance.
TEST(TpfTest, DifferenceOfTheDeviatesAndItsVariance) {
  const CurveParameters curves{1.4, 0.9, 1.0, 1.2};
  const CurveCovariance s = CorrelatedCovariance();
  const auto& e = s.element;
  const double c = kZ95;  // FPF 0.05
  const double varX = e[0][0] - 2.0 * c * e[0][1] + c * c * e[1][1];
  const double varY = e[2][2] - 2.0 * c * e[2][3] + c * c * e[3][3];
  const double cov = e[0][2] - c * e[0][3] - c * e[1][2] + c * c * e[1][3];
  const NormalStatistic statistic = TpfTest(curves, s, 0.05);
  ASSERT_EQ(statistic.status, Status::kOk);
  EXPECT_NEAR(statistic.valueX, Phi(1.4 - 0.9 * c), 1e-15);
  EXPECT_NEAR(statistic.valueY, Phi(1.0 - 1.2 * c), 1e-15);
  EXPECT_NEAR(statistic.difference, (1.4 - 0.9 * c) - (1.0 - 1.2 * c), 1e-14);
  EXPECT_NEAR(statistic.standardError, std::sqrt(varX - 2.0 * cov + varY), 1e-15);
  EXPECT_EQ(TpfTest(curves, s, 0.0).status, Status::kInvalidParameters);
  EXPECT_EQ(TpfTest(curves, s, 1.0).status, Status::kInvalidParameters);
}

// Y's curve above X's: every difference is negative, and "Y greater than X"
// is the one-sided alternative that sees it, for the area and the TPF alike.
TEST(CurveTests, YGreaterThanXIsANegativeDifferenceForEveryTest) {
  const CurveParameters curves{0.8, 1.0, 1.6, 1.0};
  const CurveCovariance s = CorrelatedCovariance();
  for (const NormalStatistic& statistic : {AreaTest(curves, s), TpfTest(curves, s, 0.1)}) {
    ASSERT_EQ(statistic.status, Status::kOk);
    EXPECT_GT(statistic.valueY, statistic.valueX);
    EXPECT_LT(statistic.z, 0.0);
    EXPECT_LT(NormalTestPValue(statistic.z, Alternative::kYGreater), 0.5);
    EXPECT_GT(NormalTestPower(statistic.z, 0.05, Alternative::kYGreater),
              NormalTestPower(statistic.z, 0.05, Alternative::kTwoSided));
    EXPECT_LT(NormalTestPower(statistic.z, 0.05, Alternative::kYLess), 0.05);
  }
}

TEST(CurveTests, DegenerateCovarianceGivesAStatus) {
  const CurveParameters curves{1.4, 0.9, 1.0, 1.2};
  const CurveCovariance zero;
  EXPECT_EQ(BivariateTest(curves, zero).status, Status::kDegenerateVariance);
  EXPECT_TRUE(std::isnan(BivariateTest(curves, zero).chiSquare));
  EXPECT_EQ(AreaTest(curves, zero).status, Status::kDegenerateVariance);
  EXPECT_TRUE(std::isnan(AreaTest(curves, zero).z));
  EXPECT_EQ(TpfTest(curves, zero, 0.1).status, Status::kDegenerateVariance);
  // X's and Y's estimates identical: the differences of the parameters, and
  // of the TPF deviates, have no variance, while the area difference (whose
  // gradient differs between the curves) keeps some.
  CurveCovariance same;
  same.element = {{{0.02, 0.01, 0.02, 0.01},
                   {0.01, 0.03, 0.01, 0.03},
                   {0.02, 0.01, 0.02, 0.01},
                   {0.01, 0.03, 0.01, 0.03}}};
  EXPECT_EQ(BivariateTest(curves, same).status, Status::kDegenerateVariance);
  EXPECT_EQ(TpfTest(curves, same, 0.1).status, Status::kDegenerateVariance);
  EXPECT_TRUE(std::isnan(TpfTest(curves, same, 0.1).z));
  EXPECT_EQ(AreaTest(curves, same).status, Status::kOk);
}

TEST(CurveCovarianceOf, IsTheCurveBlockOfTheInverse) {
  Matrix information = ZeroMatrix(10);
  for (int i = 0; i < 10; ++i) {
    for (int j = 0; j < 10; ++j) information(i, j) = (i == j ? 12.0 : 0.0) + std::cos(i - j) + 1.0;
  }
  const InversionResult inverse = InvertPositiveDefinite(information);
  const CovarianceResult block = CurveCovarianceOf(information);
  ASSERT_EQ(block.status, Status::kOk);
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      EXPECT_NEAR(block.covariance.element[i][j], inverse.inverse(i, j), 1e-16);
      EXPECT_EQ(block.covariance.element[i][j], block.covariance.element[j][i]);
      EXPECT_EQ(CurveBlock(inverse.inverse).element[i][j], inverse.inverse(i, j));
    }
  }
  EXPECT_EQ(CurveCovarianceOf(ZeroMatrix(10)).status, Status::kNotPositiveDefinite);
}

// The leading four columns of the inverse by forward and back substitution of
// each unit vector on its own, in the order of SolveFactored: the covariance
// must have their bits.
TEST(CurveCovarianceOf, HasTheBitsOfSubstitutionColumnByColumn) {
  for (const int n : {4, 5, 10, 17, 24}) {
    SCOPED_TRACE(n);
    Matrix information = ZeroMatrix(n);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j)
        information(i, j) = (i == j ? n + 2.0 : 0.0) + std::cos(i - 2 * j);
    }
    for (int i = 0; i < n; ++i) {  // symmetric
      for (int j = 0; j < i; ++j) information(j, i) = information(i, j);
    }
    const CholeskyFactor factor = CholeskyFactorOf(information);
    const CovarianceResult block = CurveCovarianceOf(information);
    ASSERT_EQ(block.status, Status::kOk);
    for (int j = 0; j < 4; ++j) {
      Vector unit = ZeroVector(n);
      unit[j] = 1.0;
      const Vector column = SolveFactored(factor, unit);
      for (int i = 0; i <= j; ++i)
        EXPECT_EQ(block.covariance.element[i][j], column[i]) << i << ", " << j;
    }
  }
}

}  // namespace
}  // namespace deruvive::exact

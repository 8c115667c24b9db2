#include "exact/curve_tests.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <cmath>

#include "exact/math_policy.h"
#include "exact/normal.h"

namespace deruvive::exact {
namespace {

using Gradient = std::array<double, 4>;  // with respect to aX, bX, aY, bY

constexpr int kCurveParameters = 4;
constexpr double kBivariateDegrees = 2.0;

// g' S h, with the sum of the magnitudes of its terms, against which a
// result that cancelled away is recognised.
struct Form {
  double value = 0, scale = 0;
};

Form Bilinear(const Gradient& g, const CurveCovariance& s, const Gradient& h) {
  Form form;
  for (int i = 0; i < kCurveParameters; ++i) {
    for (int j = 0; j < kCurveParameters; ++j) {
      const double term = g[i] * s.element[i][j] * h[j];
      form.value += term;
      form.scale += std::fabs(term);
    }
  }
  return form;
}

bool PositiveVariance(const Form& variance) {
  return std::isfinite(variance.value) && variance.value > kPivotTolerance * variance.scale &&
         variance.value > 0.0;
}

bool AlphaValid(double alpha) {
  return alpha > 0.0 && alpha < 1.0;
}

// The derivatives of the area Phi(a / sqrt(1 + b^2)) with respect to a and b.
std::array<double, 2> AreaDerivatives(double a, double b) {
  const double q = 1.0 + b * b;
  const double root = std::sqrt(q);
  const double density = NormalDensity(a / root);
  return {density / root, -density * a * b / (q * root)};
}

// Row i of the four columns solved side by side: columns 0 and 1, 2 and 3.
using InverseRow = std::array<DoublePair, kCurveParameters / 2>;

// sum -= l x, lane by lane: one product and one difference each, as in
// substitution of one column.
void SubtractScaled(InverseRow& sum, double l, const InverseRow& x) {
  const DoublePair factorPair{l, l};
  sum[0] -= factorPair * x[0];
  sum[1] -= factorPair * x[1];
}

InverseRow DividedByPivot(const InverseRow& sum, double d) {
  const DoublePair pivot{d, d};
  return {sum[0] / pivot, sum[1] / pivot};
}

// Columns 0..3 of A^-1 from the factor L of A: L y = e_j, then L' x = y,
// by the operations of SolveFactored in its order, the four columns side by
// side (row i of `x` holds their elements i) so that their chains of
// operations, each serial, overlap. Above row j, y of e_j is exactly +0 (+0
// minus products with +0, over a positive pivot), and so the terms of those
// rows in the sums below change no sum (each sum starts at +0 or 1 and is
// never -0): the columns run over the same rows, which keeps the bits of
// substitution from row j (L is finite once factored). A column beyond the
// matrix is the zero vector, whose solution is +0 as well.
std::array<Vector, kCurveParameters> LeadingInverseColumns(const CholeskyFactor& factor) {
  const Matrix& lower = factor.lower;
  const int n = lower.size;
  std::array<InverseRow, kMaxParameters> x{};
  for (int i = 0; i < n; ++i) {  // L y = e_j
    InverseRow sum{};
    if (i < kCurveParameters) sum[i / 2][i % 2] = 1.0;
    for (int k = 0; k < i; ++k) SubtractScaled(sum, lower(i, k), x[k]);
    x[i] = DividedByPivot(sum, lower(i, i));
  }
  for (int i = n - 1; i >= 0; --i) {  // L' x = y
    InverseRow sum = x[i];
    for (int k = i + 1; k < n; ++k) SubtractScaled(sum, lower(k, i), x[k]);
    x[i] = DividedByPivot(sum, lower(i, i));
  }
  std::array<Vector, kCurveParameters> columns{};
  for (int j = 0; j < kCurveParameters; ++j) {
    columns[j] = ZeroVector(n);
    for (int i = 0; i < n; ++i) columns[j][i] = x[i][j / 2][j % 2];
  }
  return columns;
}

}  // namespace

CurveCovariance CurveBlock(const Matrix& covariance) {
  CurveCovariance block;
  for (int i = 0; i < kCurveParameters; ++i) {
    for (int j = 0; j < kCurveParameters; ++j) block.element[i][j] = covariance(i, j);
  }
  return block;
}

CovarianceResult CurveCovarianceOf(const Matrix& information) {
  CovarianceResult result;
  const CholeskyFactor factor = CholeskyFactorOf(information);
  result.status = factor.status;
  if (factor.status != Status::kOk) {
    for (auto& row : result.covariance.element) row.fill(std::nan(""));
    return result;
  }
  const std::array<Vector, kCurveParameters> columns = LeadingInverseColumns(factor);
  // The upper triangle from the columns, mirrored: exactly symmetric.
  for (int j = 0; j < kCurveParameters; ++j) {
    for (int i = 0; i <= j; ++i) {
      result.covariance.element[i][j] = columns[j][i];
      result.covariance.element[j][i] = columns[j][i];
    }
  }
  return result;
}

double BinormalArea(double a, double b) {
  return NormalLowerTail(a / std::sqrt(1.0 + b * b));
}

double BinormalTpf(double a, double b, double fpf) {
  return NormalLowerTail(a - b * NormalUpperQuantile(fpf));
}

BivariateStatistic BivariateTest(const CurveParameters& curves, const CurveCovariance& covariance) {
  constexpr Gradient kA{1.0, 0.0, -1.0, 0.0};  // aX - aY
  constexpr Gradient kB{0.0, 1.0, 0.0, -1.0};  // bX - bY
  BivariateStatistic statistic;
  statistic.differenceA = curves.aX - curves.aY;
  statistic.differenceB = curves.bX - curves.bY;
  const Form va = Bilinear(kA, covariance, kA);
  const Form vb = Bilinear(kB, covariance, kB);
  statistic.varianceA = va.value;
  statistic.varianceB = vb.value;
  statistic.covarianceAB = Bilinear(kA, covariance, kB).value;
  const double det = va.value * vb.value - statistic.covarianceAB * statistic.covarianceAB;
  if (!PositiveVariance(va) || !PositiveVariance(vb) ||
      !(det > kPivotTolerance * va.value * vb.value) || !std::isfinite(det)) {
    statistic.status = Status::kDegenerateVariance;
    statistic.chiSquare = std::nan("");
    return statistic;
  }
  const double dA = statistic.differenceA, dB = statistic.differenceB;
  statistic.chiSquare =
      (vb.value * dA * dA - 2.0 * statistic.covarianceAB * dA * dB + va.value * dB * dB) / det;
  return statistic;
}

double BivariateCriticalValue(double alpha) {
  if (!AlphaValid(alpha)) return std::nan("");
  const boost::math::chi_squared_distribution<double, MathPolicy> chi2(kBivariateDegrees);
  return boost::math::quantile(boost::math::complement(chi2, alpha));
}

double BivariatePower(double noncentrality, double alpha) {
  if (!AlphaValid(alpha)) return std::nan("");
  return BivariatePowerBeyond(noncentrality, BivariateCriticalValue(alpha));
}

// An invalid alpha gives a NaN critical value, and NaN before any other test.
double BivariatePowerBeyond(double noncentrality, double criticalValue) {
  if (std::isnan(criticalValue) || !(noncentrality >= 0.0)) return std::nan("");
  if (std::isinf(noncentrality)) return 1.0;
  const boost::math::non_central_chi_squared_distribution<double, MathPolicy> chi2(
      kBivariateDegrees, noncentrality);
  return boost::math::cdf(boost::math::complement(chi2, criticalValue));
}

double BivariatePValue(double chiSquare) {
  if (!(chiSquare >= 0.0)) return std::nan("");
  if (std::isinf(chiSquare)) return 0.0;
  const boost::math::chi_squared_distribution<double, MathPolicy> chi2(kBivariateDegrees);
  return boost::math::cdf(boost::math::complement(chi2, chiSquare));
}

NormalStatistic AreaTest(const CurveParameters& curves, const CurveCovariance& covariance) {
  return NormalTestAt(LinearisedAreaDifference(curves), covariance);
}

NormalStatistic TpfTest(const CurveParameters& curves, const CurveCovariance& covariance,
                        double fpf) {
  return NormalTestAt(LinearisedTpfDifference(curves, fpf), covariance);
}

NormalDifference LinearisedAreaDifference(const CurveParameters& curves) {
  const auto [daX, dbX] = AreaDerivatives(curves.aX, curves.bX);
  const auto [daY, dbY] = AreaDerivatives(curves.aY, curves.bY);
  const double areaX = BinormalArea(curves.aX, curves.bX);
  const double areaY = BinormalArea(curves.aY, curves.bY);
  return {Status::kOk, areaX, areaY, areaX - areaY, {daX, dbX, -daY, -dbY}};
}

TpfDeviates TpfDeviatesAt(const CurveParameters& curves, double fpf) {
  TpfDeviates d;
  d.cutoff = NormalUpperQuantile(fpf);
  if (!std::isfinite(d.cutoff)) return d;
  d.x = curves.aX - curves.bX * d.cutoff;
  d.y = curves.aY - curves.bY * d.cutoff;
  return d;
}

NormalDifference InvalidTpfDifference() {
  const double nan = std::nan("");
  return {Status::kInvalidParameters, nan, nan, nan, {}};
}

NormalDifference LinearisedTpfDifference(const CurveParameters& curves, double fpf) {
  const TpfDeviates d = TpfDeviatesAt(curves, fpf);
  if (!std::isfinite(d.cutoff)) return InvalidTpfDifference();
  const double c = d.cutoff;
  return {Status::kOk, NormalLowerTail(d.x), NormalLowerTail(d.y), d.x - d.y, {1.0, -c, -1.0, c}};
}

// The statistic z = difference / its standard error; an invalid difference
// (a TPF test's FPF outside (0, 1)) gives its status and NaN throughout.
NormalStatistic NormalTestAt(const NormalDifference& d, const CurveCovariance& covariance) {
  NormalStatistic statistic;
  statistic.valueX = d.valueX;
  statistic.valueY = d.valueY;
  statistic.difference = d.difference;
  if (d.status != Status::kOk) {
    statistic.status = d.status;
    statistic.standardError = statistic.z = std::nan("");
    return statistic;
  }
  const Form variance = Bilinear(d.gradient, covariance, d.gradient);
  if (!PositiveVariance(variance) || !std::isfinite(d.difference)) {
    statistic.status = Status::kDegenerateVariance;
    statistic.standardError = std::nan("");
    statistic.z = std::nan("");
    return statistic;
  }
  statistic.standardError = std::sqrt(variance.value);
  statistic.z = d.difference / statistic.standardError;
  return statistic;
}

double NormalCriticalValue(double alpha, Alternative alternative) {
  if (!AlphaValid(alpha)) return std::nan("");
  return NormalUpperQuantile(alternative == Alternative::kTwoSided ? alpha / 2.0 : alpha);
}

double NormalTestPower(double mu, double alpha, Alternative alternative) {
  return NormalTestPowerBeyond(mu, NormalCriticalValue(alpha, alternative), alternative);
}

double NormalTestPowerBeyond(double mu, double criticalValue, Alternative alternative) {
  const double zc = criticalValue;
  if (std::isnan(zc) || std::isnan(mu)) return std::nan("");
  switch (alternative) {
    case Alternative::kTwoSided:
      return NormalLowerTail(-zc - mu) + NormalLowerTail(mu - zc);
    case Alternative::kYGreater:  // a negative difference: reject for z <= -z_c
      return NormalLowerTail(-zc - mu);
    case Alternative::kYLess:  // a positive difference: reject for z >= z_c
      return NormalLowerTail(mu - zc);
    case Alternative::kNonInferior:  // with a margin: margin_tests.h
    case Alternative::kEquivalent:
      break;
  }
  return std::nan("");
}

double NormalTestPValue(double z, Alternative alternative) {
  if (std::isnan(z)) return std::nan("");
  switch (alternative) {
    case Alternative::kTwoSided:
      return 2.0 * NormalLowerTail(-std::fabs(z));
    case Alternative::kYGreater:
      return NormalLowerTail(z);
    case Alternative::kYLess:
      return NormalLowerTail(-z);
    case Alternative::kNonInferior:  // with a margin: margin_tests.h
    case Alternative::kEquivalent:
      break;
  }
  return std::nan("");
}

}  // namespace deruvive::exact

/*
 * Tests a difference X - Y against a margin on its natural scale. MarginDifference picks the
 * quantity and supplies value and gradient; a NormalStatistic with difference and standard error
 * then goes to MarginStatistic, whose t goes to MarginTestPValue. MarginTestPowerBeyond stands
 * apart, working from already standardised arguments. Bad input comes back as a status or NaN.
 */
#include "exact/margin_tests.h"

#include <cmath>

#include "exact/normal.h"

namespace deruvive::exact {
namespace {

bool MarginValid(double margin) {
  return std::isfinite(margin) && margin >= 0.0;
}

}  // namespace

NormalDifference LinearisedTpfValueDifference(const CurveParameters& curves, double fpf) {
  const TpfDeviates d = TpfDeviatesAt(curves, fpf);
  // c is a factor of the gradient below, so it must be finite.
  if (!std::isfinite(d.cutoff)) return InvalidTpfDifference();
  const double c = d.cutoff;
  const double deviateX = d.x;
  const double deviateY = d.y;
  const double tpfX = NormalLowerTail(deviateX);
  const double tpfY = NormalLowerTail(deviateY);
  const double densityX = NormalDensity(deviateX);
  const double densityY = NormalDensity(deviateY);
  // Gradient order is aX, bX, aY, bY; the Y entries change sign because Y is subtracted.
  return {Status::kOk, tpfX, tpfY, tpfX - tpfY, {densityX, -c * densityX, -densityY, c * densityY}};
}

NormalDifference MarginDifference(const CurveParameters& curves, TestKind kind, double fpf) {
  return kind == TestKind::kTpf ? LinearisedTpfValueDifference(curves, fpf)
                                : LinearisedAreaDifference(curves);
}

double MarginStatistic(const NormalStatistic& statistic, double margin, Alternative alternative) {
  if (statistic.status != Status::kOk || !MarginValid(margin)) return std::nan("");
  switch (alternative) {
    case Alternative::kNonInferior:
      return (margin - statistic.difference) / statistic.standardError;
    case Alternative::kEquivalent:
      return (margin - std::fabs(statistic.difference)) / statistic.standardError;
    case Alternative::kTwoSided:
    case Alternative::kYGreater:
    case Alternative::kYLess:
      break;
  }
  return std::nan("");
}

double MarginTestPowerBeyond(double mu, double marginDeviate, double criticalValue,
                             Alternative alternative) {
  const double zc = criticalValue;
  if (std::isnan(zc) || std::isnan(mu) || !MarginValid(marginDeviate)) return std::nan("");
  switch (alternative) {
    case Alternative::kNonInferior:
      return NormalLowerTail(marginDeviate - mu - zc);
    case Alternative::kEquivalent: {
      // Both reject when -m + z_c < Z < m - z_c for Z = d^ / s ~ N(mu, 1).
      const double upper = marginDeviate - zc;
      const double lower = -marginDeviate + zc;
      // With m = 1 and z_c = 1.645 the bounds are -0.645 and 0.645: no Z rejects both, so the
      // power is 0.
      if (!(upper > lower)) return 0.0;
      return std::fmax(0.0, NormalLowerTail(upper - mu) - NormalLowerTail(lower - mu));
    }
    case Alternative::kTwoSided:
    case Alternative::kYGreater:
    case Alternative::kYLess:
      break;
  }
  return std::nan("");
}

double MarginTestPValue(double t) {
  if (std::isnan(t)) return std::nan("");
  // By symmetry 1 - Phi(t); at t = 10 the subtraction itself would round to 0.
  return NormalLowerTail(-t);
}

}  // namespace deruvive::exact

// The normal test of a difference of two estimates, for one row: the
// standardised difference and the power at a critical value.
//
// Method: for a row with n negative cases the variances and the covariance,
// given for refNegatives cases, shrink as refNegatives / n; the statistic
// (X - Y) / sqrt(var(X - Y)) is then normal with mean
//   z0 = (valueX - valueY) / sqrt((VX - 2 C) + VY)
// and variance 1, and the power at the two-sided critical value c is
//   P(|Z| > c) = (Phi(-c - z0) - Phi(c - z0)) + 1,
// and at a one-sided critical value 1 - Phi(c - z0) (X above Y) or
// Phi(-c - z0) (X below Y), Phi being NormalCdf (Abramowitz and Stegun 26.2.17).
//
// Precision: VX, VY, C, z0, both arguments of Phi, both probabilities and
// the power are rounded to float when stored; the arithmetic between them is
// carried in double from the float operands, as in the other power tests.
//
// Accuracy: that of NormalCdf, 7.5E-8 in each probability.
//
// Special values: a variance of the difference that is not positive (a
// covariance block that is not positive definite, or both densities of the
// area test 0), or a non-finite VX, VY, C or z0, gives the row NaN.
#include <cmath>
#include <cstddef>

#include "numeric/normal.h"
#include "power/all_finite.h"
#include "power/power_tables.h"
#include "power/test_power.h"

namespace deruvive {
namespace {

// (refNegatives x v) / n: a variance for refNegatives negative cases
// rescaled to a row with n negative cases.
float Rescale(float v, float refNegatives, float n) {
  return static_cast<float>((Wide(refNegatives) * Wide(v)) / Wide(n));
}

// The two arguments of Phi at critical value c: c - z0 and -c - z0.
float UpperArgument(float z0, float critical) {
  return static_cast<float>(Wide(critical) - Wide(z0));
}
float LowerArgument(float z0, float critical) {
  return static_cast<float>(-Wide(critical) - Wide(z0));
}

// (Phi(-c - z0) - Phi(c - z0)) + 1
float TwoSidedPower(float pLower, float pUpper) {
  return static_cast<float>((Wide(pLower) - Wide(pUpper)) + 1.0);
}

}  // namespace

float StandardisedDifference(const DifferenceMoments& moments, float refNegatives,
                             float negativeCases) {
  if (!moments.computable) return kUncomputedPower;
  const float vX = Rescale(moments.varX, refNegatives, negativeCases);
  const float vY = Rescale(moments.varY, refNegatives, negativeCases);
  const float c = Rescale(moments.covXY, refNegatives, negativeCases);
  const double variance = (Wide(vX) - Wide(c) * 2.0) + Wide(vY);
  if (!AllFinite({vX, vY, c}) || !(variance > 0.0)) return kUncomputedPower;
  const float z0 =
      static_cast<float>((Wide(moments.valueX) - Wide(moments.valueY)) / std::sqrt(variance));
  return std::isfinite(z0) ? z0 : kUncomputedPower;
}

float DifferencePower(float z0, float critical, DifferenceSide side) {
  if (!std::isfinite(z0)) return kUncomputedPower;
  const float upper = UpperArgument(z0, critical);
  const float lower = LowerArgument(z0, critical);
  switch (side) {
    case DifferenceSide::kXAboveY:
      return static_cast<float>(1.0 - Wide(NormalCdf(upper).p));
    case DifferenceSide::kXBelowY:
      return NormalCdf(lower).p;
    case DifferenceSide::kTwoSided:
      break;
  }
  return TwoSidedPower(NormalCdf(lower).p, NormalCdf(upper).p);
}

RowValues StandardisedDifferences(const DifferenceMoments& moments, const RunControl& control) {
  RowValues z0{};
  for (int i = 1; i <= kTableRows; ++i) {
    z0[i] = StandardisedDifference(moments, control.refNegatives, control.negativeCases[i]);
  }
  return z0;
}

// Entry (i, k) takes the arguments 2 e and 2 e + 1 of the batch, e = (i - 1) 3
// + (k - 1); a row whose z0 is not finite is NaN, its arguments unused.
PowerTable TwoSidedDifferencePowerTable(const RowValues& z0, const AlphaValues& critical) {
  constexpr std::size_t kEntries = kTableRows * kAlphaLevels;
  std::array<float, 2 * kEntries> x{};
  for (int i = 1; i <= kTableRows; ++i) {
    for (int k = 1; k <= kAlphaLevels; ++k) {
      const auto e = static_cast<std::size_t>((i - 1) * kAlphaLevels + (k - 1));
      x[2 * e] = LowerArgument(z0[i], critical[k]);
      x[2 * e + 1] = UpperArgument(z0[i], critical[k]);
    }
  }
  std::array<CdfResult, 2 * kEntries> phi;
  NormalCdfs(x, phi);
  PowerTable power{};
  for (int i = 1; i <= kTableRows; ++i) {
    for (int k = 1; k <= kAlphaLevels; ++k) {
      const auto e = static_cast<std::size_t>((i - 1) * kAlphaLevels + (k - 1));
      power[k][i] =
          std::isfinite(z0[i]) ? TwoSidedPower(phi[2 * e].p, phi[2 * e + 1].p) : kUncomputedPower;
    }
  }
  return power;
}

}  // namespace deruvive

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

#include "numeric/normal.h"
#include "power/all_finite.h"
#include "power/test_power.h"

namespace deruvive {
namespace {

double Wide(float x) {
  return static_cast<double>(x);
}

// (refNegatives x v) / n: a variance for refNegatives negative cases
// rescaled to a row with n negative cases.
float Rescale(float v, float refNegatives, float n) {
  return static_cast<float>((Wide(refNegatives) * Wide(v)) / Wide(n));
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

float DifferencePower(float z0, float critical, Alternative alternative) {
  if (!std::isfinite(z0)) return kUncomputedPower;
  const float upper = static_cast<float>(Wide(critical) - Wide(z0));
  const float lower = static_cast<float>(-Wide(critical) - Wide(z0));
  switch (alternative) {
    case Alternative::kXAboveY:
      return static_cast<float>(1.0 - Wide(NormalCdf(upper).p));
    case Alternative::kXBelowY:
      return NormalCdf(lower).p;
    case Alternative::kTwoSided:
      break;
  }
  const float pLower = NormalCdf(lower).p;
  const float pUpper = NormalCdf(upper).p;
  return static_cast<float>((Wide(pLower) - Wide(pUpper)) + 1.0);
}

}  // namespace deruvive

// The row loop of the two-sided normal test of a difference of two estimates.
//
// Method: for a row with n negative cases the variances and the covariance,
// given for refNegatives cases, shrink as refNegatives / n; the statistic
// (X - Y) / sqrt(var(X - Y)) is then normal with mean
//   z0 = (valueX - valueY) / sqrt((VX - 2 C) + VY)
// and variance 1, and the power at the two-sided critical value c is
//   P(|Z| > c) = (Phi(-c - z0) - Phi(c - z0)) + 1,
// Phi being NormalCdf (Abramowitz and Stegun 26.2.17).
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
#include "power/difference_test.h"

#include <cmath>

#include "numeric/normal.h"
#include "run/run_records.h"

namespace deruvive {
namespace {

double Wide(float x) {
  return static_cast<double>(x);
}

// (refNegatives x v) / n: a variance for refNegatives negative cases
// rescaled to a row with n negative cases.
float Rescale(float v, float n) {
  return static_cast<float>((Wide(runControl.refNegatives) * Wide(v)) / Wide(n));
}

// (Phi(-c - z0) - Phi(c - z0)) + 1 for the critical value c.
float TwoSidedPower(float z0, float c) {
  const float upper = static_cast<float>(Wide(c) - Wide(z0));
  const float lower = static_cast<float>(-Wide(c) - Wide(z0));
  const float pLower = NormalCdf(lower).p;
  const float pUpper = NormalCdf(upper).p;
  return static_cast<float>((Wide(pLower) - Wide(pUpper)) + 1.0);
}

}  // namespace

bool AllFinite(std::initializer_list<float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

void AddUncomputedRow(PowerTable& sum, int i) {
  for (int k = 1; k <= kAlphaLevels; ++k) sum[k][i] = sum[k][i] + kUncomputedPower;
}

void AddUncomputedTable(PowerTable& sum) {
  for (int i = 1; i <= kTableRows; ++i) AddUncomputedRow(sum, i);
}

void AddDifferenceTestPower(float valueX, float valueY, float varX, float varY, float covXY,
                            PowerTable& sum) {
  for (int i = 1; i <= kTableRows; ++i) {
    const float n = runControl.negativeCases[i];
    const float vX = Rescale(varX, n);
    const float vY = Rescale(varY, n);
    const float c = Rescale(covXY, n);
    const double variance = (Wide(vX) - Wide(c) * 2.0) + Wide(vY);
    if (!AllFinite({vX, vY, c}) || !(variance > 0.0)) {
      AddUncomputedRow(sum, i);
      continue;
    }
    const float z0 = static_cast<float>((Wide(valueX) - Wide(valueY)) / std::sqrt(variance));
    if (!std::isfinite(z0)) {
      AddUncomputedRow(sum, i);
      continue;
    }
    for (int k = 1; k <= kAlphaLevels; ++k) {
      sum[k][i] = sum[k][i] + TwoSidedPower(z0, runControl.zCritical[k]);
    }
  }
}

}  // namespace deruvive

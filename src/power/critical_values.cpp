// The critical values of the three tests and the cutoffs at which the TPF
// test compares the curves, for any alpha level or FPF.
//
// Method: the chi-square distribution with 2 degrees of freedom has the upper
// tail exp(-c / 2), so its critical value at level alpha is -2 ln(alpha)
// exactly. The normal deviates come from the quantile approximation of
// Abramowitz and Stegun 26.2.23, as everywhere else in the float evaluation,
// so they lie up to 4.5E-4 from the textbook values (the 97.5 % point about
// 4E-4 above).
//
// Precision: the argument of the quantile, 1 - alpha / 2, 1 - alpha or
// 1 - fpf, is rounded to float; the chi-square value is formed in double and
// rounded once.
//
// Special values: the callers pass alpha and fpf strictly between 0 and 1, so
// the quantile always succeeds.
#include <cmath>

#include "numeric/normal.h"
#include "power/test_power.h"

namespace deruvive {

float ChiSquareCritical(float alpha) {
  return static_cast<float>(-(std::log(static_cast<double>(alpha)) * 2.0));
}

float TwoSidedNormalCritical(float alpha) {
  const float p = 1.0f - alpha / 2.0f;
  return NormalQuantile(p).x;
}

float OneSidedNormalCritical(float alpha) {
  const float p = 1.0f - alpha;
  return NormalQuantile(p).x;
}

float TpfCutoffAt(float fpf) {
  const float p = 1.0f - fpf;
  return NormalQuantile(p).x;
}

}  // namespace deruvive

// The critical values of the three tests at the three alpha levels, and the
// cutoffs at which the TPF test compares the curves.
//
// Method: the chi-square distribution with 2 degrees of freedom has the upper
// tail exp(-c / 2), so its critical value at level alpha is -2 ln(alpha)
// exactly. The normal deviates come from the quantile approximation of
// Abramowitz and Stegun 26.2.23, as everywhere else in the program, so they lie
// up to 4.5E-4 from the textbook values (the 97.5 % point about 4E-4 above).
#include "run/test_constants.h"

#include <cmath>

#include "numeric/normal.h"
#include "run/run_records.h"

namespace deruvive {

void ComputeTestConstants() {
  for (int k = 1; k <= kAlphaLevels; ++k) {
    const auto ku = static_cast<std::size_t>(k);
    const float alpha = runControl.alpha[ku];
    runControl.chiSquareCritical[ku] =
        static_cast<float>(-(std::log(static_cast<double>(alpha)) * 2.0));
    const float p = 1.0f - alpha / 2.0f;  // two-sided level
    runControl.zCritical[ku] = NormalQuantile(p).x;
  }
  for (int j = 1; j <= kTpfFpfs; ++j) {
    const auto ju = static_cast<std::size_t>(j);
    const float p = 1.0f - runControl.tpfFpf[ju];
    runControl.tpfCutoff[ju] = NormalQuantile(p).x;
  }
}

}  // namespace deruvive

// The power of the TPF test: the two-sided normal test of equal true-positive
// fractions of the two conditions at each of the six FPFs of the TPF tables.
//
// Method: at the cutoff c whose upper tail on the negative-case axis is the
// FPF, the binormal TPF is Phi(A - B c), so the test compares the deviates
// g = B c - A of the false-negative fractions. Their variances and their
// covariance follow from the covariance block of (aX, bX, aY, bY) by the delta
// method (exactly, g being linear in A and B):
//   var(gX) = (c^2 var(bX) - 2 c cov(aX, bX)) + var(aX),
//   cov(gX, gY) = ((c^2 cov(bX, bY) - c cov(aX, bY)) - c cov(bX, aY)) + cov(aX, aY).
// The row loop is that of every two-sided difference test
// (difference_test.cpp).
//
// Precision: gX, gY, VarX, VarY and CovXY are rounded to float when stored;
// the arithmetic between them is carried in double from the float operands.
//
// Accuracy: that of NormalCdf (Abramowitz and Stegun 26.2.17, 7.5E-8).
//
// Special values: a non-finite gX, gY, VarX, VarY or CovXY gives every row of
// that FPF's table NaN, as does, row by row, a variance of the difference
// that is not positive (a block that is not positive definite): such a power
// cannot be computed and must not be printed as a number.
#include <array>

#include "power/difference_test.h"
#include "power/test_power.h"
#include "report/power_accumulators.h"
#include "run/run_records.h"

namespace deruvive {
namespace {

double Wide(float x) {
  return static_cast<double>(x);
}

// (var(b) (c c) - (cov(a, b) c) 2) + var(a), the variance of B c - A.
float DeviateVariance(float c, float varA, float varB, float covAB) {
  const double cd = Wide(c);
  return static_cast<float>((Wide(varB) * (cd * cd) - (Wide(covAB) * cd) * 2.0) + Wide(varA));
}

// ((e6 (c c) - e9 c) - e10 c) + e5, the covariance of bX c - aX and bY c - aY.
float DeviateCovariance(float c, const std::array<float, 11>& e) {
  const double cd = Wide(c);
  return static_cast<float>(((Wide(e[6]) * (cd * cd) - Wide(e[9]) * cd) - Wide(e[10]) * cd) +
                            Wide(e[5]));
}

}  // namespace

void TpfTestPower() {
  const RunParameters& p = runParameters;
  PowerAccumulators& acc = powerAccumulators;
  const std::array<float, 11>& e = acc.covariance;
  for (int j = 1; j <= kTpfFpfs; ++j) {
    const float c = runControl.tpfCutoff[j];
    const float gX = static_cast<float>(Wide(p.bX) * Wide(c) - Wide(p.aX));
    const float gY = static_cast<float>(Wide(p.bY) * Wide(c) - Wide(p.aY));
    const float varX = DeviateVariance(c, e[1], e[2], e[7]);
    const float varY = DeviateVariance(c, e[3], e[4], e[8]);
    const float covXY = DeviateCovariance(c, e);
    if (!AllFinite({gX, gY, varX, varY, covXY})) {
      AddUncomputedTable(acc.tpfSum[j]);
      continue;
    }
    AddDifferenceTestPower(gX, gY, varX, varY, covXY, acc.tpfSum[j]);
  }
}

}  // namespace deruvive

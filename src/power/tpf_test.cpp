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
// The row computation is that of every difference test (difference_test.cpp).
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

#include "power/all_finite.h"
#include "power/power_tables.h"
#include "power/test_power.h"

namespace deruvive {
namespace {

// (var(b) (c c) - (cov(a, b) c) 2) + var(a), the variance of B c - A.
float DeviateVariance(float c, float varA, float varB, float covAB) {
  const double cd = Wide(c);
  return static_cast<float>((Wide(varB) * (cd * cd) - (Wide(covAB) * cd) * 2.0) + Wide(varA));
}

// ((e6 (c c) - e9 c) - e10 c) + e5, the covariance of bX c - aX and bY c - aY.
float DeviateCovariance(float c, const CovarianceBlock& e) {
  const double cd = Wide(c);
  return static_cast<float>(((Wide(e[6]) * (cd * cd) - Wide(e[9]) * cd) - Wide(e[10]) * cd) +
                            Wide(e[5]));
}

}  // namespace

DifferenceMoments TpfDifference(const RunParameters& p, const CovarianceBlock& e, float c) {
  DifferenceMoments m;
  m.valueX = static_cast<float>(Wide(p.bX) * Wide(c) - Wide(p.aX));
  m.valueY = static_cast<float>(Wide(p.bY) * Wide(c) - Wide(p.aY));
  m.varX = DeviateVariance(c, e[1], e[2], e[7]);
  m.varY = DeviateVariance(c, e[3], e[4], e[8]);
  m.covXY = DeviateCovariance(c, e);
  m.computable = AllFinite({m.valueX, m.valueY, m.varX, m.varY, m.covXY});
  return m;
}

std::array<PowerTable, kTpfFpfs + 1> TpfTestPower(const RunParameters& parameters,
                                                  const RunControl& control,
                                                  const CovarianceBlock& e) {
  std::array<PowerTable, kTpfFpfs + 1> power{};
  for (int j = 1; j <= kTpfFpfs; ++j) {
    const DifferenceMoments moments = TpfDifference(parameters, e, control.tpfCutoff[j]);
    power[j] =
        TwoSidedDifferencePowerTable(StandardisedDifferences(moments, control), control.zCritical);
  }
  return power;
}

}  // namespace deruvive

// The areas under the two binormal ROC curves and the power of the area
// test: the two-sided normal test of equal areas.
//
// Method: the area under the binormal curve (A, B) is Phi(A / sqrt(Q)), Q =
// 1 + B^2 (D. D. Dorfman and E. Alf, "Maximum-likelihood
// estimation of parameters of signal-detection theory and determination of
// confidence intervals - rating-method data", Journal of Mathematical
// Psychology 6 (1969), 487-496). The variances and the covariance of the
// two estimated areas follow from the covariance block of (aX, bX, aY, bY) by
// the delta method, with the derivatives g / sqrt(Q) in A and -g A B / Q^(3/2)
// in B, g the normal density at A / sqrt(Q). The row computation is that of
// every difference test (difference_test.cpp).
//
// Precision: QX, QY, dX, dY, VarX, VarY and CovXY are rounded to float when
// stored, and the densities gX and gY enter as the floats NormalCdf returns;
// the arithmetic between them is carried in double from the float operands.
// Q cubed is taken through a general real power, exponent 3.
//
// Accuracy: that of NormalCdf (Abramowitz and Stegun 26.2.17, 7.5E-8) and of
// the delta method.
//
// Special values: a non-finite QX, QY, dX, dY, VarX, VarY or CovXY (an
// overflow from extreme parameters) gives every row NaN, as does, row by
// row, a variance of the difference that is not positive (both densities 0
// beyond |d| > 18, or a block that is not positive definite): such a power
// cannot be computed and must not be printed as a number.
#include <array>
#include <cmath>

#include "numeric/normal.h"
#include "power/all_finite.h"
#include "power/power_tables.h"
#include "power/test_power.h"

namespace deruvive {
namespace {

double Cubed(float q) {
  return std::pow(Wide(q), 3.0);
}

// ((A B)^2 varB / Q^3 - (covAB A B 2) / (Q Q) + varA / Q) (g g), the delta
// method variance of Phi(A / sqrt(Q)).
float AreaVariance(float a, float b, float q, float g, float varA, float varB, float covAB) {
  const double ab = Wide(a) * Wide(b);
  const double terms = (((ab * ab) * Wide(varB)) / Cubed(q) -
                        (((Wide(covAB) * Wide(a)) * Wide(b)) * 2.0) / (Wide(q) * Wide(q))) +
                       Wide(varA) / Wide(q);
  return static_cast<float>(terms * (Wide(g) * Wide(g)));
}

// The delta method covariance of the two areas (e5, e6, e9, e10 of the block).
float AreaCovariance(const RunParameters& p, float qX, float qY, float gX, float gY,
                     const CovarianceBlock& e) {
  const double qXY = Wide(qX) * Wide(qY);
  const double bb = ((((Wide(e[6]) * Wide(p.aX)) * Wide(p.bX)) * Wide(p.aY)) * Wide(p.bY)) /
                    std::sqrt(std::pow(qXY, 3.0));
  const double ab = ((Wide(e[9]) * Wide(p.aY)) * Wide(p.bY)) / std::sqrt(Cubed(qY) * Wide(qX));
  const double ba = ((Wide(e[10]) * Wide(p.aX)) * Wide(p.bX)) / std::sqrt(Cubed(qX) * Wide(qY));
  const double aa = Wide(e[5]) / std::sqrt(qXY);
  return static_cast<float>((((bb - ab) - ba) + aa) * (Wide(gX) * Wide(gY)));
}

}  // namespace

AreaMoments AreaDifference(const RunParameters& p, const CovarianceBlock& e) {
  const float qX = static_cast<float>(Wide(p.bX) * Wide(p.bX) + 1.0);
  const float qY = static_cast<float>(Wide(p.bY) * Wide(p.bY) + 1.0);
  const float dX = static_cast<float>(Wide(p.aX) / std::sqrt(Wide(qX)));
  const float dY = static_cast<float>(Wide(p.aY) / std::sqrt(Wide(qY)));
  const CdfResult x = NormalCdf(dX);
  const CdfResult y = NormalCdf(dY);
  AreaMoments area;
  area.areaX = x.p;
  area.areaY = y.p;
  DifferenceMoments& m = area.moments;
  m.valueX = x.p;
  m.valueY = y.p;
  m.varX = AreaVariance(p.aX, p.bX, qX, x.density, e[1], e[2], e[7]);
  m.varY = AreaVariance(p.aY, p.bY, qY, y.density, e[3], e[4], e[8]);
  m.covXY = AreaCovariance(p, qX, qY, x.density, y.density, e);
  m.computable = AllFinite({qX, qY, dX, dY, m.varX, m.varY, m.covXY});
  return area;
}

PowerTable AreaTestPower(const RunControl& control, const AreaMoments& area) {
  return TwoSidedDifferencePowerTable(StandardisedDifferences(area.moments, control),
                                      control.zCritical);
}

}  // namespace deruvive

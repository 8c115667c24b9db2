// Information elements among the six curve parameters aX, bX, aY, bY, rho0
// and rho1 (the leading 6 x 6 part of the information matrix).
//
// Method: the multinomial information of the rating table,
//   F(k,l) = N1 sum (dp1/dk)(dp1/dl) / p1 + N0 sum (dp0/dk)(dp0/dl) / p0,
// with the derivatives written out through the cell kernels: those of aX, bX,
// aY, bY carry 1/sqrt(2 pi) each, those of rho0 and rho1 1/(2 pi sqrt(1 - rho^2)),
// gathered into the divisors D1 = 2 pi, D2(rho) = (2 pi)^(3/2) sqrt(1 - rho^2)
// and D3(rho) = 4 pi^2 (1 - rho^2). aX, bX, aY, bY and rho1 act on the
// positive-case cells only, rho0 on the negative-case cells only, so F(1..4,5)
// and F(5,6) are 0 and stay as cleared.
//
// Each element is one 32-bit sum over all cells, I = 1..KX outer and J = 1..KY
// inner, of a term formed in double (tabulated.cpp forms the sixteen sums in
// one pass); the stored value is (N * S) / divisor:
//   F(k,k)   = N1 S(kernel^2 / p1) / D1 for k = 1..4,
//   F(5,5)   = N0 S(Sigma^2 / p0) / D3(rho0),  F(6,6) = N1 S(Tau^2 / p1) / D3(rho1),
//   F(k,l)   = N1 S(kernel_k kernel_l / p1) / D1 for k < l <= 4,
//   F(k,6)   = N1 S(Tau kernel_k / p1) / D2(rho1) for k = 1..4.
//
// Accuracy: that of the category tables (single precision); the assembly
// itself adds the rounding of the running sum and of the stored element.
#include "information/information_elements.h"

namespace deruvive::information {

void ElementAssembly::StoreCurveElements(const CurveSums& sums) {
  const float n0 = runControl.refNegatives;
  const float n1 = runControl.refPositives;
  const float d1 = DivisorD1();
  for (int k = 1; k <= 4; ++k) StoreDiagonal(k, Scaled(n1, sums.square[k - 1], d1));
  StoreDiagonal(5, Scaled(n0, sums.square[kSigma], DivisorD3(categoryTables.condVarNegative)));
  StoreDiagonal(6, Scaled(n1, sums.square[kTau], DivisorD3(categoryTables.condVarPositive)));
  for (int k = 1; k <= 4; ++k) {
    for (int l = k + 1; l <= 4; ++l) StorePair(k, l, Scaled(n1, sums.pair[k - 1][l - 1], d1));
  }
  const float d2 = DivisorD2(categoryTables.condVarPositive);
  for (int k = 1; k <= 4; ++k) StorePair(k, 6, Scaled(n1, sums.withTau[k - 1], d2));
}

}  // namespace deruvive::information

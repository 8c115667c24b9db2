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
// inner, of a term formed in double; the stored value is (N * S) / divisor.
//
// Accuracy: that of the category tables (single precision); the assembly
// itself adds the rounding of the running sum and of the stored element.
#include "information/information_elements.h"

namespace deruvive::information {

// S = sum over I (outer) and J (inner) of term(I, J).
template <class Term>
float ElementAssembly::SumOverCells(Term term) const {
  float sum = 0.0f;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    for (int J = 1; J <= runParameters.categoriesY; ++J) Accumulate(sum, term(I, J));
  }
  return sum;
}

// S of first(I,J) * second(I,J) / p1(I,J).
template <ElementAssembly::CellKernel first, ElementAssembly::CellKernel second>
float ElementAssembly::PositiveProductSum() const {
  return SumOverCells(
      [this](int I, int J) { return Call<first>(I, J) * Call<second>(I, J) / p1(I, J); });
}

// S of kernel(I,J)^2 / p1(I,J).
template <ElementAssembly::CellKernel kernel>
float ElementAssembly::PositiveSquareSum() const {
  return SumOverCells([this](int I, int J) {
    const double k = Call<kernel>(I, J);
    return k * k / p1(I, J);
  });
}

// S of Sigma(I,J)^2 / p0(I,J).
float ElementAssembly::NegativeSigmaSquareSum() const {
  return SumOverCells([this](int I, int J) {
    const double s = Sigma(I, J);
    return s * s / p0(I, J);
  });
}

// F(k,l) = N1 * S / D1 with the term first * second / p1.
template <ElementAssembly::CellKernel first, ElementAssembly::CellKernel second>
void ElementAssembly::StoreCurvePair(int k, int l) {
  StorePair(k, l,
            Scaled(runControl.refPositives, PositiveProductSum<first, second>(), DivisorD1()));
}

// F(k,6) = N1 * S / D2(rho1) with the term Tau * kernel / p1.
template <ElementAssembly::CellKernel kernel>
void ElementAssembly::StoreAgainstRhoPositive(int k) {
  const float d2 = DivisorD2(categoryTables.condVarPositive);
  StorePair(
      k, 6,
      Scaled(runControl.refPositives, PositiveProductSum<&ElementAssembly::Tau, kernel>(), d2));
}

void ElementAssembly::ComputeCurveDiagonal() {
  const float n0 = runControl.refNegatives;
  const float n1 = runControl.refPositives;
  const float d1 = DivisorD1();
  StoreDiagonal(1, Scaled(n1, PositiveSquareSum<&ElementAssembly::AlphaX>(), d1));
  StoreDiagonal(2, Scaled(n1, PositiveSquareSum<&ElementAssembly::BetaX>(), d1));
  StoreDiagonal(3, Scaled(n1, PositiveSquareSum<&ElementAssembly::AlphaY>(), d1));
  StoreDiagonal(4, Scaled(n1, PositiveSquareSum<&ElementAssembly::BetaY>(), d1));
  StoreDiagonal(5, Scaled(n0, NegativeSigmaSquareSum(), DivisorD3(categoryTables.condVarNegative)));
  StoreDiagonal(6, Scaled(n1, PositiveSquareSum<&ElementAssembly::Tau>(),
                          DivisorD3(categoryTables.condVarPositive)));
}

void ElementAssembly::ComputeCurveRowAX() {
  StoreCurvePair<&ElementAssembly::BetaX, &ElementAssembly::AlphaX>(1, 2);
  StoreCurvePair<&ElementAssembly::AlphaX, &ElementAssembly::AlphaY>(1, 3);
  StoreCurvePair<&ElementAssembly::BetaY, &ElementAssembly::AlphaX>(1, 4);
  StoreAgainstRhoPositive<&ElementAssembly::AlphaX>(1);
}

void ElementAssembly::ComputeCurveRowBX() {
  StoreCurvePair<&ElementAssembly::BetaX, &ElementAssembly::AlphaY>(2, 3);
  StoreCurvePair<&ElementAssembly::BetaY, &ElementAssembly::BetaX>(2, 4);
  StoreAgainstRhoPositive<&ElementAssembly::BetaX>(2);
}

void ElementAssembly::ComputeCurveRowAY() {
  StoreCurvePair<&ElementAssembly::BetaY, &ElementAssembly::AlphaY>(3, 4);
  StoreAgainstRhoPositive<&ElementAssembly::AlphaY>(3);
}

void ElementAssembly::ComputeCurveRowBY() {
  StoreAgainstRhoPositive<&ElementAssembly::BetaY>(4);
}

}  // namespace deruvive::information

// Information elements in which at least one parameter is a cutoff: the curve
// parameters against each cutoff, the diagonal of the cutoffs, neighbouring
// cutoffs of one condition, and every X cutoff against every Y cutoff.
//
// Method: the multinomial information of the rating table (see
// curve_elements.cpp). A cutoff moves only the cells on its two sides: with
// the cutoff kernels,
//   d p1(m,J) / d c(m+1) = bX GammaX1(m,J) / sqrt(2 pi) = -d p1(m+1,J) / d c(m+1),
//   d p0(m,J) / d c(m+1) =    GammaX0(m,J) / sqrt(2 pi) = -d p0(m+1,J) / d c(m+1),
// and likewise for Y, each element is a short sum over the cells next to the
// cutoff: J = 1..KY for an X cutoff, I = 1..KX for a Y cutoff, the cutoff the
// outer loop. Two neighbouring cutoffs share the cells of the category between
// them (hence the minus sign of their terms); cutoffs of one condition that
// are not neighbours share no cell, and their elements stay 0 as cleared. An X
// cutoff and a Y cutoff meet in the four cells at their crossing, a closed
// expression with no loop.
//
// Where both cases contribute there are two 32-bit sums, S1 over the
// positive-case terms and S0 over the negative-case terms, accumulated in the
// same loop; the stored value is ((b * b) * N1 * S1 + N0 * S0) / D1.
//
// Accuracy: that of the category tables (single precision); the assembly
// itself adds the rounding of the running sums and of the stored element.
#include "information/information_elements.h"

namespace deruvive::information {

// Sum over J of (kernel(m,J)/p(m,J) - kernel(m+1,J)/p(m+1,J)) * gamma(m,J):
// the product sum of one parameter with X cutoff m.
template <ElementAssembly::CellKernel kernel, ElementAssembly::CellKernel p,
          ElementAssembly::CellKernel gamma>
float ElementAssembly::SumAlongXCutoff(int m) const {
  float sum = 0.0f;
  for (int J = 1; J <= runParameters.categoriesY; ++J) {
    Accumulate(sum,
               (Call<kernel>(m, J) / Call<p>(m, J) - Call<kernel>(m + 1, J) / Call<p>(m + 1, J)) *
                   Call<gamma>(m, J));
  }
  return sum;
}

// Sum over I of (kernel(I,n)/p(I,n) - kernel(I,n+1)/p(I,n+1)) * gamma(I,n):
// the product sum of one parameter with Y cutoff n.
template <ElementAssembly::CellKernel kernel, ElementAssembly::CellKernel p,
          ElementAssembly::CellKernel gamma>
float ElementAssembly::SumAlongYCutoff(int n) const {
  float sum = 0.0f;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    Accumulate(sum,
               (Call<kernel>(I, n) / Call<p>(I, n) - Call<kernel>(I, n + 1) / Call<p>(I, n + 1)) *
                   Call<gamma>(I, n));
  }
  return sum;
}

// ((b * b) * N1 * S1 + N0 * S0) / D1
double ElementAssembly::MixedCutoffValue(float slope, float positiveSum, float negativeSum) const {
  const double b = static_cast<double>(slope);
  const double n1 = static_cast<double>(runControl.refPositives);
  const double n0 = static_cast<double>(runControl.refNegatives);
  return ((b * b) * n1 * static_cast<double>(positiveSum) + n0 * static_cast<double>(negativeSum)) /
         static_cast<double>(DivisorD1());
}

// F(6+m,6+m): S1 of (1/p1(m+1,J) + 1/p1(m,J)) GammaX1(m,J)^2, S0 likewise.
double ElementAssembly::XCutoffDiagonal(int m) const {
  float s1 = 0.0f;
  float s0 = 0.0f;
  for (int J = 1; J <= runParameters.categoriesY; ++J) {
    const double g1 = GammaX1(m, J);
    const double g0 = GammaX0(m, J);
    Accumulate(s1, (1.0 / p1(m + 1, J) + 1.0 / p1(m, J)) * (g1 * g1));
    Accumulate(s0, (1.0 / p0(m + 1, J) + 1.0 / p0(m, J)) * (g0 * g0));
  }
  return MixedCutoffValue(runParameters.bX, s1, s0);
}

// F(5+KX+n,5+KX+n): S1 of (1/p1(I,n+1) + 1/p1(I,n)) GammaY1(I,n)^2, S0 likewise.
double ElementAssembly::YCutoffDiagonal(int n) const {
  float s1 = 0.0f;
  float s0 = 0.0f;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    const double g1 = GammaY1(I, n);
    const double g0 = GammaY0(I, n);
    Accumulate(s1, (1.0 / p1(I, n + 1) + 1.0 / p1(I, n)) * (g1 * g1));
    Accumulate(s0, (1.0 / p0(I, n + 1) + 1.0 / p0(I, n)) * (g0 * g0));
  }
  return MixedCutoffValue(runParameters.bY, s1, s0);
}

// F(6+m,7+m): S1 of -GammaX1(m,J) GammaX1(m+1,J) / p1(m+1,J), S0 likewise.
double ElementAssembly::NeighbouringXCutoffs(int m) const {
  float s1 = 0.0f;
  float s0 = 0.0f;
  for (int J = 1; J <= runParameters.categoriesY; ++J) {
    Accumulate(s1, -GammaX1(m, J) * GammaX1(m + 1, J) / p1(m + 1, J));
    Accumulate(s0, -GammaX0(m, J) * GammaX0(m + 1, J) / p0(m + 1, J));
  }
  return MixedCutoffValue(runParameters.bX, s1, s0);
}

// F(5+KX+n,6+KX+n): S1 of -GammaY1(I,n) GammaY1(I,n+1) / p1(I,n+1), S0 likewise.
double ElementAssembly::NeighbouringYCutoffs(int n) const {
  float s1 = 0.0f;
  float s0 = 0.0f;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    Accumulate(s1, -GammaY1(I, n) * GammaY1(I, n + 1) / p1(I, n + 1));
    Accumulate(s0, -GammaY0(I, n) * GammaY0(I, n + 1) / p0(I, n + 1));
  }
  return MixedCutoffValue(runParameters.bY, s1, s0);
}

// F(6+m,5+KX+n) over the four cells (m,n), (m,n+1), (m+1,n), (m+1,n+1). E0 and E1
// are the element's two sums, one per case, each a single term rounded to 32 bits.
double ElementAssembly::XCutoffAgainstYCutoff(int m, int n) const {
  const double bX = static_cast<double>(runParameters.bX);
  const double bY = static_cast<double>(runParameters.bY);
  const float e0 = static_cast<float>(
      (GammaX0(m, n) / p0(m, n) - GammaX0(m, n + 1) / p0(m, n + 1)) * GammaY0(m, n) -
      (GammaX0(m, n) / p0(m + 1, n) - GammaX0(m, n + 1) / p0(m + 1, n + 1)) * GammaY0(m + 1, n));
  const float e1 = static_cast<float>(
      (bX * GammaX1(m, n) / p1(m, n) - bX * GammaX1(m, n + 1) / p1(m, n + 1)) *
          (bY * GammaY1(m, n)) -
      (bX * GammaX1(m, n) / p1(m + 1, n) - bX * GammaX1(m, n + 1) / p1(m + 1, n + 1)) *
          (bY * GammaY1(m + 1, n)));
  const double n0 = static_cast<double>(runControl.refNegatives);
  const double n1 = static_cast<double>(runControl.refPositives);
  return (n0 * static_cast<double>(e0) + n1 * static_cast<double>(e1)) /
         static_cast<double>(DivisorD1());
}

void ElementAssembly::ComputeCutoffDiagonal() {
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    StoreDiagonal(XCutoffIndex(m), XCutoffDiagonal(m));
  }
  for (int n = 1; n <= runParameters.nCutsY; ++n) {
    StoreDiagonal(YCutoffIndex(n), YCutoffDiagonal(n));
  }
}

// F(k,6+m) = (N1 * bX) * S / D1 and F(k,5+KX+n) = (N1 * bY) * S / D1, k = 1..4.
template <ElementAssembly::CellKernel kernel>
void ElementAssembly::ComputeCurveRowAgainstCutoffs(int row) {
  const float n1 = runControl.refPositives;
  const float d1 = DivisorD1();
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    const float s = SumAlongXCutoff<kernel, &ElementAssembly::p1, &ElementAssembly::GammaX1>(m);
    StorePair(row, XCutoffIndex(m), ScaledBySlope(n1, runParameters.bX, s, d1));
  }
  for (int n = 1; n <= runParameters.nCutsY; ++n) {
    const float s = SumAlongYCutoff<kernel, &ElementAssembly::p1, &ElementAssembly::GammaY1>(n);
    StorePair(row, YCutoffIndex(n), ScaledBySlope(n1, runParameters.bY, s, d1));
  }
}

// F(5,l) = N0 * S / D2(rho0) and F(6,l) = (N1 * b) * S / D2(rho1) for every cutoff l.
void ElementAssembly::ComputeCorrelationsAgainstCutoffs() {
  const float n0 = runControl.refNegatives;
  const float n1 = runControl.refPositives;
  const float d2Negative = DivisorD2(categoryTables.condVarNegative);
  const float d2Positive = DivisorD2(categoryTables.condVarPositive);
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    StorePair(5, XCutoffIndex(m),
              Scaled(n0,
                     SumAlongXCutoff<&ElementAssembly::Sigma, &ElementAssembly::p0,
                                     &ElementAssembly::GammaX0>(m),
                     d2Negative));
  }
  for (int n = 1; n <= runParameters.nCutsY; ++n) {
    StorePair(5, YCutoffIndex(n),
              Scaled(n0,
                     SumAlongYCutoff<&ElementAssembly::Sigma, &ElementAssembly::p0,
                                     &ElementAssembly::GammaY0>(n),
                     d2Negative));
  }
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    const float s =
        SumAlongXCutoff<&ElementAssembly::Tau, &ElementAssembly::p1, &ElementAssembly::GammaX1>(m);
    StorePair(6, XCutoffIndex(m), ScaledBySlope(n1, runParameters.bX, s, d2Positive));
  }
  for (int n = 1; n <= runParameters.nCutsY; ++n) {
    const float s =
        SumAlongYCutoff<&ElementAssembly::Tau, &ElementAssembly::p1, &ElementAssembly::GammaY1>(n);
    StorePair(6, YCutoffIndex(n), ScaledBySlope(n1, runParameters.bY, s, d2Positive));
  }
}

// Neighbouring X cutoffs, every X cutoff against every Y cutoff (m outer, n
// inner), then neighbouring Y cutoffs.
void ElementAssembly::ComputeCutoffPairs() {
  for (int m = 1; m <= runParameters.nGapsX; ++m) {
    StorePair(XCutoffIndex(m), XCutoffIndex(m + 1), NeighbouringXCutoffs(m));
  }
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    for (int n = 1; n <= runParameters.nCutsY; ++n) {
      StorePair(XCutoffIndex(m), YCutoffIndex(n), XCutoffAgainstYCutoff(m, n));
    }
  }
  for (int n = 1; n <= runParameters.nGapsY; ++n) {
    StorePair(YCutoffIndex(n), YCutoffIndex(n + 1), NeighbouringYCutoffs(n));
  }
}

}  // namespace deruvive::information

namespace deruvive::information {

// The four curve rows of information_matrix.cpp.
template void ElementAssembly::ComputeCurveRowAgainstCutoffs<&ElementAssembly::AlphaX>(int);
template void ElementAssembly::ComputeCurveRowAgainstCutoffs<&ElementAssembly::BetaX>(int);
template void ElementAssembly::ComputeCurveRowAgainstCutoffs<&ElementAssembly::AlphaY>(int);
template void ElementAssembly::ComputeCurveRowAgainstCutoffs<&ElementAssembly::BetaY>(int);

}  // namespace deruvive::information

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
// For X cutoff m, with the sums over J = 1..KY (Y cutoffs alike, over I):
//   F(k,6+m)   = (N1 bX) S((kernel/p1(m,J) - kernel/p1(m+1,J)) GammaX1(m,J)) / D1, k = 1..4,
//   F(5,6+m)   = N0 S((Sigma/p0(m,J) - Sigma/p0(m+1,J)) GammaX0(m,J)) / D2(rho0),
//   F(6,6+m)   = (N1 bX) S((Tau/p1(m,J) - Tau/p1(m+1,J)) GammaX1(m,J)) / D2(rho1),
//   F(6+m,6+m) = ((bX bX) N1 S1 + N0 S0) / D1 with S1 of
//                (1/p1(m+1,J) + 1/p1(m,J)) GammaX1(m,J)^2 and S0 likewise,
//   F(6+m,7+m) = ((bX bX) N1 S1 + N0 S0) / D1 with S1 of
//                -GammaX1(m,J) GammaX1(m+1,J) / p1(m+1,J) and S0 likewise.
// Where both cases contribute there are two 32-bit sums, S1 over the
// positive-case terms and S0 over the negative-case terms. All the sums of
// one cutoff are formed in one loop, each in its own accumulator.
//
// Accuracy: that of the category tables (single precision); the assembly
// itself adds the rounding of the running sums and of the stored element.
#include "information/information_elements.h"

namespace deruvive::information {

// ((b * b) * N1 * S1 + N0 * S0) / D1
double ElementAssembly::MixedCutoffValue(float slope, float positiveSum, float negativeSum) const {
  const double b = static_cast<double>(slope);
  const double n1 = static_cast<double>(runControl.refPositives);
  const double n0 = static_cast<double>(runControl.refNegatives);
  return ((b * b) * n1 * static_cast<double>(positiveSum) + n0 * static_cast<double>(negativeSum)) /
         static_cast<double>(DivisorD1());
}

// Every sum of X cutoff m over J; the neighbour sums only when X cutoff m + 1
// exists (m <= KX - 2).
CutoffSums ElementAssembly::SumAlongXCutoff(int m) const {
  CutoffSums s;
  const bool neighbour = m <= runParameters.nGapsX;
  for (int J = 1; J <= runParameters.categoriesY; ++J) {
    const double g1 = gammaX1_[m][J];
    const double g0 = gammaX0_[m][J];
    for (int a = 0; a < kKernelCount; ++a) {
      Accumulate(s.curve[a],
                 (quotient_[a][m][J] - quotient_[a][m + 1][J]) * (a == kSigma ? g0 : g1));
    }
    Accumulate(s.diagonalPositive,
               (reciprocalPositive_[m + 1][J] + reciprocalPositive_[m][J]) * (g1 * g1));
    Accumulate(s.diagonalNegative,
               (reciprocalNegative_[m + 1][J] + reciprocalNegative_[m][J]) * (g0 * g0));
    if (!neighbour) continue;
    Accumulate(s.neighbourPositive, -g1 * gammaX1_[m + 1][J] / p1(m + 1, J));
    Accumulate(s.neighbourNegative, -g0 * gammaX0_[m + 1][J] / p0(m + 1, J));
  }
  return s;
}

// Every sum of Y cutoff n over I; the neighbour sums only when n <= KY - 2.
CutoffSums ElementAssembly::SumAlongYCutoff(int n) const {
  CutoffSums s;
  const bool neighbour = n <= runParameters.nGapsY;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    const double g1 = gammaY1_[I][n];
    const double g0 = gammaY0_[I][n];
    for (int a = 0; a < kKernelCount; ++a) {
      Accumulate(s.curve[a],
                 (quotient_[a][I][n] - quotient_[a][I][n + 1]) * (a == kSigma ? g0 : g1));
    }
    Accumulate(s.diagonalPositive,
               (reciprocalPositive_[I][n + 1] + reciprocalPositive_[I][n]) * (g1 * g1));
    Accumulate(s.diagonalNegative,
               (reciprocalNegative_[I][n + 1] + reciprocalNegative_[I][n]) * (g0 * g0));
    if (!neighbour) continue;
    Accumulate(s.neighbourPositive, -g1 * gammaY1_[I][n + 1] / p1(I, n + 1));
    Accumulate(s.neighbourNegative, -g0 * gammaY0_[I][n + 1] / p0(I, n + 1));
  }
  return s;
}

// The elements of the cutoff with parameter index `index` and slope b (bX or
// bY): against the six curve parameters, its diagonal, and against the next
// cutoff of its condition when `nextIndex` is not 0.
void ElementAssembly::StoreCutoffElements(int index, float slope, const CutoffSums& s,
                                          int nextIndex) {
  const float n0 = runControl.refNegatives;
  const float n1 = runControl.refPositives;
  const float d1 = DivisorD1();
  for (int k = 1; k <= 4; ++k) StorePair(k, index, ScaledBySlope(n1, slope, s.curve[k - 1], d1));
  StorePair(5, index, Scaled(n0, s.curve[kSigma], DivisorD2(categoryTables.condVarNegative)));
  StorePair(6, index,
            ScaledBySlope(n1, slope, s.curve[kTau], DivisorD2(categoryTables.condVarPositive)));
  StoreDiagonal(index, MixedCutoffValue(slope, s.diagonalPositive, s.diagonalNegative));
  if (nextIndex != 0) {
    StorePair(index, nextIndex, MixedCutoffValue(slope, s.neighbourPositive, s.neighbourNegative));
  }
}

void ElementAssembly::ComputeXCutoffElements() {
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    const int next = m <= runParameters.nGapsX ? XCutoffIndex(m + 1) : 0;
    StoreCutoffElements(XCutoffIndex(m), runParameters.bX, SumAlongXCutoff(m), next);
  }
}

void ElementAssembly::ComputeYCutoffElements() {
  for (int n = 1; n <= runParameters.nCutsY; ++n) {
    const int next = n <= runParameters.nGapsY ? YCutoffIndex(n + 1) : 0;
    StoreCutoffElements(YCutoffIndex(n), runParameters.bY, SumAlongYCutoff(n), next);
  }
}

// F(6+m,5+KX+n) over the four cells (m,n), (m,n+1), (m+1,n), (m+1,n+1). E0 and E1
// are the element's two sums, one per case, each a single term rounded to 32 bits:
//   E0 = (GX0(m,n)/p0(m,n) - GX0(m,n+1)/p0(m,n+1)) GY0(m,n)
//        - (GX0(m,n)/p0(m+1,n) - GX0(m,n+1)/p0(m+1,n+1)) GY0(m+1,n),
//   E1 = (bX GX1(m,n)/p1(m,n) - bX GX1(m,n+1)/p1(m,n+1)) (bY GY1(m,n))
//        - (bX GX1(m,n)/p1(m+1,n) - bX GX1(m,n+1)/p1(m+1,n+1)) (bY GY1(m+1,n)),
// the quotients read from the crossing tables.
double ElementAssembly::XCutoffAgainstYCutoff(int m, int n) const {
  const double bY = static_cast<double>(runParameters.bY);
  const float e0 = static_cast<float>(
      (crossNegative_[m][n] - crossNegative_[m][n + 1]) * gammaY0_[m][n] -
      (crossNegativeNext_[m][n] - crossNegativeNext_[m][n + 1]) * gammaY0_[m + 1][n]);
  const float e1 = static_cast<float>(
      (crossPositive_[m][n] - crossPositive_[m][n + 1]) * (bY * gammaY1_[m][n]) -
      (crossPositiveNext_[m][n] - crossPositiveNext_[m][n + 1]) * (bY * gammaY1_[m + 1][n]));
  const double n0 = static_cast<double>(runControl.refNegatives);
  const double n1 = static_cast<double>(runControl.refPositives);
  return (n0 * static_cast<double>(e0) + n1 * static_cast<double>(e1)) /
         static_cast<double>(DivisorD1());
}

// Every X cutoff against every Y cutoff, m outer and n inner.
void ElementAssembly::ComputeCutoffCrossings() {
  for (int m = 1; m <= runParameters.nCutsX; ++m) {
    for (int n = 1; n <= runParameters.nCutsY; ++n) {
      StorePair(XCutoffIndex(m), YCutoffIndex(n), XCutoffAgainstYCutoff(m, n));
    }
  }
}

}  // namespace deruvive::information

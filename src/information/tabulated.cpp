// The tables the information elements read, each value formed once: the
// Gammas of every cutoff, the crossing quotients, and, in one pass over the
// cells, the quotients kernel / p and reciprocals 1 / p of every cell with
// the sums of the curve elements.
//
// Method: the multinomial information of the rating table (see
// curve_elements.cpp and cutoff_elements.cpp); every value here is formed by
// the formula its element uses, on the same operands, so reading it from a
// table gives the element the bits it would form itself.
#include "information/information_elements.h"

namespace deruvive::information {

// exp(-(c c) / 2) once per cutoff, then the Gammas of every cell next to it,
// then the crossing quotients GammaX0(m,J) / p0(m,J), GammaX0(m,J) / p0(m+1,J),
// (bX GammaX1(m,J)) / p1(m,J) and (bX GammaX1(m,J)) / p1(m+1,J).
void ElementAssembly::TabulateGammas() {
  const int kx = runParameters.categoriesX;
  const int ky = runParameters.categoriesY;
  const double bX = static_cast<double>(runParameters.bX);
  for (int m = 1; m <= kx - 1; ++m) {
    const double e = std::exp(-(c(m + 1) * c(m + 1)) / 2.0);
    for (int J = 1; J <= ky; ++J) {
      gammaX1_[m][J] = GammaX1(m, J);
      gammaX0_[m][J] = GammaX0(m, J, e);
      crossNegative_[m][J] = gammaX0_[m][J] / p0(m, J);
      crossNegativeNext_[m][J] = gammaX0_[m][J] / p0(m + 1, J);
      crossPositive_[m][J] = bX * gammaX1_[m][J] / p1(m, J);
      crossPositiveNext_[m][J] = bX * gammaX1_[m][J] / p1(m + 1, J);
    }
  }
  for (int n = 1; n <= ky - 1; ++n) {
    const double e = std::exp(-(d(n + 1) * d(n + 1)) / 2.0);
    for (int I = 1; I <= kx; ++I) {
      gammaY1_[I][n] = GammaY1(I, n);
      gammaY0_[I][n] = GammaY0(I, n, e);
    }
  }
}

// Cell (I, J) into the sixteen curve sums, and its quotients and reciprocals
// into their tables.
void ElementAssembly::AddCell(int I, int J, CurveSums& sums) {
  const std::array<double, kKernelCount> k{AlphaX(I, J), BetaX(I, J), AlphaY(I, J),
                                           BetaY(I, J),  Sigma(I, J), Tau(I, J)};
  const double q1 = p1(I, J);
  const double q0 = p0(I, J);
  for (int a = 0; a < kKernelCount; ++a) {
    const double p = a == kSigma ? q0 : q1;
    Accumulate(sums.square[a], k[a] * k[a] / p);
    quotient_[a][I][J] = k[a] / p;
  }
  // S of first * second / p1, first the kernel the method names first.
  Accumulate(sums.pair[0][1], k[kBetaX] * k[kAlphaX] / q1);
  Accumulate(sums.pair[0][2], k[kAlphaX] * k[kAlphaY] / q1);
  Accumulate(sums.pair[0][3], k[kBetaY] * k[kAlphaX] / q1);
  Accumulate(sums.pair[1][2], k[kBetaX] * k[kAlphaY] / q1);
  Accumulate(sums.pair[1][3], k[kBetaY] * k[kBetaX] / q1);
  Accumulate(sums.pair[2][3], k[kBetaY] * k[kAlphaY] / q1);
  for (int a = kAlphaX; a <= kBetaY; ++a) Accumulate(sums.withTau[a], k[kTau] * k[a] / q1);
  reciprocalPositive_[I][J] = 1.0 / q1;
  reciprocalNegative_[I][J] = 1.0 / q0;
}

// I = 1..KX outer and J = 1..KY inner, as every curve sum runs.
CurveSums ElementAssembly::SumOverCells() {
  CurveSums sums;
  for (int I = 1; I <= runParameters.categoriesX; ++I) {
    for (int J = 1; J <= runParameters.categoriesY; ++J) AddCell(I, J, sums);
  }
  return sums;
}

}  // namespace deruvive::information

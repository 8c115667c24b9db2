// The notation shared by the elements of the information matrix: the symbols
// of the category tables widened to 64 bits, the kernels of a cell (each, up to
// a constant factor, the derivative of a cell probability with respect to one
// parameter), the divisors D1, D2, D3, the 32-bit running sum and the storing
// of an element with its mirror. Internal to src/information.
//
// Indices are 1-based as the method is written: boundaries i = 1..KX+1,
// j = 1..KY+1; cells (I, J); cutoff numbers m = 1..KX-1, n = 1..KY-1 (X cutoff m
// is boundary m+1). On the outer boundaries the tables hold the fixed values
// of the category tables (densities, kernels and stored cutoffs 0, conditional
// distributions 0 or 1), so the kernels need no special cases: the parts of a
// term that would involve an infinite cutoff are exact zeros.
//
// Precision. Every term is formed in double from the 32-bit table values and
// added to a 32-bit running sum, which is rounded after every addition. A
// stored element, (case number * S) / divisor, is formed in double from the
// 32-bit sum, case number, slope and divisor and rounded once to 32 bits.
#pragma once

#include <cmath>

#include "information/information_matrix.h"
#include "run/run_records.h"
#include "tables/category_tables.h"
#include "tables/cutoff_set.h"

namespace deruvive::information {

// --- the symbols of the tables, widened to double -------------------------

inline double c(int i) {
  return static_cast<double>(cutoffSet.cutoffX[i]);
}
inline double d(int j) {
  return static_cast<double>(cutoffSet.cutoffY[j]);
}
inline double A(int i) {
  return static_cast<double>(categoryTables.densX[i]);
}
inline double B(int j) {
  return static_cast<double>(categoryTables.densY[j]);
}
inline double P(int i, int j) {
  return static_cast<double>(categoryTables.condPositiveY[i][j]);
}
inline double Q(int i, int j) {
  return static_cast<double>(categoryTables.condPositiveX[i][j]);
}
inline double T(int i, int j) {
  return static_cast<double>(categoryTables.kernelPositive[i][j]);
}
inline double R(int i, int j) {
  return static_cast<double>(categoryTables.kernelNegative[i][j]);
}
inline double G(int m, int j) {
  return static_cast<double>(categoryTables.condNegativeY[m][j]);
}
inline double H(int i, int n) {
  return static_cast<double>(categoryTables.condNegativeX[i][n]);
}
inline double p0(int I, int J) {
  return static_cast<double>(categoryTables.cellNegative[I][J]);
}
inline double p1(int I, int J) {
  return static_cast<double>(categoryTables.cellPositive[I][J]);
}

// --- kernels of a cell ------------------------------------------------------

// d p1(I,J) / d aX = AlphaX / sqrt(2 pi)
inline double AlphaX(int I, int J) {
  return A(I) * (P(I, J + 1) - P(I, J)) - A(I + 1) * (P(I + 1, J + 1) - P(I + 1, J));
}
// d p1(I,J) / d bX = BetaX / sqrt(2 pi)
inline double BetaX(int I, int J) {
  return c(I + 1) * A(I + 1) * (P(I + 1, J + 1) - P(I + 1, J)) -
         c(I) * A(I) * (P(I, J + 1) - P(I, J));
}
// d p1(I,J) / d aY = AlphaY / sqrt(2 pi)
inline double AlphaY(int I, int J) {
  return B(J) * (Q(I + 1, J) - Q(I, J)) - B(J + 1) * (Q(I + 1, J + 1) - Q(I, J + 1));
}
// d p1(I,J) / d bY = BetaY / sqrt(2 pi)
inline double BetaY(int I, int J) {
  return d(J + 1) * B(J + 1) * (Q(I + 1, J + 1) - Q(I, J + 1)) -
         d(J) * B(J) * (Q(I + 1, J) - Q(I, J));
}
// d p1(I,J) / d rho1 = Tau / (2 pi sqrt(1 - rho1^2))
inline double Tau(int I, int J) {
  return T(I + 1, J + 1) - T(I + 1, J) - T(I, J + 1) + T(I, J);
}
// d p0(I,J) / d rho0 = Sigma / (2 pi sqrt(1 - rho0^2))
inline double Sigma(int I, int J) {
  return R(I + 1, J + 1) - R(I + 1, J) - R(I, J + 1) + R(I, J);
}

// d p1(m,J) / d c(m+1) = bX GammaX1(m,J) / sqrt(2 pi) = -d p1(m+1,J) / d c(m+1)
inline double GammaX1(int m, int J) {
  return A(m + 1) * (P(m + 1, J + 1) - P(m + 1, J));
}
// d p0(m,J) / d c(m+1) = GammaX0(m,J) / sqrt(2 pi) = -d p0(m+1,J) / d c(m+1)
inline double GammaX0(int m, int J) {
  return std::exp(-(c(m + 1) * c(m + 1)) / 2.0) * (G(m, J + 1) - G(m, J));
}
// d p1(I,n) / d d(n+1) = bY GammaY1(I,n) / sqrt(2 pi) = -d p1(I,n+1) / d d(n+1)
inline double GammaY1(int I, int n) {
  return B(n + 1) * (Q(I + 1, n + 1) - Q(I, n + 1));
}
// d p0(I,n) / d d(n+1) = GammaY0(I,n) / sqrt(2 pi) = -d p0(I,n+1) / d d(n+1)
inline double GammaY0(int I, int n) {
  return std::exp(-(d(n + 1) * d(n + 1)) / 2.0) * (H(I + 1, n) - H(I, n));
}

using CellKernel = double (*)(int, int);

// --- divisors ---------------------------------------------------------------
// Each divisor is a 32-bit real evaluated as written from the 32-bit pi and
// 1 - rho^2 of the category tables, left to right.

// D1 = pi * 2 = 2 pi (exact in 32 bits).
inline float DivisorD1() {
  return runControl.pi * 2.0f;
}

// D2(rho) = sqrt(pi^3.0 * (1 - rho^2) * 8) = (2 pi)^(3/2) sqrt(1 - rho^2). The cube
// is the real power with real exponent 3.0 (std::pow in 64 bits, not pi*pi*pi);
// the rest follows it in 64 bits and the divisor is rounded to 32 bits once.
inline float DivisorD2(float condVar) {
  return static_cast<float>(std::sqrt(std::pow(static_cast<double>(runControl.pi), 3.0) *
                                      static_cast<double>(condVar) * 8.0));
}

// D3(rho) = pi * pi * (1 - rho^2) * 4 = 4 pi^2 (1 - rho^2), every product in 32 bits.
inline float DivisorD3(float condVar) {
  return runControl.pi * runControl.pi * condVar * 4.0f;
}

// --- sums and stored values -------------------------------------------------

// The running sum is 32-bit: the 64-bit term is added and the sum rounded.
inline void Accumulate(float& sum, double term) {
  sum = static_cast<float>(static_cast<double>(sum) + term);
}

// (N * S) / divisor
inline double Scaled(float caseNumber, float sum, float divisor) {
  return (static_cast<double>(caseNumber) * static_cast<double>(sum)) /
         static_cast<double>(divisor);
}

// ((N * b) * S) / divisor
inline double ScaledBySlope(float caseNumber, float slope, float sum, float divisor) {
  return (static_cast<double>(caseNumber) * static_cast<double>(slope) * static_cast<double>(sum)) /
         static_cast<double>(divisor);
}

// F(k,k) rounded to 32 bits.
inline void StoreDiagonal(int k, double value) {
  Element(informationMatrix.matrix, k, k) = static_cast<float>(value);
}

// F(k,l), k < l, rounded to 32 bits, and at once its mirror F(l,k) with the same bits.
inline void StorePair(int k, int l, double value) {
  Element(informationMatrix.matrix, k, l) = static_cast<float>(value);
  Element(informationMatrix.matrix, l, k) = Element(informationMatrix.matrix, k, l);
}

// Parameter index of X cutoff m and of Y cutoff n.
inline int XCutoffIndex(int m) {
  return 6 + m;
}
inline int YCutoffIndex(int n) {
  return 5 + runParameters.categoriesX + n;
}

// --- the element groups, in the order the assembly steps call them ---------

// Curve parameters (curve_elements.cpp).
void ComputeCurveDiagonal();
void ComputeCurveRowAX();
void ComputeCurveRowBX();
void ComputeCurveRowAY();
void ComputeCurveRowBY();

// Cutoffs (cutoff_elements.cpp).
void ComputeCutoffDiagonal();
void ComputeCurveRowAgainstCutoffs(int row, CellKernel kernel);
void ComputeCorrelationsAgainstCutoffs();
void ComputeCutoffPairs();

}  // namespace deruvive::information

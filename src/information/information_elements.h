// The notation shared by the elements of the information matrix: the symbols
// of the category tables widened to 64 bits, the kernels of a cell (each, up to
// a constant factor, the derivative of a cell probability with respect to one
// parameter), the divisors D1, D2, D3, the 32-bit running sum and the storing
// of an element with its mirror. Internal to src/information.
//
// ElementAssembly binds the notation to the values of one parameter set: it
// reads the parameters, the case numbers, the cutoffs and the category tables
// it is given and writes only the matrix it is given. The element groups are
// its member functions, so that their formulas read as the method writes them.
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
//
// Speed, with the same bits. Written element by element, the method forms
// the same kernel of a cell, the same kernel divided by the same cell
// probability and the same Gamma many times over, and each 32-bit sum waits
// on the addition before it. Here
//   - each kernel, quotient kernel / p, reciprocal 1 / p and Gamma is formed
//     once, in double, into a table (tabulated.cpp); the elements read the
//     tables, which hold the very doubles the formulas would form again, and
//     exp(-c^2 / 2) is formed once per cutoff;
//   - the sums that run over the same cells are formed in one loop, each in
//     its own accumulator and adding its terms in the order the method gives
//     (I outer, J inner; J along an X cutoff, I along a Y cutoff), so each
//     keeps its bits while the additions of different sums overlap.
#pragma once

#include <array>
#include <cmath>

#include "records/category_tables.h"
#include "records/cutoff_set.h"
#include "records/information_matrix.h"
#include "records/run_parameters.h"

namespace deruvive::information {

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

// --- divisors ---------------------------------------------------------------
// Each divisor is a 32-bit real evaluated as written from the 32-bit pi and
// 1 - rho^2 of the category tables, left to right.

// D1 = pi * 2 = 2 pi (exact in 32 bits).
inline float DivisorD1() {
  return RunControl::pi * 2.0f;
}

// D2(rho) = sqrt(pi^3.0 * (1 - rho^2) * 8) = (2 pi)^(3/2) sqrt(1 - rho^2). The cube
// is the real power with real exponent 3.0 (std::pow in 64 bits, not pi*pi*pi);
// the rest follows it in 64 bits and the divisor is rounded to 32 bits once.
inline float DivisorD2(float condVar) {
  return static_cast<float>(std::sqrt(std::pow(static_cast<double>(RunControl::pi), 3.0) *
                                      static_cast<double>(condVar) * 8.0));
}

// D3(rho) = pi * pi * (1 - rho^2) * 4 = 4 pi^2 (1 - rho^2), every product in 32 bits.
inline float DivisorD3(float condVar) {
  return RunControl::pi * RunControl::pi * condVar * 4.0f;
}

// A double per cell or per cutoff and cell, [1..10][1..10].
using CellValues = std::array<std::array<double, kMaxCategories + 1>, kMaxCategories + 1>;

// The kernels of a cell, in the order of their parameters.
enum Kernel { kAlphaX, kBetaX, kAlphaY, kBetaY, kSigma, kTau, kKernelCount };

// The 32-bit sums of the curve elements F(k,l), k <= l <= 6, over all cells.
struct CurveSums {
  // F(k,k): AlphaX^2, BetaX^2, AlphaY^2, BetaY^2 over p1, Sigma^2 over p0, Tau^2 over p1.
  std::array<float, kKernelCount> square{};
  // F(k,l), k < l <= 4, [k-1][l-1]: the product of their kernels over p1.
  std::array<std::array<float, 4>, 4> pair{};
  // F(k,6), k <= 4: Tau times the kernel of k, over p1.
  std::array<float, 4> withTau{};
};

// The 32-bit sums of the elements of one cutoff (along it: J for an X
// cutoff, I for a Y cutoff).
struct CutoffSums {
  // F(k, cutoff), k = 1..6, indexed by Kernel: the product sum of kernel k
  // with the cutoff (Sigma with the negative-case Gamma, the rest positive).
  std::array<float, kKernelCount> curve{};
  float diagonalPositive = 0, diagonalNegative = 0;    // F(cutoff, cutoff)
  float neighbourPositive = 0, neighbourNegative = 0;  // F(cutoff, next cutoff)
};

class ElementAssembly {
 public:
  ElementAssembly(const RunParameters& parameters, const RunControl& control,
                  const CutoffSet& cutoffs, const CategoryTables& tables, InformationMatrix& matrix)
      : runParameters(parameters),
        runControl(control),
        cutoffSet(cutoffs),
        categoryTables(tables),
        informationMatrix(matrix) {}

  // --- the steps, in the order the assembly calls them ----------------------
  // The Gammas of every cutoff and cell, and the quotients of the crossings
  // (tabulated.cpp).
  void TabulateGammas();
  // One pass over the cells: the curve sums, the quotients kernel / p and the
  // reciprocals 1 / p (tabulated.cpp).
  CurveSums SumOverCells();
  // The elements among the curve parameters (curve_elements.cpp).
  void StoreCurveElements(const CurveSums& sums);
  // Every element of each cutoff but the crossings (cutoff_elements.cpp).
  void ComputeXCutoffElements();
  void ComputeYCutoffElements();
  // Every X cutoff against every Y cutoff (cutoff_elements.cpp).
  void ComputeCutoffCrossings();

 private:
  // --- the symbols of the tables, widened to double -----------------------
  double c(int i) const { return static_cast<double>(cutoffSet.cutoffX[i]); }
  double d(int j) const { return static_cast<double>(cutoffSet.cutoffY[j]); }
  double A(int i) const { return static_cast<double>(categoryTables.densX[i]); }
  double B(int j) const { return static_cast<double>(categoryTables.densY[j]); }
  double P(int i, int j) const { return static_cast<double>(categoryTables.condPositiveY[i][j]); }
  double Q(int i, int j) const { return static_cast<double>(categoryTables.condPositiveX[i][j]); }
  double T(int i, int j) const { return static_cast<double>(categoryTables.kernelPositive[i][j]); }
  double R(int i, int j) const { return static_cast<double>(categoryTables.kernelNegative[i][j]); }
  double G(int m, int j) const { return static_cast<double>(categoryTables.condNegativeY[m][j]); }
  double H(int i, int n) const { return static_cast<double>(categoryTables.condNegativeX[i][n]); }
  double p0(int I, int J) const { return static_cast<double>(categoryTables.cellNegative[I][J]); }
  double p1(int I, int J) const { return static_cast<double>(categoryTables.cellPositive[I][J]); }

  // --- kernels of a cell ----------------------------------------------------

  // d p1(I,J) / d aX = AlphaX / sqrt(2 pi)
  double AlphaX(int I, int J) const {
    return A(I) * (P(I, J + 1) - P(I, J)) - A(I + 1) * (P(I + 1, J + 1) - P(I + 1, J));
  }
  // d p1(I,J) / d bX = BetaX / sqrt(2 pi)
  double BetaX(int I, int J) const {
    return c(I + 1) * A(I + 1) * (P(I + 1, J + 1) - P(I + 1, J)) -
           c(I) * A(I) * (P(I, J + 1) - P(I, J));
  }
  // d p1(I,J) / d aY = AlphaY / sqrt(2 pi)
  double AlphaY(int I, int J) const {
    return B(J) * (Q(I + 1, J) - Q(I, J)) - B(J + 1) * (Q(I + 1, J + 1) - Q(I, J + 1));
  }
  // d p1(I,J) / d bY = BetaY / sqrt(2 pi)
  double BetaY(int I, int J) const {
    return d(J + 1) * B(J + 1) * (Q(I + 1, J + 1) - Q(I, J + 1)) -
           d(J) * B(J) * (Q(I + 1, J) - Q(I, J));
  }
  // d p1(I,J) / d rho1 = Tau / (2 pi sqrt(1 - rho1^2))
  double Tau(int I, int J) const { return T(I + 1, J + 1) - T(I + 1, J) - T(I, J + 1) + T(I, J); }
  // d p0(I,J) / d rho0 = Sigma / (2 pi sqrt(1 - rho0^2))
  double Sigma(int I, int J) const { return R(I + 1, J + 1) - R(I + 1, J) - R(I, J + 1) + R(I, J); }

  // d p1(m,J) / d c(m+1) = bX GammaX1(m,J) / sqrt(2 pi) = -d p1(m+1,J) / d c(m+1)
  double GammaX1(int m, int J) const { return A(m + 1) * (P(m + 1, J + 1) - P(m + 1, J)); }
  // d p0(m,J) / d c(m+1) = GammaX0(m,J) / sqrt(2 pi) = -d p0(m+1,J) / d c(m+1),
  // with e = exp(-(c(m+1) c(m+1)) / 2), the same for every J
  double GammaX0(int m, int J, double e) const { return e * (G(m, J + 1) - G(m, J)); }
  // d p1(I,n) / d d(n+1) = bY GammaY1(I,n) / sqrt(2 pi) = -d p1(I,n+1) / d d(n+1)
  double GammaY1(int I, int n) const { return B(n + 1) * (Q(I + 1, n + 1) - Q(I, n + 1)); }
  // d p0(I,n) / d d(n+1) = GammaY0(I,n) / sqrt(2 pi) = -d p0(I,n+1) / d d(n+1),
  // with e = exp(-(d(n+1) d(n+1)) / 2)
  double GammaY0(int I, int n, double e) const { return e * (H(I + 1, n) - H(I, n)); }

  // --- stored values --------------------------------------------------------

  // F(k,k) rounded to 32 bits.
  void StoreDiagonal(int k, double value) {
    Element(informationMatrix.matrix, k, k) = static_cast<float>(value);
  }
  // F(k,l), k < l, rounded to 32 bits, and at once its mirror F(l,k) with the same bits.
  void StorePair(int k, int l, double value) {
    Element(informationMatrix.matrix, k, l) = static_cast<float>(value);
    Element(informationMatrix.matrix, l, k) = Element(informationMatrix.matrix, k, l);
  }

  // Parameter index of X cutoff m and of Y cutoff n.
  static int XCutoffIndex(int m) { return 6 + m; }
  int YCutoffIndex(int n) const { return 5 + runParameters.categoriesX + n; }

  // --- tabulated.cpp ----------------------------------------------------------
  void AddCell(int I, int J, CurveSums& sums);

  // --- cutoff_elements.cpp ----------------------------------------------------
  double MixedCutoffValue(float slope, float positiveSum, float negativeSum) const;
  void StoreCutoffElements(int index, float slope, const CutoffSums& sums, int nextIndex);
  CutoffSums SumAlongXCutoff(int m) const;
  CutoffSums SumAlongYCutoff(int n) const;
  double XCutoffAgainstYCutoff(int m, int n) const;

  const RunParameters& runParameters;
  const RunControl& runControl;
  const CutoffSet& cutoffSet;
  const CategoryTables& categoryTables;
  InformationMatrix& informationMatrix;

  // --- the tables, formed once ------------------------------------------------
  // Left uninitialised: each step writes every entry it or a later step reads
  // (cells 1..KX x 1..KY, cutoffs 1..K-1) before any is read, and clearing
  // 15 KB would cost as much as a small matrix.
  // kernel(I,J) / p(I,J), p0 for Sigma and p1 for the rest, [Kernel][I][J].
  std::array<CellValues, kKernelCount> quotient_;
  CellValues reciprocalPositive_, reciprocalNegative_;  // 1 / p1(I,J), 1 / p0(I,J)
  CellValues gammaX1_, gammaX0_;                        // [m][J]
  CellValues gammaY1_, gammaY0_;                        // [I][n]
  // The crossing quotients of X cutoff m at column J: GammaX0(m,J) / p0(m,J)
  // and / p0(m+1,J), (bX GammaX1(m,J)) / p1(m,J) and / p1(m+1,J).
  CellValues crossNegative_, crossNegativeNext_;
  CellValues crossPositive_, crossPositiveNext_;
};

}  // namespace deruvive::information

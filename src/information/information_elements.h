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
// A sum that is formed for several kernels names its kernels as template
// arguments (CellKernel constants), so that every kernel is a direct call the
// compiler inlines into the loop over the cells, not a call through a pointer.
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

class ElementAssembly {
 public:
  ElementAssembly(const RunParameters& parameters, const RunControl& control,
                  const CutoffSet& cutoffs, const CategoryTables& tables, InformationMatrix& matrix)
      : runParameters(parameters),
        runControl(control),
        cutoffSet(cutoffs),
        categoryTables(tables),
        informationMatrix(matrix) {}

  // --- the element groups, in the order the assembly steps call them -------
  // Curve parameters (curve_elements.cpp).
  void ComputeCurveDiagonal();
  void ComputeCurveRowAX();
  void ComputeCurveRowBX();
  void ComputeCurveRowAY();
  void ComputeCurveRowBY();
  // Cutoffs (cutoff_elements.cpp).
  void ComputeCutoffDiagonal();
  using CellKernel = double (ElementAssembly::*)(int, int) const;
  // F(row, cutoff) for curve parameter `row` (1..4) with its kernel.
  template <CellKernel kernel>
  void ComputeCurveRowAgainstCutoffs(int row);
  void ComputeCorrelationsAgainstCutoffs();
  void ComputeCutoffPairs();

  template <CellKernel kernel>
  double Call(int first, int second) const {
    return (this->*kernel)(first, second);
  }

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
  // Public so that the assembly can name the kernel of each curve row.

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
  // d p0(m,J) / d c(m+1) = GammaX0(m,J) / sqrt(2 pi) = -d p0(m+1,J) / d c(m+1)
  double GammaX0(int m, int J) const {
    return std::exp(-(c(m + 1) * c(m + 1)) / 2.0) * (G(m, J + 1) - G(m, J));
  }
  // d p1(I,n) / d d(n+1) = bY GammaY1(I,n) / sqrt(2 pi) = -d p1(I,n+1) / d d(n+1)
  double GammaY1(int I, int n) const { return B(n + 1) * (Q(I + 1, n + 1) - Q(I, n + 1)); }
  // d p0(I,n) / d d(n+1) = GammaY0(I,n) / sqrt(2 pi) = -d p0(I,n+1) / d d(n+1)
  double GammaY0(int I, int n) const {
    return std::exp(-(d(n + 1) * d(n + 1)) / 2.0) * (H(I + 1, n) - H(I, n));
  }

 private:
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

  // --- sums of curve_elements.cpp -----------------------------------------
  template <class Term>
  float SumOverCells(Term term) const;
  template <CellKernel first, CellKernel second>
  float PositiveProductSum() const;
  template <CellKernel kernel>
  float PositiveSquareSum() const;
  float NegativeSigmaSquareSum() const;
  template <CellKernel first, CellKernel second>
  void StoreCurvePair(int k, int l);
  template <CellKernel kernel>
  void StoreAgainstRhoPositive(int k);

  // --- sums of cutoff_elements.cpp ----------------------------------------
  template <CellKernel kernel, CellKernel p, CellKernel gamma>
  float SumAlongXCutoff(int m) const;
  template <CellKernel kernel, CellKernel p, CellKernel gamma>
  float SumAlongYCutoff(int n) const;
  double MixedCutoffValue(float slope, float positiveSum, float negativeSum) const;
  double XCutoffDiagonal(int m) const;
  double YCutoffDiagonal(int n) const;
  double NeighbouringXCutoffs(int m) const;
  double NeighbouringYCutoffs(int n) const;
  double XCutoffAgainstYCutoff(int m, int n) const;

  const RunParameters& runParameters;
  const RunControl& runControl;
  const CutoffSet& cutoffSet;
  const CategoryTables& categoryTables;
  InformationMatrix& informationMatrix;
};

}  // namespace deruvive::information

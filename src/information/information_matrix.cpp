// Assembly of the expected (Fisher) information matrix of the bivariate
// binormal rating model for N0 = refNegatives actually negative and
// N1 = refPositives actually positive cases, in the parameter order aX, bX,
// aY, bY, rho0, rho1, the KX - 1 cutoffs of X, the KY - 1 cutoffs of Y.
//
// Method: the multinomial information of the KX x KY rating table,
//   F(k,l) = N1 sum (dp1/dk)(dp1/dl) / p1 + N0 sum (dp0/dk)(dp0/dl) / p0,
// with the derivatives of the cell probabilities written out through the cell
// kernels (curve_elements.cpp, cutoff_elements.cpp). The matrix is built in
// seven steps, called in the order declared; each off-diagonal element is
// computed once as F(k,l), k < l, and copied with the same bits to F(l,k).
//
// Elements no step writes stay 0 from the clearing: F(1..4,5), F(5,6), and
// the elements between cutoffs of one condition that are not neighbours.
// Elements beyond NPAR keep what an earlier run with more categories left.
//
// The assembly makes no checks of its own: the category tables keep every cell
// probability at or above 5.0E-8, and the entry keeps both correlations
// strictly inside (-1, 1), so every division is defined.
#include "information/information_matrix.h"

#include "information/information_elements.h"
#include "tables/category_tables.h"

namespace deruvive {

InformationMatrix informationMatrix;

void AssembleInformationMatrix() {
  PrepareCategoryTables();
  PrepareInformationMatrix();
  ComputeCategoryTables();
  ComputeInformationDiagonal();
  ComputeInformationRowAX();
  ComputeInformationRowBX();
  ComputeInformationRowAY();
  ComputeInformationRowBY();
  ComputeInformationCutoffTerms();
}

void PrepareInformationMatrix() {
  const int npar = runParameters.categoriesX + runParameters.categoriesY + 4;
  informationMatrix.parameterCount = npar;
  for (int j = 1; j <= npar; ++j) {
    for (int i = 1; i <= npar; ++i) Element(informationMatrix.matrix, i, j) = 0.0f;
  }
}

void ComputeInformationDiagonal() {
  information::ComputeCurveDiagonal();
  information::ComputeCutoffDiagonal();
}

void ComputeInformationRowAX() {
  information::ComputeCurveRowAX();
  information::ComputeCurveRowAgainstCutoffs(1, information::AlphaX);
}

void ComputeInformationRowBX() {
  information::ComputeCurveRowBX();
  information::ComputeCurveRowAgainstCutoffs(2, information::BetaX);
}

void ComputeInformationRowAY() {
  information::ComputeCurveRowAY();
  information::ComputeCurveRowAgainstCutoffs(3, information::AlphaY);
}

void ComputeInformationRowBY() {
  information::ComputeCurveRowBY();
  information::ComputeCurveRowAgainstCutoffs(4, information::BetaY);
}

void ComputeInformationCutoffTerms() {
  information::ComputeCorrelationsAgainstCutoffs();
  information::ComputeCutoffPairs();
}

}  // namespace deruvive

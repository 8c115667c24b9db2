// Assembly of the expected (Fisher) information matrix of the bivariate
// binormal rating model for N0 = refNegatives actually negative and
// N1 = refPositives actually positive cases, in the parameter order aX, bX,
// aY, bY, rho0, rho1, the KX - 1 cutoffs of X, the KY - 1 cutoffs of Y.
//
// Method: the multinomial information of the KX x KY rating table,
//   F(k,l) = N1 sum (dp1/dk)(dp1/dl) / p1 + N0 sum (dp0/dk)(dp0/dl) / p0,
// with the derivatives of the cell probabilities written out through the cell
// kernels (curve_elements.cpp, cutoff_elements.cpp), which are tabulated once
// (tabulated.cpp). Each off-diagonal element is computed once as F(k,l),
// k < l, and copied with the same bits to F(l,k); as every element is its
// own sum, the order of the steps does not change any of them.
//
// Elements no step writes stay 0 from the clearing: F(1..4,5), F(5,6), and
// the elements between cutoffs of one condition that are not neighbours.
// Elements beyond NPAR are 0 and never read.
//
// The assembly makes no checks of its own: the category tables keep every cell
// probability at or above 5.0E-8, and the entry keeps both correlations
// strictly inside (-1, 1), so every division is defined.
#include "information/information.h"
#include "information/information_elements.h"

namespace deruvive {
namespace {

// The clearing: every element of the leading NPAR x NPAR block is 0.
void PrepareInformationMatrix(const RunParameters& parameters, InformationMatrix& info) {
  const int npar = parameters.categoriesX + parameters.categoriesY + 4;
  info.parameterCount = npar;
  for (int j = 1; j <= npar; ++j) {
    for (int i = 1; i <= npar; ++i) Element(info.matrix, i, j) = 0.0f;
  }
}

}  // namespace

InformationMatrix AssembleInformationMatrix(const RunParameters& parameters,
                                            const RunControl& control, const CutoffSet& cutoffs,
                                            const CategoryTables& tables) {
  InformationMatrix info;
  AssembleInformationMatrixInPlace(parameters, control, cutoffs, tables, info);
  return info;
}

void AssembleInformationMatrixInPlace(const RunParameters& parameters, const RunControl& control,
                                      const CutoffSet& cutoffs, const CategoryTables& tables,
                                      InformationMatrix& info) {
  PrepareInformationMatrix(parameters, info);
  information::ElementAssembly elements(parameters, control, cutoffs, tables, info);
  elements.TabulateGammas();
  elements.StoreCurveElements(elements.SumOverCells());
  elements.ComputeXCutoffElements();
  elements.ComputeYCutoffElements();
  elements.ComputeCutoffCrossings();
}

}  // namespace deruvive

// The category tables of the bivariate binormal rating model for one cutoff
// set: bivariate and conditional normal distribution values, density factors
// and density kernels at the category boundaries, and the cell probabilities
// of the X-by-Y rating table for actually negative and positive cases.
//
// Method: for a negative case the latent ratings (U, V) are standard
// bivariate normal with correlation rho0; for a positive case the pair
// (bX U - aX, bY V - aY) is standard bivariate normal with correlation rho1.
// The distribution function at each pair of finite boundaries comes from
// MDBNOR (Owen's T function: D. B. Owen, Annals of Mathematical Statistics 27
// (1956), 1075-1090); a cell probability is the
// rectangle of four distribution values,
//   P(cell) = ((F(I+1, J+1) - F(I+1, J)) - F(I, J+1)) + F(I, J),
// evaluated in this order. The conditional distributions use
//   P(Y <= y | X = x) = Phi((y - rho x) / sqrt(1 - rho^2)).
//
// Precision: every operation is single precision and every value is rounded
// to float when stored; the stored 1 - rho^2 and its square root are the ones
// used for every division here and by the information matrix.
//
// Special values:
//   boundary 1 (minus infinity)  -> distribution 0, density 0, kernel 0
//   boundary K+1 (plus infinity) -> distribution 1 (or the marginal), density 0
//   cell probability < 5.0E-8    -> 5.0E-8 (the information matrix divides by it)
//   |rho| >= 0.999999            -> MDBNOR fails: the entry stays 0 and the
//                                   failure is counted in bivariateNormalFailures
//
// The entry keeps both correlations strictly inside (-1, 1), so 1 - rho^2 is
// positive; nothing is re-checked here.
#include <cmath>

#include "numeric/bivariate_normal.h"
#include "numeric/normal.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// Smallest cell probability kept: the information elements divide by it.
constexpr float kCellFloor = 5.0E-8f;

// Phi(x) of Abramowitz and Stegun 26.2.17; the density is not needed here.
float Phi(float x) {
  return NormalCdf(x).p;
}

// exp(-z^2 / 2), the normal density without its constant factor.
float DensityFactor(float z) {
  return std::exp(-(z * z) * 0.5f);
}

// Lowest and highest boundaries of the distribution, density and kernel
// tables, row by row of X (the rows i = 1 and i = KX+1, then the border
// columns of the interior rows).
void PrepareRowsAndColumnsOfX(CategoryTables& t, int kx, int ky) {
  for (int j = 1; j <= ky + 1; ++j) {
    t.condPositiveY[1][j] = 0.0f;
    t.condPositiveY[kx + 1][j] = 0.0f;
    t.kernelNegative[1][j] = 0.0f;
    t.kernelNegative[kx + 1][j] = 0.0f;
    t.kernelPositive[1][j] = 0.0f;
    t.kernelPositive[kx + 1][j] = 0.0f;
    t.cdfNegative[1][j] = 0.0f;
    t.cdfPositive[1][j] = 0.0f;
  }
  for (int i = 2; i <= kx; ++i) {
    t.condPositiveY[i][1] = 0.0f;
    t.condPositiveY[i][ky + 1] = 1.0f;
    t.kernelNegative[i][1] = 0.0f;
    t.kernelNegative[i][ky + 1] = 0.0f;
    t.kernelPositive[i][1] = 0.0f;
    t.kernelPositive[i][ky + 1] = 0.0f;
    t.condNegativeY[i - 1][1] = 0.0f;
    t.condNegativeY[i - 1][ky + 1] = 1.0f;
  }
}

// The border values of the distributions of X given Y and the lowest column
// of the bivariate distributions.
void PrepareConditionalsOfX(CategoryTables& t, int kx, int ky) {
  for (int i = 1; i <= kx + 1; ++i) {
    t.condPositiveX[i][1] = 0.0f;
    t.condPositiveX[i][ky + 1] = 0.0f;
  }
  for (int j = 2; j <= ky; ++j) {
    t.condPositiveX[1][j] = 0.0f;
    t.condPositiveX[kx + 1][j] = 1.0f;
    t.condNegativeX[1][j - 1] = 0.0f;
    t.condNegativeX[kx + 1][j - 1] = 1.0f;
  }
  for (int i = 2; i <= kx + 1; ++i) {
    t.cdfNegative[i][1] = 0.0f;
    t.cdfPositive[i][1] = 0.0f;
  }
}

// Positive-case boundaries, marginal distributions and densities of X.
void ComputeMarginalsX(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  for (int i = 2; i <= kx; ++i) {
    const float c = cutoffs.cutoffX[i];
    t.zX[i - 1] = c * r.bX - r.aX;
    t.cdfPositive[i][ky + 1] = Phi(t.zX[i - 1]);
    t.cdfNegative[i][ky + 1] = Phi(c);
    t.densX[i] = DensityFactor(t.zX[i - 1]);
  }
}

// The same for Y.
void ComputeMarginalsY(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  for (int j = 2; j <= ky; ++j) {
    const float d = cutoffs.cutoffY[j];
    t.zY[j - 1] = d * r.bY - r.aY;
    t.cdfPositive[kx + 1][j] = Phi(t.zY[j - 1]);
    t.cdfNegative[kx + 1][j] = Phi(d);
    t.densY[j] = DensityFactor(t.zY[j - 1]);
  }
}

// Negative-case distributions of Y given X at cutoff m of X, and of X given Y
// at cutoff n of Y.
void ComputeNegativeConditionals(CategoryTables& t, const RunParameters& r,
                                 const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  const float rho0 = r.rNegative;
  const auto& cutX = cutoffs.cutoffX;
  const auto& cutY = cutoffs.cutoffY;
  for (int m = 1; m <= kx - 1; ++m) {
    for (int j = 2; j <= ky; ++j) {
      t.condNegativeY[m][j] = Phi((cutY[j] - cutX[m + 1] * rho0) / t.condSdNegative);
    }
  }
  for (int n = 1; n <= ky - 1; ++n) {
    for (int i = 2; i <= kx; ++i) {
      t.condNegativeX[i][n] = Phi((cutX[i] - cutY[n + 1] * rho0) / t.condSdNegative);
    }
  }
}

// exp(-((x x - rho x y 2) + y y) (1 / (condVar 2))), the bivariate normal
// density without its constant factor, evaluated in this order.
float Kernel(float x, float y, float rho, float condVar) {
  const float quadratic = (x * x - rho * x * y * 2.0f) + y * y;
  return std::exp(-quadratic * (1.0f / (condVar * 2.0f)));
}

// MDBNOR into a table entry; a failed call leaves the entry at 0 and is counted,
// for the caller to report.
void StoreBivariateNormal(CategoryTables& t, float x, float y, float rho, float& entry) {
  const BivariateNormalResult result = MDBNOR(x, y, rho);
  if (result.status == CoreStatus::kOk) {
    entry = result.p;
  } else {
    ++t.bivariateNormalFailures;
  }
}

// Kernels, positive-case conditionals and bivariate distributions at every
// pair of finite boundaries.
void ComputeBoundaryPairs(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  const float rho0 = r.rNegative;
  const float rho1 = r.rPositive;
  for (int i = 2; i <= kx; ++i) {
    for (int j = 2; j <= ky; ++j) {
      const float c = cutoffs.cutoffX[i];
      const float d = cutoffs.cutoffY[j];
      const float u = t.zX[i - 1];
      const float v = t.zY[j - 1];
      t.kernelNegative[i][j] = Kernel(c, d, rho0, t.condVarNegative);
      t.kernelPositive[i][j] = Kernel(u, v, rho1, t.condVarPositive);
      t.condPositiveY[i][j] = Phi((v - u * rho1) / t.condSdPositive);
      t.condPositiveX[i][j] = Phi((u - v * rho1) / t.condSdPositive);
      StoreBivariateNormal(t, u, v, rho1, t.cdfPositive[i][j]);
      StoreBivariateNormal(t, c, d, rho0, t.cdfNegative[i][j]);
    }
  }
}

// The rectangle of the distribution table cdf over cell (I, J), raised to the floor.
float CellProbability(const Table<11, 11>& cdf, int cellX, int cellY) {
  const float p = ((cdf[cellX + 1][cellY + 1] - cdf[cellX + 1][cellY]) - cdf[cellX][cellY + 1]) +
                  cdf[cellX][cellY];
  return p < kCellFloor ? kCellFloor : p;
}

// The cell probabilities of both tables.
void ComputeCells(CategoryTables& t, int kx, int ky) {
  for (int cellX = 1; cellX <= kx; ++cellX) {
    for (int cellY = 1; cellY <= ky; ++cellY) {
      t.cellNegative[cellX][cellY] = CellProbability(t.cdfNegative, cellX, cellY);
      t.cellPositive[cellX][cellY] = CellProbability(t.cdfPositive, cellX, cellY);
    }
  }
}

}  // namespace

CategoryTables PrepareCategoryTables(const RunParameters& parameters) {
  CategoryTables t;
  const int kx = parameters.categoriesX;
  const int ky = parameters.categoriesY;
  t.densX[1] = 0.0f;
  t.densX[kx + 1] = 0.0f;
  t.densY[1] = 0.0f;
  t.densY[ky + 1] = 0.0f;
  PrepareRowsAndColumnsOfX(t, kx, ky);
  PrepareConditionalsOfX(t, kx, ky);
  t.cdfNegative[kx + 1][ky + 1] = 1.0f;
  t.cdfPositive[kx + 1][ky + 1] = 1.0f;
  return t;
}

CategoryTables ComputeCategoryTables(const RunParameters& parameters, const CutoffSet& cutoffs) {
  CategoryTables t = PrepareCategoryTables(parameters);
  const float rho0 = parameters.rNegative;
  const float rho1 = parameters.rPositive;
  t.cutoffSetCounter = t.cutoffSetCounter + 1;
  t.condVarPositive = 1.0f - rho1 * rho1;
  t.condVarNegative = 1.0f - rho0 * rho0;
  t.condSdPositive = std::sqrt(t.condVarPositive);
  t.condSdNegative = std::sqrt(t.condVarNegative);
  ComputeMarginalsX(t, parameters, cutoffs);
  ComputeMarginalsY(t, parameters, cutoffs);
  ComputeNegativeConditionals(t, parameters, cutoffs);
  ComputeBoundaryPairs(t, parameters, cutoffs);
  ComputeCells(t, parameters.categoriesX, parameters.categoriesY);
  return t;
}

}  // namespace deruvive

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
// Speed, with the same bits: the distribution values are formed in batches
// (NormalCdfs, MDBNORGrid) whose arguments are collected first, so that the
// divisions and exponentials of different entries overlap; MDBNOR takes the
// marginal Phi values from the tables instead of forming them again.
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
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "numeric/bivariate_normal.h"
#include "numeric/normal.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// Smallest cell probability kept: the information elements divide by it.
constexpr float kCellFloor = 5.0E-8f;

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

// Phi of many arguments, each into its table entry: the arguments are
// collected, then evaluated together by NormalCdfs.
class PhiBatch {
 public:
  void Add(float x, float& entry) {
    x_[count_] = x;
    entry_[count_] = &entry;
    ++count_;
  }
  void Run() {
    std::array<CdfResult, kCapacity> phi;
    NormalCdfs(std::span(x_.data(), count_), std::span(phi.data(), count_));
    for (std::size_t k = 0; k < count_; ++k) *entry_[k] = phi[k].p;
  }

 private:
  // Four tables of conditional distributions at 9 x 9 boundary pairs; only
  // the first count_ entries are read, each after it is written.
  static constexpr std::size_t kCapacity = 4 * 9 * 9;
  std::array<float, kCapacity> x_;
  std::array<float*, kCapacity> entry_;
  std::size_t count_ = 0;
};

// Positive-case boundaries, marginal distributions and densities of both
// conditions.
void ComputeMarginals(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  PhiBatch phi;
  for (int i = 2; i <= kx; ++i) {
    const float c = cutoffs.cutoffX[i];
    t.zX[i - 1] = c * r.bX - r.aX;
    phi.Add(t.zX[i - 1], t.cdfPositive[i][ky + 1]);
    phi.Add(c, t.cdfNegative[i][ky + 1]);
    t.densX[i] = DensityFactor(t.zX[i - 1]);
  }
  for (int j = 2; j <= ky; ++j) {
    const float d = cutoffs.cutoffY[j];
    t.zY[j - 1] = d * r.bY - r.aY;
    phi.Add(t.zY[j - 1], t.cdfPositive[kx + 1][j]);
    phi.Add(d, t.cdfNegative[kx + 1][j]);
    t.densY[j] = DensityFactor(t.zY[j - 1]);
  }
  phi.Run();
}

// Negative-case distributions of Y given X at cutoff m of X and of X given Y
// at cutoff n of Y; positive-case distributions of Y given X and of X given
// Y at every pair of finite boundaries.
void ComputeConditionals(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const int kx = r.categoriesX;
  const int ky = r.categoriesY;
  const float rho0 = r.rNegative;
  const float rho1 = r.rPositive;
  const auto& cutX = cutoffs.cutoffX;
  const auto& cutY = cutoffs.cutoffY;
  PhiBatch phi;
  for (int m = 1; m <= kx - 1; ++m) {
    for (int j = 2; j <= ky; ++j) {
      phi.Add((cutY[j] - cutX[m + 1] * rho0) / t.condSdNegative, t.condNegativeY[m][j]);
    }
  }
  for (int n = 1; n <= ky - 1; ++n) {
    for (int i = 2; i <= kx; ++i) {
      phi.Add((cutX[i] - cutY[n + 1] * rho0) / t.condSdNegative, t.condNegativeX[i][n]);
    }
  }
  for (int i = 2; i <= kx; ++i) {
    for (int j = 2; j <= ky; ++j) {
      const float u = t.zX[i - 1];
      const float v = t.zY[j - 1];
      phi.Add((v - u * rho1) / t.condSdPositive, t.condPositiveY[i][j]);
      phi.Add((u - v * rho1) / t.condSdPositive, t.condPositiveX[i][j]);
    }
  }
  phi.Run();
}

// exp(-((x x - rho x y 2) + y y) (1 / (condVar 2))), the bivariate normal
// density without its constant factor, evaluated in this order; the
// reciprocal is the one the caller formed once.
float Kernel(float x, float y, float rho, float reciprocal) {
  const float quadratic = (x * x - rho * x * y * 2.0f) + y * y;
  return std::exp(-quadratic * reciprocal);
}

// The density kernels at every pair of finite boundaries.
void ComputeKernels(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const float negative = 1.0f / (t.condVarNegative * 2.0f);
  const float positive = 1.0f / (t.condVarPositive * 2.0f);
  for (int i = 2; i <= r.categoriesX; ++i) {
    for (int j = 2; j <= r.categoriesY; ++j) {
      t.kernelNegative[i][j] =
          Kernel(cutoffs.cutoffX[i], cutoffs.cutoffY[j], r.rNegative, negative);
      t.kernelPositive[i][j] = Kernel(t.zX[i - 1], t.zY[j - 1], r.rPositive, positive);
    }
  }
}

// The grid axes of both cases along one condition: the finite boundaries
// 2..K, each with its marginal Phi from the tables.
struct CaseAxes {
  GridAxis positive, negative;
};

CaseAxes AxesAlongX(const CategoryTables& t, const CutoffSet& cutoffs, int kx, int ky) {
  CaseAxes axes;
  axes.positive.count = axes.negative.count = kx - 1;
  for (int i = 2; i <= kx; ++i) {
    axes.positive.x[i - 2] = t.zX[i - 1];
    axes.positive.phi[i - 2] = t.cdfPositive[i][ky + 1];
    axes.negative.x[i - 2] = cutoffs.cutoffX[i];
    axes.negative.phi[i - 2] = t.cdfNegative[i][ky + 1];
  }
  return axes;
}

CaseAxes AxesAlongY(const CategoryTables& t, const CutoffSet& cutoffs, int kx, int ky) {
  CaseAxes axes;
  axes.positive.count = axes.negative.count = ky - 1;
  for (int j = 2; j <= ky; ++j) {
    axes.positive.x[j - 2] = t.zY[j - 1];
    axes.positive.phi[j - 2] = t.cdfPositive[kx + 1][j];
    axes.negative.x[j - 2] = cutoffs.cutoffY[j];
    axes.negative.phi[j - 2] = t.cdfNegative[kx + 1][j];
  }
  return axes;
}

// MDBNOR at every pair of finite boundaries into cdf(2..KX, 2..KY); failed
// calls leave their entries at 0 and are counted, for the caller to report.
void StoreBivariateGrid(CategoryTables& t, const GridAxis& x, const GridAxis& y, float rho,
                        Table<11, 11>& cdf) {
  const BivariateNormalGrid grid = MDBNORGrid(x, y, rho);
  if (grid.status != CoreStatus::kOk) {
    t.bivariateNormalFailures += x.count * y.count;
    return;
  }
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) cdf[i + 2][j + 2] = grid.p[i][j];
  }
}

// Bivariate distributions at every pair of finite boundaries, both cases.
void ComputeBoundaryPairs(CategoryTables& t, const RunParameters& r, const CutoffSet& cutoffs) {
  const CaseAxes x = AxesAlongX(t, cutoffs, r.categoriesX, r.categoriesY);
  const CaseAxes y = AxesAlongY(t, cutoffs, r.categoriesX, r.categoriesY);
  StoreBivariateGrid(t, x.positive, y.positive, r.rPositive, t.cdfPositive);
  StoreBivariateGrid(t, x.negative, y.negative, r.rNegative, t.cdfNegative);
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

// The values on the outer boundaries, written into tables whose entries are 0.
void PrepareBoundaries(const RunParameters& parameters, CategoryTables& t) {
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
}

}  // namespace

CategoryTables PrepareCategoryTables(const RunParameters& parameters) {
  CategoryTables t;
  PrepareBoundaries(parameters, t);
  return t;
}

CategoryTables ComputeCategoryTables(const RunParameters& parameters, const CutoffSet& cutoffs) {
  CategoryTables t;
  ComputeCategoryTablesInPlace(parameters, cutoffs, t);
  return t;
}

void ComputeCategoryTablesInPlace(const RunParameters& parameters, const CutoffSet& cutoffs,
                                  CategoryTables& t) {
  PrepareBoundaries(parameters, t);
  const float rho0 = parameters.rNegative;
  const float rho1 = parameters.rPositive;
  t.cutoffSetCounter = t.cutoffSetCounter + 1;
  t.condVarPositive = 1.0f - rho1 * rho1;
  t.condVarNegative = 1.0f - rho0 * rho0;
  t.condSdPositive = std::sqrt(t.condVarPositive);
  t.condSdNegative = std::sqrt(t.condVarNegative);
  ComputeMarginals(t, parameters, cutoffs);
  ComputeConditionals(t, parameters, cutoffs);
  ComputeKernels(t, parameters, cutoffs);
  ComputeBoundaryPairs(t, parameters, cutoffs);
  ComputeCells(t, parameters.categoriesX, parameters.categoriesY);
}

}  // namespace deruvive

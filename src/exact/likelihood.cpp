#include "exact/likelihood.h"

#include <algorithm>
#include <cmath>

namespace deruvive::exact {
namespace {

// The parameters that every cell of a table lists first, in the same order:
// rNegative in p0; aX, bX, aY, bY, rPositive in p1.
constexpr int kNegativeShared = 1;
constexpr int kPositiveShared = 5;

// The upper triangle of g g' / p over the shared parameters, summed over the
// cells.
template <int kShared>
using SharedBlock = std::array<double, kShared*(kShared + 1) / 2>;

// Adds g g' / p of one cell to the upper triangle (a cell's parameters are
// listed in increasing order, so a <= b is k <= l): the products of two shared
// parameters to the block, the others to the matrix.
template <int kShared>
void AddCellInformation(Matrix& information, SharedBlock<kShared>& block, const Cell& cell) {
  if (!(cell.probability > 0.0)) return;
  const CellGradient& g = cell.gradient;
  const double weight = 1.0 / cell.probability;
  int e = 0;
  for (int a = 0; a < kShared; ++a) {
    for (int b = a; b < kShared; ++b) block[e++] += (g.derivative[a] * g.derivative[b]) * weight;
  }
  for (int a = 0; a < g.count; ++a) {
    for (int b = std::max(a, kShared); b < g.count; ++b) {
      information(g.parameter[a], g.parameter[b]) += (g.derivative[a] * g.derivative[b]) * weight;
    }
  }
}

// Both orders of a pair would be formed as (g_a g_b) / p, the same number
// added in the same order of the cells, so the sum is exactly symmetric: the
// upper triangle is formed and copied below the diagonal, which gives the
// lower one the bits it would have had. The products of the parameters that
// every cell shares are summed in a small block of their own, in the same
// order of the cells from the same +0, which keeps their bits and keeps those
// sums out of the scattered updates of the matrix.
template <int kShared>
Matrix TableInformation(const CellGrid& grid, int categoriesX, int categoriesY, int size) {
  Matrix information = ZeroMatrix(size);
  SharedBlock<kShared> block{};
  for (int I = 0; I < categoriesX; ++I) {
    for (int J = 0; J < categoriesY; ++J)
      AddCellInformation<kShared>(information, block, grid[I][J]);
  }
  const CellGradient& g = grid[0][0].gradient;
  int e = 0;
  for (int a = 0; a < kShared; ++a) {
    for (int b = a; b < kShared; ++b) information(g.parameter[a], g.parameter[b]) = block[e++];
  }
  for (int k = 0; k < size; ++k) {
    for (int l = k + 1; l < size; ++l) information(l, k) = information(k, l);
  }
  return information;
}

// n log p, with 0 log 0 = 0.
double CellLogLikelihood(double count, double probability) {
  if (count == 0.0) return 0.0;
  return count * std::log(probability);
}

void AddScore(Vector& score, const Cell& cell, double count) {
  if (count == 0.0) return;
  const double weight = count / cell.probability;
  for (int e = 0; e < cell.gradient.count; ++e) {
    score[cell.gradient.parameter[e]] += weight * cell.gradient.derivative[e];
  }
}

// n g g' / p^2 of one cell added to h, and n / p as the cell's weight of
// its second derivatives.
void AddOuterProduct(Matrix& h, const Cell& cell, double count, double& weight) {
  weight = 0.0;
  if (count == 0.0) return;
  weight = count / cell.probability;
  const CellGradient& g = cell.gradient;
  const double scale = weight / cell.probability;
  for (int a = 0; a < g.count; ++a) {
    for (int b = 0; b < g.count; ++b) {
      h(g.parameter[a], g.parameter[b]) += (g.derivative[a] * g.derivative[b]) * scale;
    }
  }
}

bool CountsFit(const CellModel& cells, const CellCounts& counts) {
  return cells.status == Status::kOk && counts.categoriesX == cells.categoriesX &&
         counts.categoriesY == cells.categoriesY;
}

}  // namespace

InformationPair ExpectedInformationPerCase(const CellModel& cells) {
  InformationPair information;
  information.status = cells.status;
  const int n = cells.parameterCount;
  if (cells.status != Status::kOk) {
    information.negative = NanMatrix(n);
    information.positive = NanMatrix(n);
    return information;
  }
  information.negative =
      TableInformation<kNegativeShared>(cells.negative, cells.categoriesX, cells.categoriesY, n);
  information.positive =
      TableInformation<kPositiveShared>(cells.positive, cells.categoriesX, cells.categoriesY, n);
  return information;
}

Matrix StudyInformation(const InformationPair& information, double negativeCases,
                        double positiveCases) {
  const int n = information.negative.size;
  Matrix study = ZeroMatrix(n);
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l < n; ++l) {
      study(k, l) =
          negativeCases * information.negative(k, l) + positiveCases * information.positive(k, l);
    }
  }
  return study;
}

double LogLikelihood(const CellModel& cells, const CellCounts& counts) {
  if (!CountsFit(cells, counts)) return std::nan("");
  double sum = 0.0;
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      sum += CellLogLikelihood(counts.negative[I][J], cells.negative[I][J].probability);
      sum += CellLogLikelihood(counts.positive[I][J], cells.positive[I][J].probability);
    }
  }
  return sum;
}

Vector Score(const CellModel& cells, const CellCounts& counts) {
  Vector score = ZeroVector(cells.parameterCount);
  if (!CountsFit(cells, counts)) {
    score.element.fill(std::nan(""));
    return score;
  }
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      AddScore(score, cells.negative[I][J], counts.negative[I][J]);
      AddScore(score, cells.positive[I][J], counts.positive[I][J]);
    }
  }
  return score;
}

Matrix ObservedInformation(const ModelParameters& model, const CellModel& cells,
                           const CellCounts& counts) {
  if (!CountsFit(cells, counts)) return NanMatrix(cells.parameterCount);
  Matrix outer = ZeroMatrix(cells.parameterCount);
  CellWeights negative{}, positive{};
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      AddOuterProduct(outer, cells.negative[I][J], counts.negative[I][J], negative[I][J]);
      AddOuterProduct(outer, cells.positive[I][J], counts.positive[I][J], positive[I][J]);
    }
  }
  // The outer products are exactly symmetric (the same products in the same
  // order); the curvature's two halves are formed in other orders, so its
  // mean is taken, which makes the matrix exactly symmetric.
  const Matrix curvature = WeightedCellCurvature(model, cells, negative, positive);
  for (int k = 0; k < outer.size; ++k) {
    for (int l = k; l < outer.size; ++l) {
      const double value = outer(k, l) - (curvature(k, l) + curvature(l, k)) / 2.0;
      outer(k, l) = value;
      outer(l, k) = value;
    }
  }
  return outer;
}

}  // namespace deruvive::exact

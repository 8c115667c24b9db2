// The cell probabilities of the bivariate binormal rating model, for an
// actually negative and an actually positive case, with their first
// derivatives with respect to every parameter (model.h gives the order).
//
// Method: a cell is a rectangle of a standard bivariate normal distribution
// (the negative-case axes for p0, the positive-case axes
// u = bX c - aX, v = bY d - aY for p1). Its probability is formed by
// inclusion-exclusion of the four quadrants at its corners
// (bivariate_normal.h), on the side of each axis where the cell's tail is the
// smaller, so that a small cell in any corner of the table keeps its relative
// accuracy. Its derivatives are analytic:
//   d/dx_upper P = phi(x_upper) P(y_lower < V <= y_upper | U = x_upper),
//   d/dx_lower P = -phi(x_lower) P(y_lower < V <= y_upper | U = x_lower),
//   with V | U = x normal with mean rho x and variance 1 - rho^2, likewise for y,
//   d/drho P = the inclusion-exclusion of the bivariate density at the corners
//   (Plackett (1954), Biometrika 41, 351-360: dF/drho = f),
// and, on the positive-case axes, the chain rule through du/daX = -1,
// du/dbX = c, du/dc = bX (and the same for Y).
//
// Accuracy: a cell probability is accurate to about 2E-15 times the larger
// of the two marginal tails on the sides it is measured from (see
// bivariate_normal.h), so to full relative accuracy except for cells far
// smaller than their row and column; the derivatives likewise, with the
// conditional intervals measured on the side of their smaller tail.
//
// Special values: a model that CheckDomain rejects gives status
// kInvalidParameters and NaN probabilities with empty gradients. Each
// probability is at least 0 (a cell may underflow to 0 far in the tails).
#pragma once

#include <array>

#include "exact/model.h"
#include "exact/status.h"

namespace deruvive::exact {

// A positive-case cell depends on aX, bX, aY, bY, rPositive and at most two
// cutoffs of each condition; a negative-case cell on rNegative and the cutoffs.
inline constexpr int kMaxCellParameters = 9;

// The nonzero derivatives of one cell probability, in increasing parameter order.
struct CellGradient {
  int count = 0;
  std::array<int, kMaxCellParameters> parameter{};
  std::array<double, kMaxCellParameters> derivative{};
};

struct Cell {
  double probability = 0;
  CellGradient gradient;
};

// [I][J]: category I of X, J of Y, 0-based.
using CellGrid = std::array<std::array<Cell, kMaxCategories>, kMaxCategories>;

struct CellModel {
  Status status = Status::kOk;
  int categoriesX = 0;
  int categoriesY = 0;
  int parameterCount = 0;
  CellGrid negative;  // p0
  CellGrid positive;  // p1
};

CellModel ComputeCellModel(const ModelParameters& model);

// The derivative of the cell's probability with respect to parameter k (0 when
// the cell does not depend on it).
double CellDerivative(const Cell& cell, int k);

}  // namespace deruvive::exact

// The cell probabilities of the bivariate binormal rating model, for an
// actually negative and an actually positive case, with their first
// derivatives with respect to every parameter (model.h gives the order).
//
// Method: a cell is a rectangle of a standard bivariate normal distribution
// (the negative-case axes for p0, the positive-case axes
// u = bX c - aX, v = bY d - aY for p1). Its probability is formed by
// inclusion-exclusion of the four quadrants at its corners
// (bivariate_normal.h, or bivariate_quadrature.h: QuadrantMethod), on the
// side of each axis where the cell's tail is the smaller, so that a small
// cell in any corner of the table keeps its relative accuracy. Its derivatives are analytic:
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
//
// Second derivatives (WeightedCellCurvature), for Newton's observed
// information: with F(x, y) the bivariate normal distribution function,
// f its density, s^2 = 1 - rho^2 and F_x = phi(x) P(V <= y | U = x),
//   F_xx = -x F_x - rho f            (differentiating phi(x) Phi((y - rho x) / s)),
//   F_xy = f,
//   F_x,rho = df/dx = -f (x - rho y) / s^2,
//   F_rho,rho = df/drho = d2f/dxdy = f ((x - rho y)(y - rho x) / s^4 + rho / s^2)
// (Plackett (1954), Biometrika 41, 351-360: dF/drho = f, and f satisfies
// df/drho = d2f/dxdy). A cell is F at its four corners with signs, so for a
// bound u of the cell with sign sigma (+1 upper, -1 lower) and derivative
// dP/du, the two corners on it give
//   d2P/du2 = -u dP/du - rho sigma (f(u, upper other) - f(u, lower other)),
// which reuses the first derivative with its accuracy; a bound on X and one
// on Y meet at one corner, d2P/dudv = sigma_u sigma_v f(u, v); two bounds on
// the same axis never share a corner. On the positive-case axes the chain rule
// through u = b c - a adds dP/du d2u/(db dc) = dP/du for the pair (b, c). A
// corner at infinity has f = 0 and f times a bound = 0, so borders add nothing
// beyond what dP/du holds. The second derivatives are accurate to a few units
// in the last place of the terms they sum (the first derivatives, the
// densities), absolutely; they are not formed on the side of a smaller tail.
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

// How the quadrants at the corners are formed: by Owen's T
// (bivariate_normal.h), or by the Gauss-Legendre rule in the correlation
// (bivariate_quadrature.h), within 4E-16 of them and two to four times as
// fast, where a rule reaches rho (Owen's T elsewhere).
enum class QuadrantMethod { kOwensT, kQuadrature };

// By Owen's T.
CellModel ComputeCellModel(const ModelParameters& model);
CellModel ComputeCellModel(const ModelParameters& model, QuadrantMethod method);
// ComputeCellModel into `cells`, the same bits: for a caller that keeps its
// cell models (the fit's iterates), which would otherwise clear a returned
// one and copy it over its own, 24 kB each time.
void FillCellModel(const ModelParameters& model, QuadrantMethod method, CellModel& cells);

// The derivative of the cell's probability with respect to parameter k (0 when
// the cell does not depend on it).
double CellDerivative(const Cell& cell, int k);

// A weight for every cell of one table, [I][J] as in CellGrid.
using CellWeights = std::array<std::array<double, kMaxCategories>, kMaxCategories>;

// sum over the cells of w0(I, J) d2p0(I, J)/dtheta dtheta' + w1(I, J)
// d2p1(I, J)/dtheta dtheta', the second derivatives of the cell probabilities
// weighted by `negative` (w0) and `positive` (w1); cells of weight 0 are
// skipped. `cells` is ComputeCellModel(model), whose first derivatives it
// reuses. A cell model whose status is not kOk gives a NaN matrix.
Matrix WeightedCellCurvature(const ModelParameters& model, const CellModel& cells,
                             const CellWeights& negative, const CellWeights& positive);

}  // namespace deruvive::exact

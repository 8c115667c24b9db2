#include "exact/cell_model.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "exact/bivariate_normal.h"
#include "exact/bivariate_normal_parts.h"
#include "exact/bivariate_quadrature.h"
#include "exact/normal.h"

namespace deruvive::exact {
namespace {

// Boundaries of an axis: b = 0..K, b = 0 standing for -inf, b = K for +inf,
// and b = 1..K-1 for value[b - 1].
constexpr int kMaxBoundaries = kMaxCategories + 1;

struct Axis {
  int categories = 0;
  std::array<double, kMaxCutoffs> value{};
};

template <typename T>
using CornerTable = std::array<std::array<T, kMaxBoundaries>, kMaxBoundaries>;

// What the cells of one table read at its boundaries, [X boundary][Y boundary].
// The corner tables are not cleared: ComputeCornerTables writes every entry
// that a cell reads (the quadrants and the conditional tails at the corners
// they are read at, the densities on the borders as 0) before it is read.
struct CornerTables {
  int categoriesX = 0, categoriesY = 0;
  std::array<NormalTails, kMaxBoundaries> tailsX{}, tailsY{};  // marginal tails
  std::array<double, kMaxBoundaries> densityX{}, densityY{};   // phi, 0 on the borders
  CornerTable<Quadrants> quadrants;                            // interior corners only
  CornerTable<double> density;                                 // 0 on the borders
  CornerTable<NormalTails> conditionalY;  // tails of V at y_c given U = x_b, interior b
  CornerTable<NormalTails> conditionalX;  // tails of U at x_b given V = y_c, interior c
};

// The probability and the derivatives of one rectangle with respect to its
// four bounds and the correlation.
struct Rectangle {
  double probability = 0, lowerX = 0, upperX = 0, lowerY = 0, upperY = 0, rho = 0;
};

bool Interior(int b, int categories) {
  return b > 0 && b < categories;
}

NormalTails BorderTails(int b) {
  return b == 0 ? NormalTails{0.0, 1.0} : NormalTails{1.0, 0.0};
}

double Mass(const NormalTails& tails, bool upper) {
  return upper ? tails.upper : tails.lower;
}

// P(lo < Z <= hi) from the tails at lo and hi, on the side of the smaller tail.
double Interval(const NormalTails& lo, const NormalTails& hi) {
  const double p = lo.upper < hi.lower ? lo.upper - hi.upper : hi.lower - lo.lower;
  return std::max(0.0, p);
}

void FillMarginal(const Axis& axis, std::array<NormalTails, kMaxBoundaries>& tails,
                  std::array<double, kMaxBoundaries>& density) {
  for (int b = 0; b <= axis.categories; ++b) {
    const bool interior = Interior(b, axis.categories);
    tails[b] = interior ? NormalTailsAt(axis.value[b - 1]) : BorderTails(b);
    density[b] = interior ? NormalDensity(axis.value[b - 1]) : 0.0;
  }
}

// The bits of a double, by std::memcpy: the bit cast that every standard
// library has (std::bit_cast is missing from some, the wasm build's among them).
std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Axes with the same boundaries, bit for bit (the same FPFs for X and Y, and
// on the positive-case axes the same curves as well).
bool SameAxes(const Axis& x, const Axis& y) {
  if (x.categories != y.categories) return false;
  for (int m = 0; m + 1 < x.categories; ++m) {
    if (BitsOf(x.value[m]) != BitsOf(y.value[m])) return false;
  }
  return true;
}

// The tails of V at y_c given U = x_b, and of U at x_b given V = y_c. On the
// same axes the second at (b, c) is the first at (c, b): the same expression
// of the same numbers, so it is copied, not formed again.
void FillConditionalTails(CornerTables& t, const Axis& x, const Axis& y, double rho, double s,
                          bool same) {
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      t.conditionalY[b][c] = NormalTailsAt((y.value[c - 1] - rho * x.value[b - 1]) / s);
    }
  }
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      t.conditionalX[b][c] =
          same ? t.conditionalY[c][b] : NormalTailsAt((x.value[b - 1] - rho * y.value[c - 1]) / s);
    }
  }
}

// The quadrants at the corners, from the T terms of x_b (all formed first,
// so that the calls follow each other and overlap) and those of y_c. On the
// same axes the term of y_c at (b, c) is that of x at (c, b), the same call
// with the same arguments: copied, it halves the calls of owens_t. A corner
// on an axis (a boundary at 0) is reduced as in QuadrantsFromTailsAndRoots.
void FillQuadrants(CornerTables& t, const Axis& x, const Axis& y, double rho, double s, bool same) {
  const auto offAxis = [&](int b, int c) { return x.value[b - 1] != 0.0 && y.value[c - 1] != 0.0; };
  CornerTable<double> termX;  // written before read, at the off-axis corners only
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      if (offAxis(b, c)) termX[b][c] = OwenTermAt(x.value[b - 1], y.value[c - 1], rho, s);
    }
  }
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      const double xb = x.value[b - 1], yc = y.value[c - 1];
      const OwenTReduction terms =
          !offAxis(b, c)
              ? ReduceToOwenT(xb, yc, rho, s)
              : OwenTReduction{termX[b][c] + (same ? termX[c][b] : OwenTermAt(yc, xb, rho, s)),
                               false};
      t.quadrants[b][c] = QuadrantsFromOwenTReduction(xb, yc, terms, t.tailsX[b], t.tailsY[c]);
    }
  }
}

// The quadrants at the corners by the Gauss-Legendre rule for rho
// (bivariate_quadrature.h). I(x, y) is symmetric in x and y, the same
// expression of the same numbers, so on the same axes it is copied across
// the diagonal.
void FillQuadrantsByQuadrature(CornerTables& t, const Axis& x, const Axis& y,
                               const QuadratureRule& rule, bool same) {
  CornerTable<double> integral;  // written before read, at the interior corners
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      integral[b][c] =
          same && c < b ? integral[c][b] : OrthantIntegral(rule, x.value[b - 1], y.value[c - 1]);
    }
  }
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      t.quadrants[b][c] = QuadrantsFromOrthantIntegral(integral[b][c], t.tailsX[b], t.tailsY[c]);
    }
  }
}

// The interior corners (b, c), x = x_b and y = y_c, in sweeps, one per kind
// of value (the conditional tails, the densities, the T terms), so that the
// calls of one kind follow each other and overlap; each value is formed as
// it would be alone, with the roots of rho formed once.
void FillCorners(CornerTables& t, const Axis& x, const Axis& y, double rho, QuadrantMethod method) {
  const CorrelationRoots roots = RootsOf(rho);
  const bool same = SameAxes(x, y);
  FillConditionalTails(t, x, y, rho, roots.root, same);
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      t.density[b][c] = BivariateNormalDensityWithRoots(x.value[b - 1], y.value[c - 1], rho, roots);
    }
  }
  if (method == QuadrantMethod::kQuadrature) {
    if (const QuadratureRule rule = QuadratureRuleFor(rho); rule.count > 0) {
      FillQuadrantsByQuadrature(t, x, y, rule, same);
      return;
    }
  }
  FillQuadrants(t, x, y, rho, roots.root, same);
}

CornerTables ComputeCornerTables(const Axis& x, const Axis& y, double rho, QuadrantMethod method) {
  CornerTables t;
  t.categoriesX = x.categories;
  t.categoriesY = y.categories;
  FillMarginal(x, t.tailsX, t.densityX);
  FillMarginal(y, t.tailsY, t.densityY);
  for (int b = 1; b < x.categories; ++b) {
    t.conditionalY[b][0] = BorderTails(0);
    t.conditionalY[b][y.categories] = BorderTails(y.categories);
  }
  for (int c = 1; c < y.categories; ++c) {
    t.conditionalX[0][c] = BorderTails(0);
    t.conditionalX[x.categories][c] = BorderTails(x.categories);
  }
  for (int b = 0; b <= x.categories; ++b) t.density[b][0] = t.density[b][y.categories] = 0.0;
  for (int c = 0; c <= y.categories; ++c) t.density[0][c] = t.density[x.categories][c] = 0.0;
  FillCorners(t, x, y, rho, method);
  return t;
}

// The quadrant at corner (b, c) on the given sides; on a border it is the
// product of the two masses, one of which is then 0 or 1.
double CornerOrthant(const CornerTables& t, bool upperX, bool upperY, int b, int c) {
  if (!Interior(b, t.categoriesX) || !Interior(c, t.categoriesY)) {
    return Mass(t.tailsX[b], upperX) * Mass(t.tailsY[c], upperY);
  }
  const Quadrants& q = t.quadrants[b][c];
  if (upperX) return upperY ? q.upperUpper : q.upperLower;
  return upperY ? q.lowerUpper : q.lowerLower;
}

// Cell (I, J) lies between X boundaries I and I + 1 and Y boundaries J and
// J + 1. On each axis the cell is measured from the side whose tail at the
// cell is the smaller: P(x0 < U <= x1) = L(x1) - L(x0) or S(x0) - S(x1).
double RectangleProbability(const CornerTables& t, int I, int J) {
  const bool upperX = t.tailsX[I].upper < t.tailsX[I + 1].lower;
  const bool upperY = t.tailsY[J].upper < t.tailsY[J + 1].lower;
  const int xPlus = upperX ? I : I + 1;
  const int xMinus = upperX ? I + 1 : I;
  const int yPlus = upperY ? J : J + 1;
  const int yMinus = upperY ? J + 1 : J;
  const auto orthant = [&](int b, int c) { return CornerOrthant(t, upperX, upperY, b, c); };
  const double p = (orthant(xPlus, yPlus) - orthant(xPlus, yMinus)) -
                   (orthant(xMinus, yPlus) - orthant(xMinus, yMinus));
  return std::max(0.0, p);
}

Rectangle CellRectangle(const CornerTables& t, int I, int J) {
  Rectangle r;
  r.probability = RectangleProbability(t, I, J);
  if (Interior(I, t.categoriesX)) {
    r.lowerX = -t.densityX[I] * Interval(t.conditionalY[I][J], t.conditionalY[I][J + 1]);
  }
  if (Interior(I + 1, t.categoriesX)) {
    r.upperX = t.densityX[I + 1] * Interval(t.conditionalY[I + 1][J], t.conditionalY[I + 1][J + 1]);
  }
  if (Interior(J, t.categoriesY)) {
    r.lowerY = -t.densityY[J] * Interval(t.conditionalX[I][J], t.conditionalX[I + 1][J]);
  }
  if (Interior(J + 1, t.categoriesY)) {
    r.upperY = t.densityY[J + 1] * Interval(t.conditionalX[I][J + 1], t.conditionalX[I + 1][J + 1]);
  }
  r.rho = (t.density[I + 1][J + 1] - t.density[I + 1][J]) - (t.density[I][J + 1] - t.density[I][J]);
  return r;
}

void Append(CellGradient& g, int parameter, double derivative) {
  g.parameter[g.count] = parameter;
  g.derivative[g.count] = derivative;
  ++g.count;
}

// The cutoffs that bound cell (I, J): the rectangle's bound derivatives are
// the cutoff derivatives on the negative-case axes, and bX (bY) times them on
// the positive-case axes.
void AppendCutoffs(CellGradient& g, const Rectangle& r, int I, int J, const ModelParameters& m,
                   double scaleX, double scaleY) {
  if (I > 0) Append(g, CutoffXIndex(I - 1), scaleX * r.lowerX);
  if (I + 1 < m.categoriesX) Append(g, CutoffXIndex(I), scaleX * r.upperX);
  if (J > 0) Append(g, CutoffYIndex(m.categoriesX, J - 1), scaleY * r.lowerY);
  if (J + 1 < m.categoriesY) Append(g, CutoffYIndex(m.categoriesX, J), scaleY * r.upperY);
}

// The gradients are appended to the cell's own, cleared with the cell model,
// rather than formed in a cleared temporary and copied: the same numbers in
// the same places, without clearing and moving 112 bytes per cell twice.
void AppendNegativeGradient(CellGradient& g, const Rectangle& r, int I, int J,
                            const ModelParameters& m) {
  Append(g, kIndexRNegative, r.rho);
  AppendCutoffs(g, r, I, J, m, 1.0, 1.0);
}

// d/db of a bound u = b c - a is c times d/du; a border contributes nothing.
double SlopeDerivative(const Rectangle& r, bool lowerInterior, bool upperInterior, double lower,
                       double upper, bool alongX) {
  const double dLower = alongX ? r.lowerX : r.lowerY;
  const double dUpper = alongX ? r.upperX : r.upperY;
  return (lowerInterior ? dLower * lower : 0.0) + (upperInterior ? dUpper * upper : 0.0);
}

void AppendPositiveGradient(CellGradient& g, const Rectangle& r, int I, int J,
                            const ModelParameters& m) {
  const bool lowX = I > 0, highX = I + 1 < m.categoriesX;
  const bool lowY = J > 0, highY = J + 1 < m.categoriesY;
  const double cLow = lowX ? m.cutoffX[I - 1] : 0.0, cHigh = highX ? m.cutoffX[I] : 0.0;
  const double dLow = lowY ? m.cutoffY[J - 1] : 0.0, dHigh = highY ? m.cutoffY[J] : 0.0;
  Append(g, kIndexAX, -(r.lowerX + r.upperX));
  Append(g, kIndexBX, SlopeDerivative(r, lowX, highX, cLow, cHigh, true));
  Append(g, kIndexAY, -(r.lowerY + r.upperY));
  Append(g, kIndexBY, SlopeDerivative(r, lowY, highY, dLow, dHigh, false));
  Append(g, kIndexRPositive, r.rho);
  AppendCutoffs(g, r, I, J, m, m.bX, m.bY);
}

// ---- second derivatives -----------------------------------------------------

// One table's axes, correlation and density at every corner, as the second
// derivatives read them.
struct CurvatureTable {
  Axis x, y;
  double rho = 0;
  double oneMinusSquare = 1;    // s^2 = 1 - rho^2
  CornerTable<double> density;  // f at the interior corners, 0 on the borders
};

CurvatureTable CurvatureTableOf(const Axis& x, const Axis& y, double rho) {
  CurvatureTable t;
  t.x = x;
  t.y = y;
  t.rho = rho;
  const CorrelationRoots roots = RootsOf(rho);
  t.oneMinusSquare = roots.oneMinusSquare;
  for (int b = 0; b <= x.categories; ++b) {
    for (int c = 0; c <= y.categories; ++c) {
      const bool interior = Interior(b, x.categories) && Interior(c, y.categories);
      t.density[b][c] =
          interior ? BivariateNormalDensityWithRoots(x.value[b - 1], y.value[c - 1], rho, roots)
                   : 0.0;
    }
  }
  return t;
}

// A finite bound u of a cell: its axis and boundary, its sign in the cell's
// inclusion-exclusion (+1 upper, -1 lower), its value on the table's axis,
// dP/du, and du/dtheta over the (at most three) parameters it moves with.
struct Bound {
  bool alongX = true;
  int boundary = 0;
  double sign = 1;
  double value = 0;
  double first = 0;
  int count = 0;
  std::array<int, 3> parameter{};
  std::array<double, 3> slope{};
};

struct CellBounds {
  int count = 0;
  std::array<Bound, 4> bound{};
};

// The finite bounds of cell (I, J). On the negative-case axes a bound is a
// cutoff, u = c; on the positive-case axes u = b c - a, so du/da = -1,
// du/db = c and du/dc = b. dP/du is the cell's derivative with respect to the
// cutoff divided by du/dc.
CellBounds BoundsOf(const CurvatureTable& t, const Cell& cell, const ModelParameters& m,
                    bool positive, int I, int J) {
  CellBounds bounds;
  const auto add = [&](bool alongX, int boundary, double sign) {
    const int cutoff = boundary - 1;
    const int index = alongX ? CutoffXIndex(cutoff) : CutoffYIndex(m.categoriesX, cutoff);
    Bound& u = bounds.bound[bounds.count++];
    u.alongX = alongX;
    u.boundary = boundary;
    u.sign = sign;
    u.value = (alongX ? t.x : t.y).value[cutoff];
    const double dCutoff = CellDerivative(cell, index);
    if (!positive) {
      u.first = dCutoff;
      u.count = 1;
      u.parameter[0] = index;
      u.slope[0] = 1.0;
      return;
    }
    const double b = alongX ? m.bX : m.bY;
    u.first = dCutoff / b;
    u.count = 3;
    u.parameter = {alongX ? kIndexAX : kIndexAY, alongX ? kIndexBX : kIndexBY, index};
    u.slope = {-1.0, (alongX ? m.cutoffX : m.cutoffY)[cutoff], b};
  };
  if (I > 0) add(true, I, -1.0);
  if (I + 1 < m.categoriesX) add(true, I + 1, 1.0);
  if (J > 0) add(false, J, -1.0);
  if (J + 1 < m.categoriesY) add(false, J + 1, 1.0);
  return bounds;
}

// d2P/du2 of a bound of cell (I, J): its two corners (see the header).
double BoundSquare(const CurvatureTable& t, const Bound& u, int I, int J) {
  const double along = u.alongX ? t.density[u.boundary][J + 1] - t.density[u.boundary][J]
                                : t.density[I + 1][u.boundary] - t.density[I][u.boundary];
  return -u.value * u.first - t.rho * u.sign * along;
}

// d2P/dudv of two different bounds: their one shared corner, or none on the
// same axis.
double BoundPair(const CurvatureTable& t, const Bound& u, const Bound& v) {
  if (u.alongX == v.alongX) return 0.0;
  const Bound& x = u.alongX ? u : v;
  const Bound& y = u.alongX ? v : u;
  return x.sign * y.sign * t.density[x.boundary][y.boundary];
}

// df/du at the corner of bound u with the boundary `other` of the other axis:
// -f (u - rho w) / s^2, w the other's value; 0 where the other is a border.
double DensitySlope(const CurvatureTable& t, const Bound& u, int other) {
  const Axis& otherAxis = u.alongX ? t.y : t.x;
  if (!Interior(other, otherAxis.categories)) return 0.0;
  const double w = otherAxis.value[other - 1];
  const double f = u.alongX ? t.density[u.boundary][other] : t.density[other][u.boundary];
  return -f * (u.value - t.rho * w) / t.oneMinusSquare;
}

// d2P/du drho: F_u,rho at the bound's two corners, with their signs.
double BoundRho(const CurvatureTable& t, const Bound& u, int I, int J) {
  const int lower = u.alongX ? J : I;
  return u.sign * (DensitySlope(t, u, lower + 1) - DensitySlope(t, u, lower));
}

// d2P/drho2: F_rho,rho at the cell's interior corners, with their signs.
double RhoRho(const CurvatureTable& t, int I, int J) {
  const double s2 = t.oneMinusSquare;
  double sum = 0.0;
  for (int db = 0; db < 2; ++db) {
    for (int dc = 0; dc < 2; ++dc) {
      const int b = I + db, c = J + dc;
      if (!Interior(b, t.x.categories) || !Interior(c, t.y.categories)) continue;
      const double x = t.x.value[b - 1], y = t.y.value[c - 1];
      const double term =
          t.density[b][c] * ((x - t.rho * y) * (y - t.rho * x) / (s2 * s2) + t.rho / s2);
      sum += (db == dc ? term : -term);
    }
  }
  return sum;
}

void AddSymmetric(Matrix& h, int k, int l, double value) {
  h(k, l) += value;
  if (k != l) h(l, k) += value;
}

// w d2P/dtheta dtheta' of cell (I, J) added to h: the chain rule through the
// bounds (d2P/dudv du/dtheta dv/dtheta'), the correlation, and on the
// positive-case axes d2u/(db dc) = 1.
void AddCellCurvature(Matrix& h, const CurvatureTable& t, const Cell& cell,
                      const ModelParameters& m, bool positive, int I, int J, double w) {
  const CellBounds bounds = BoundsOf(t, cell, m, positive, I, J);
  const int rhoIndex = positive ? kIndexRPositive : kIndexRNegative;
  for (int a = 0; a < bounds.count; ++a) {
    const Bound& u = bounds.bound[a];
    for (int b = 0; b < bounds.count; ++b) {
      const Bound& v = bounds.bound[b];
      const double second = w * (a == b ? BoundSquare(t, u, I, J) : BoundPair(t, u, v));
      if (second == 0.0) continue;
      for (int i = 0; i < u.count; ++i) {
        for (int j = 0; j < v.count; ++j) {
          h(u.parameter[i], v.parameter[j]) += second * u.slope[i] * v.slope[j];
        }
      }
    }
    const double withRho = w * BoundRho(t, u, I, J);
    for (int i = 0; i < u.count; ++i)
      AddSymmetric(h, u.parameter[i], rhoIndex, withRho * u.slope[i]);
    if (positive) AddSymmetric(h, u.parameter[1], u.parameter[2], w * u.first);
  }
  h(rhoIndex, rhoIndex) += w * RhoRho(t, I, J);
}

// The axes of the two tables: the cutoffs for the actually negative cases,
// u = bX c - aX and v = bY d - aY for the actually positive ones.
struct TableAxes {
  Axis x, y;
};

TableAxes NegativeAxes(const ModelParameters& model) {
  return {{model.categoriesX, model.cutoffX}, {model.categoriesY, model.cutoffY}};
}

TableAxes PositiveAxes(const ModelParameters& model) {
  TableAxes axes = NegativeAxes(model);
  for (int m = 0; m + 1 < model.categoriesX; ++m) {
    axes.x.value[m] = model.bX * model.cutoffX[m] - model.aX;
  }
  for (int n = 0; n + 1 < model.categoriesY; ++n) {
    axes.y.value[n] = model.bY * model.cutoffY[n] - model.aY;
  }
  return axes;
}

void FillInvalid(CellModel& cells) {
  for (auto* grid : {&cells.negative, &cells.positive}) {
    for (auto& row : *grid) {
      for (Cell& cell : row) cell = Cell{std::nan(""), CellGradient{}};
    }
  }
}

}  // namespace

CellModel ComputeCellModel(const ModelParameters& model) {
  return ComputeCellModel(model, QuadrantMethod::kOwensT);
}

CellModel ComputeCellModel(const ModelParameters& model, QuadrantMethod method) {
  CellModel cells;
  FillCellModel(model, method, cells);
  return cells;
}

void FillCellModel(const ModelParameters& model, QuadrantMethod method, CellModel& cells) {
  // A cell model whose cells were filled for another number of categories,
  // or made NaN, is cleared first; one filled for these categories has every
  // cell that it reads written again below (its gradient counts set back to
  // 0), so it comes out as a cleared one would, bit for bit. (A new one,
  // without categories, is clear already.)
  const bool cleared = cells.status == Status::kOk && cells.categoriesX == 0;
  const bool sameCategories = cells.status == Status::kOk &&
                              cells.categoriesX == model.categoriesX &&
                              cells.categoriesY == model.categoriesY;
  if (!cleared && !sameCategories) cells = CellModel{};
  cells.categoriesX = model.categoriesX;
  cells.categoriesY = model.categoriesY;
  cells.parameterCount = ParameterCount(model.categoriesX, model.categoriesY);
  cells.status = CheckDomain(model);
  if (cells.status != Status::kOk) {
    FillInvalid(cells);
    return;
  }
  const TableAxes negative = NegativeAxes(model);
  const TableAxes positive = PositiveAxes(model);
  const CornerTables t0 = ComputeCornerTables(negative.x, negative.y, model.rNegative, method);
  const CornerTables t1 = ComputeCornerTables(positive.x, positive.y, model.rPositive, method);
  for (int I = 0; I < model.categoriesX; ++I) {
    for (int J = 0; J < model.categoriesY; ++J) {
      const Rectangle r0 = CellRectangle(t0, I, J);
      const Rectangle r1 = CellRectangle(t1, I, J);
      cells.negative[I][J].probability = r0.probability;
      cells.negative[I][J].gradient.count = 0;
      AppendNegativeGradient(cells.negative[I][J].gradient, r0, I, J, model);
      cells.positive[I][J].probability = r1.probability;
      cells.positive[I][J].gradient.count = 0;
      AppendPositiveGradient(cells.positive[I][J].gradient, r1, I, J, model);
    }
  }
}

Matrix WeightedCellCurvature(const ModelParameters& model, const CellModel& cells,
                             const CellWeights& negativeWeights,
                             const CellWeights& positiveWeights) {
  if (cells.status != Status::kOk) return NanMatrix(cells.parameterCount);
  Matrix h = ZeroMatrix(cells.parameterCount);
  const TableAxes negative = NegativeAxes(model);
  const TableAxes positive = PositiveAxes(model);
  const CurvatureTable t0 = CurvatureTableOf(negative.x, negative.y, model.rNegative);
  const CurvatureTable t1 = CurvatureTableOf(positive.x, positive.y, model.rPositive);
  for (int I = 0; I < model.categoriesX; ++I) {
    for (int J = 0; J < model.categoriesY; ++J) {
      if (const double w = negativeWeights[I][J]; w != 0.0) {
        AddCellCurvature(h, t0, cells.negative[I][J], model, false, I, J, w);
      }
      if (const double w = positiveWeights[I][J]; w != 0.0) {
        AddCellCurvature(h, t1, cells.positive[I][J], model, true, I, J, w);
      }
    }
  }
  return h;
}

double CellDerivative(const Cell& cell, int k) {
  for (int e = 0; e < cell.gradient.count; ++e) {
    if (cell.gradient.parameter[e] == k) return cell.gradient.derivative[e];
  }
  return 0.0;
}

}  // namespace deruvive::exact

#include "exact/cell_model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

#include "exact/bivariate_normal.h"
#include "exact/bivariate_normal_parts.h"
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

// Axes with the same boundaries, bit for bit (the same FPFs for X and Y, and
// on the positive-case axes the same curves as well).
bool SameAxes(const Axis& x, const Axis& y) {
  if (x.categories != y.categories) return false;
  for (int m = 0; m + 1 < x.categories; ++m) {
    if (std::bit_cast<std::uint64_t>(x.value[m]) != std::bit_cast<std::uint64_t>(y.value[m])) {
      return false;
    }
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

// The interior corners (b, c), x = x_b and y = y_c, in sweeps, one per kind
// of value (the conditional tails, the densities, the T terms), so that the
// calls of one kind follow each other and overlap; each value is formed as
// it would be alone, with the roots of rho formed once.
void FillCorners(CornerTables& t, const Axis& x, const Axis& y, double rho) {
  const CorrelationRoots roots = RootsOf(rho);
  const bool same = SameAxes(x, y);
  FillConditionalTails(t, x, y, rho, roots.root, same);
  for (int b = 1; b < x.categories; ++b) {
    for (int c = 1; c < y.categories; ++c) {
      t.density[b][c] = BivariateNormalDensityWithRoots(x.value[b - 1], y.value[c - 1], rho, roots);
    }
  }
  FillQuadrants(t, x, y, rho, roots.root, same);
}

CornerTables ComputeCornerTables(const Axis& x, const Axis& y, double rho) {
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
  FillCorners(t, x, y, rho);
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

void FillInvalid(CellModel& cells) {
  for (auto* grid : {&cells.negative, &cells.positive}) {
    for (auto& row : *grid) {
      for (Cell& cell : row) cell = Cell{std::nan(""), CellGradient{}};
    }
  }
}

}  // namespace

CellModel ComputeCellModel(const ModelParameters& model) {
  CellModel cells;
  cells.categoriesX = model.categoriesX;
  cells.categoriesY = model.categoriesY;
  cells.parameterCount = ParameterCount(model.categoriesX, model.categoriesY);
  cells.status = CheckDomain(model);
  if (cells.status != Status::kOk) {
    FillInvalid(cells);
    return cells;
  }
  const Axis negativeX{model.categoriesX, model.cutoffX};
  const Axis negativeY{model.categoriesY, model.cutoffY};
  Axis positiveX = negativeX, positiveY = negativeY;
  for (int m = 0; m + 1 < model.categoriesX; ++m) {
    positiveX.value[m] = model.bX * model.cutoffX[m] - model.aX;
  }
  for (int n = 0; n + 1 < model.categoriesY; ++n) {
    positiveY.value[n] = model.bY * model.cutoffY[n] - model.aY;
  }
  const CornerTables t0 = ComputeCornerTables(negativeX, negativeY, model.rNegative);
  const CornerTables t1 = ComputeCornerTables(positiveX, positiveY, model.rPositive);
  for (int I = 0; I < model.categoriesX; ++I) {
    for (int J = 0; J < model.categoriesY; ++J) {
      const Rectangle r0 = CellRectangle(t0, I, J);
      const Rectangle r1 = CellRectangle(t1, I, J);
      cells.negative[I][J].probability = r0.probability;
      AppendNegativeGradient(cells.negative[I][J].gradient, r0, I, J, model);
      cells.positive[I][J].probability = r1.probability;
      AppendPositiveGradient(cells.positive[I][J].gradient, r1, I, J, model);
    }
  }
  return cells;
}

double CellDerivative(const Cell& cell, int k) {
  for (int e = 0; e < cell.gradient.count; ++e) {
    if (cell.gradient.parameter[e] == k) return cell.gradient.derivative[e];
  }
  return 0.0;
}

}  // namespace deruvive::exact

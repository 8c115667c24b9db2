/*
 * Draws the two rating tables of a simulated study from a prepared form of the model. The
 * preparation depends only on the model, so it is done once and reused for every study, while the
 * drawing functions change nothing but the stream and the table they fill. One path maps cutoffs
 * onto each kind's axes and rates latent pairs one by one; the other sorts the cells by
 * probability and splits the cases among them. Both tables of a study read the same stream in
 * turn, so the order of the draws decides which study a seed gives.
 */
#include "simulation/study_draw.h"

#include <algorithm>
#include <boost/random/binomial_distribution.hpp>
#include <cmath>
#include <numeric>

#include "exact/cell_model.h"

namespace deruvive::simulation {
namespace {

// The cutoffs stay 0 here, so the caller must fill them before a case is rated.
LatentAxes Axes(int categoriesX, int categoriesY, double r) {
  LatentAxes axes;
  axes.categoriesX = categoriesX;
  axes.categoriesY = categoriesY;
  axes.r = r;
  axes.root = std::sqrt(1.0 - r * r);
  return axes;
}

// Adds `cases` pairs drawn on `axes` to `table`.
void DrawCases(const LatentAxes& axes, int cases, RandomStream& stream,
               std::array<std::array<double, kMaxCategories>, kMaxCategories>& table) {
  for (int n = 0; n < cases; ++n) {
    const NormalPair z = stream.Normals();
    const double x = z.first;
    const double y = axes.r * z.first + axes.root * z.second;
    const int I = Category(x, axes.cutoffX, axes.categoriesX);
    const int J = Category(y, axes.cutoffY, axes.categoriesY);
    table[I][J] += 1.0;
  }
}

using Table = std::array<std::array<double, kMaxCategories>, kMaxCategories>;

// The cells of one table in decreasing order of probability, and each one's
// probability given that a case falls in it or a later one: p_k / S_k,
// S_k summed from the last (smallest) cell up; 1 for the last cell.
CellOrder OrderOf(const exact::CellGrid& grid, int categoriesX, int categoriesY) {
  CellOrder order;
  order.cells = categoriesX * categoriesY;
  const auto probability = [&](int place) {
    return grid[place / categoriesY][place % categoriesY].probability;
  };
  const auto first = order.place.begin(), last = first + order.cells;
  std::iota(first, last, 0);
  // The sort must be stable: equal probabilities keep the ascending places set by iota, so the
  // order, and with it the study of a seed, is fully determined.
  std::stable_sort(first, last, [&](int a, int b) { return probability(a) > probability(b); });
  double rest = 0.0;
  for (int k = order.cells - 1; k >= 0; --k) {
    const double p = probability(order.place[k]);
    rest += p;
    // Probabilities 0.5, 0.3, 0.2 give 0.5, 0.3 / 0.5 = 0.6 and 1. The last is set to 1 outright
    // so that no case is left over, and the test of rest avoids 0 / 0 when the smallest cells have
    // probability 0.
    order.conditional[k] = k == order.cells - 1 ? 1.0 : (rest > 0.0 ? p / rest : 0.0);
  }
  return order;
}

// Places `cases` in `table` by the conditional binomials of `order`.
void DrawTable(const CellOrder& order, int categoriesY, int cases, RandomStream& stream,
               Table& table) {
  int left = cases;
  for (int k = 0; k < order.cells && left > 0; ++k) {
    const double q = order.conditional[k];
    int count = 0;
    if (q >= 1.0) {
      count = left;
    } else if (q > 0.0) {
      // The count lies between 0 and left, so left never turns negative. With 10 cases, a first
      // count of 6 leaves 4 for the next binomial.
      count = boost::random::binomial_distribution<int, double>(left, q)(stream);
    }
    const int place = order.place[k];
    table[place / categoriesY][place % categoriesY] += count;
    left -= count;
  }
}

}  // namespace

LatentModel LatentModelOf(const exact::ModelParameters& model) {
  LatentModel latent;
  const int kx = model.categoriesX;
  const int ky = model.categoriesY;
  latent.negative = Axes(kx, ky, model.rNegative);
  latent.positive = Axes(kx, ky, model.rPositive);
  latent.negative.cutoffX = model.cutoffX;
  latent.negative.cutoffY = model.cutoffY;
  // With bX = 0.8 and aX = 1.2, a cutoff of 1 maps to -0.4.
  for (int m = 0; m + 1 < kx; ++m) {
    latent.positive.cutoffX[m] = model.bX * model.cutoffX[m] - model.aX;
  }
  for (int n = 0; n + 1 < ky; ++n) {
    latent.positive.cutoffY[n] = model.bY * model.cutoffY[n] - model.aY;
  }
  return latent;
}

// The cutoffs must ascend, since the scan stops at the first one not exceeded. With cutoffs -0.5,
// 0.5, 1.5 and four categories, 0.5 gives 1 and 2.0 gives 3.
int Category(double rating, const std::array<double, exact::kMaxCutoffs>& cutoffs, int categories) {
  int category = 0;
  while (category + 1 < categories && rating > cutoffs[category]) ++category;
  return category;
}

exact::CellCounts DrawStudy(const LatentModel& model, int negativeCases, int positiveCases,
                            RandomStream& stream) {
  exact::CellCounts counts;
  counts.categoriesX = model.negative.categoriesX;
  counts.categoriesY = model.negative.categoriesY;
  DrawCases(model.negative, negativeCases, stream, counts.negative);
  DrawCases(model.positive, positiveCases, stream, counts.positive);
  return counts;
}

CellDrawModel CellDrawModelOf(const exact::ModelParameters& model) {
  const exact::CellModel cells = exact::ComputeCellModel(model);
  CellDrawModel draw;
  draw.categoriesX = model.categoriesX;
  draw.categoriesY = model.categoriesY;
  draw.negative = OrderOf(cells.negative, model.categoriesX, model.categoriesY);
  draw.positive = OrderOf(cells.positive, model.categoriesX, model.categoriesY);
  return draw;
}

exact::CellCounts DrawCellCounts(const CellDrawModel& model, int negativeCases, int positiveCases,
                                 RandomStream& stream) {
  exact::CellCounts counts;
  counts.categoriesX = model.categoriesX;
  counts.categoriesY = model.categoriesY;
  DrawTable(model.negative, model.categoriesY, negativeCases, stream, counts.negative);
  DrawTable(model.positive, model.categoriesY, positiveCases, stream, counts.positive);
  return counts;
}

}  // namespace deruvive::simulation

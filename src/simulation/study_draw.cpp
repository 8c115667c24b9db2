#include "simulation/study_draw.h"

#include <cmath>

namespace deruvive::simulation {
namespace {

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

}  // namespace

LatentModel LatentModelOf(const exact::ModelParameters& model) {
  LatentModel latent;
  const int kx = model.categoriesX;
  const int ky = model.categoriesY;
  latent.negative = Axes(kx, ky, model.rNegative);
  latent.positive = Axes(kx, ky, model.rPositive);
  latent.negative.cutoffX = model.cutoffX;
  latent.negative.cutoffY = model.cutoffY;
  for (int m = 0; m + 1 < kx; ++m) {
    latent.positive.cutoffX[m] = model.bX * model.cutoffX[m] - model.aX;
  }
  for (int n = 0; n + 1 < ky; ++n) {
    latent.positive.cutoffY[n] = model.bY * model.cutoffY[n] - model.aY;
  }
  return latent;
}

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

}  // namespace deruvive::simulation

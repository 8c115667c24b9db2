// Rating tables drawn from the latent bivariate normal model itself, case by
// case: independent of the cell probabilities that the fit evaluates.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>

#include "exact/likelihood.h"
#include "exact/model.h"

namespace deruvive::fit::testing {

// The number of cutoffs below the latent value: the 0-based category.
inline int CategoryOf(double latent, const std::array<double, exact::kMaxCutoffs>& cutoffs,
                      int categories, double a, double b) {
  int category = 0;
  while (category + 1 < categories && b * cutoffs[category] - a < latent) ++category;
  return category;
}

// n0 actually negative and n1 actually positive cases drawn from `model`:
// (Z1, r Z1 + sqrt(1 - r^2) Z2) on each class's own standard axes, whose
// cutoffs are c for the negative and b c - a for the positive cases.
inline exact::CellCounts SimulateCounts(const exact::ModelParameters& model, int n0, int n1,
                                        std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::normal_distribution<double> normal;
  exact::CellCounts counts;
  counts.categoriesX = model.categoriesX;
  counts.categoriesY = model.categoriesY;
  for (int i = 0; i < n0 + n1; ++i) {
    const bool positive = i >= n0;
    const double r = positive ? model.rPositive : model.rNegative;
    const double z1 = normal(random);
    const double z2 = r * z1 + std::sqrt(1.0 - r * r) * normal(random);
    const double aX = positive ? model.aX : 0.0, bX = positive ? model.bX : 1.0;
    const double aY = positive ? model.aY : 0.0, bY = positive ? model.bY : 1.0;
    const int I = CategoryOf(z1, model.cutoffX, model.categoriesX, aX, bX);
    const int J = CategoryOf(z2, model.cutoffY, model.categoriesY, aY, bY);
    (positive ? counts.positive : counts.negative)[I][J] += 1.0;
  }
  return counts;
}

}  // namespace deruvive::fit::testing

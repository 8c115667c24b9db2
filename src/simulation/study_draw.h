// One simulated study: the ratings of its actually negative and actually
// positive cases drawn from the bivariate binormal rating model, as the two
// tables of cell counts that the fit reads.
//
// Method: for each case a pair of latent ratings is drawn, not its cell
// (model.h gives the model):
//   negative case: (U, V) = (Z1, r0 Z1 + sqrt(1 - r0^2) Z2), r0 = rNegative,
//   positive case: (u, v) = (Z1, r1 Z1 + sqrt(1 - r1^2) Z2), r1 = rPositive,
//     on the positive-case axes u = bX U - aX, v = bY V - aY,
// with Z1, Z2 independent standard normal (random_stream.h), and the pair is
// rated by the cutoffs: category I of X when c(I-1) < U <= c(I). A positive
// case is rated on its own axes by the cutoffs mapped onto them,
// bX c - aX (bX > 0 keeps their order), which is the same rating as U against
// c without a division. Drawing the latent pair keeps the simulation
// independent of the cell probabilities that the fit computes, so a fault in
// those would show as a disagreement between fit and simulation.
//
// Cost: two normal deviates and at most 2 x 9 comparisons per case.
// Precondition (not checked): the model is within exact::CheckDomain.
#pragma once

#include <array>

#include "exact/likelihood.h"
#include "exact/model.h"
#include "simulation/random_stream.h"

namespace deruvive::simulation {

// The cutoffs and correlation of one kind of case on the axes it is drawn on.
struct LatentAxes {
  int categoriesX = 0, categoriesY = 0;
  double r = 0;     // correlation of the pair
  double root = 1;  // sqrt(1 - r^2)
  std::array<double, exact::kMaxCutoffs> cutoffX{}, cutoffY{};
};

struct LatentModel {
  LatentAxes negative;
  LatentAxes positive;
};

LatentModel LatentModelOf(const exact::ModelParameters& model);

// The 0-based category of a latent rating among `categories` by its cutoffs.
int Category(double rating, const std::array<double, exact::kMaxCutoffs>& cutoffs, int categories);

// The cell counts of a study of `negativeCases` and `positiveCases`, the
// negative cases drawn first.
exact::CellCounts DrawStudy(const LatentModel& model, int negativeCases, int positiveCases,
                            RandomStream& stream);

}  // namespace deruvive::simulation

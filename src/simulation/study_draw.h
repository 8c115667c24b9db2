// One simulated study: the ratings of its actually negative and actually
// positive cases drawn from the bivariate binormal rating model, as the two
// tables of cell counts that the fit reads. Two ways, the two versions of the
// seeding (simulation.h): the same stream gives other studies by each.
//
// Version 1, per case (DrawStudy): for each case a pair of latent ratings is
// drawn, not its cell (model.h gives the model):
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
// Cost: two normal deviates and at most 2 x 9 comparisons per case.
//
// Version 2, per table (DrawCellCounts): the cases of one kind fall into the
// KX x KY cells independently with the model's cell probabilities p
// (exact/cell_model.h), so the table is one multinomial draw, made by the
// conditional binomial method (C. S. Davis (1993), "The computer generation
// of multinomial random variates", Computational Statistics & Data Analysis
// 16, 205-217): with the cells in a fixed order and n cases not yet placed,
// cell k receives a binomial (n, p_k / S_k) of them, S_k the sum of p over
// cell k and the cells after it, and the last cell the rest. The cells are
// taken in decreasing order of probability (ties by the cell's place, row by
// row), so that the cases run out after few binomials; S_k is summed from the
// smallest cell up. The binomial deviates are Boost.Random's
// binomial_distribution<int, double> (inversion for a mean below about 10,
// else W. Hormann (1993), "The generation of binomial random variates",
// J. Statist. Comput. Simul. 46, 101-110, BTRD), fed by the stream's 53-bit
// uniforms; a conditional probability of 0 or 1 (rounded) takes no deviate.
// Both are fixed algorithms of +, -, *, /, floor, sqrt, log and pow, so a seed
// gives the same studies with GCC and clang.
// Cost: at most KX KY - 1 binomial deviates per table, whatever its cases.
//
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

// Version 1: the cell counts of a study of `negativeCases` and
// `positiveCases`, a latent pair per case, the negative cases drawn first.
exact::CellCounts DrawStudy(const LatentModel& model, int negativeCases, int positiveCases,
                            RandomStream& stream);

// One table's cells in the order they are drawn, with the probability of
// each given that a case falls in it or a later one.
struct CellOrder {
  int cells = 0;
  std::array<int, kMaxCategories * kMaxCategories> place{};  // I * KY + J
  std::array<double, kMaxCategories * kMaxCategories> conditional{};
};

struct CellDrawModel {
  int categoriesX = 0, categoriesY = 0;
  CellOrder negative;
  CellOrder positive;
};

CellDrawModel CellDrawModelOf(const exact::ModelParameters& model);

// Version 2: the cell counts of a study of `negativeCases` and
// `positiveCases`, each table a multinomial draw, the negative table first.
exact::CellCounts DrawCellCounts(const CellDrawModel& model, int negativeCases, int positiveCases,
                                 RandomStream& stream);

}  // namespace deruvive::simulation

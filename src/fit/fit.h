// Maximum-likelihood fit of the bivariate binormal rating model to the
// ratings of a study: aX, bX, aY, bY, rNegative, rPositive and the KX - 1 + KY
// - 1 cutoffs, from the two KX x KY tables of cell counts (actually negative
// and actually positive cases). Reentrant and without output, so that the
// simulation can fit thousands of studies on several threads.
#pragma once

#include <array>
#include <string>

#include "exact/likelihood.h"
#include "exact/linear_algebra.h"
#include "exact/model.h"

namespace deruvive::fit {

// What became of a fit. Anything but kConverged leaves no estimate to use.
enum class FitOutcome {
  kConverged,
  kNotConverged,         // the iteration limit was reached
  kNoInteriorMaximum,    // the likelihood rises towards the edge of the parameter space
  kEmptyCategory,        // a category of X or Y holds no case
  kOneTruthClass,        // no actually negative, or no actually positive case
  kTooFewCases,          // fewer cases than parameters
  kNotPositiveDefinite,  // the information at the estimate cannot be inverted
  kInvalidCounts,        // categories outside 3..10, or a count negative or not finite
};

// A short English phrase for the outcome, e.g. "no interior maximum".
const char* Describe(FitOutcome outcome);

struct FitOptions {
  int maxIterations = 100;
  double tolerance = 1.0e-8;  // on the score scaled by the information
  // Newton's observed information by forward differences of the score, n
  // further evaluations of the model per Newton step, instead of in closed
  // form: only to check the closed form against.
  bool observedInformationByDifferences = false;
  // How the cell probabilities' quadrants are formed: by the Gauss-Legendre
  // rule (cell_model.h), or by Owen's T as the exact method forms them, to
  // compare the fits of the two.
  exact::QuadrantMethod quadrants = exact::QuadrantMethod::kQuadrature;
};

// The categories that a class does not use and whose fitted probability runs
// to 0 where the fit finds no interior maximum: bit i of bits[class][condition]
// for category i + 1 (class 0 actually negative, 1 actually positive;
// condition 0 X, 1 Y).
struct EmptiedCategories {
  std::array<std::array<unsigned, 2>, 2> bits{};
  bool Any() const;
};

struct FitResult {
  FitOutcome outcome = FitOutcome::kNotConverged;
  std::string message;               // what happened and which option may help
  EmptiedCategories emptied;         // with kNoInteriorMaximum, what runs to 0 (if anything)
  exact::ModelParameters estimates;  // valid when kConverged
  // The inverse of the expected information at the estimate for the
  // observed numbers of cases, in the model's parameter order.
  exact::Matrix covariance;
  double logLikelihood = 0.0;
  int iterations = 0;
  double negativeCases = 0.0;
  double positiveCases = 0.0;
};

// The maximum-likelihood estimates from the cell counts (whole numbers of
// cases as reals).
FitResult FitCellCounts(const exact::CellCounts& counts, const FitOptions& options = {});

// The unconstrained scale on which the fit iterates, in the model's
// parameter order: aX, ln bX, aY, ln bY, atanh rNegative, atanh rPositive,
// and for each condition its first cutoff and the logarithms of the gaps
// between neighbouring cutoffs. Every point of it is a model whose b are
// positive, whose correlations are inside (-1, 1) and whose cutoffs increase.
exact::Vector ToFreeScale(const exact::ModelParameters& model);
exact::ModelParameters FromFreeScale(const exact::Vector& phi, int categoriesX, int categoriesY);

}  // namespace deruvive::fit

// The power of one test for any number of actually negative cases and any
// alpha level by the report's arithmetic: the covariance block of aX, bX,
// aY, bY at the reference numbers of cases rescaled to each size, with the
// same calls the report's tables make, so that at the report's rows, alphas
// and FPFs every value equals the report's to the last bit. What the
// planning layer's approximate method computes, below the records it reads.
#pragma once

#include "evaluation/evaluation.h"
#include "power/test_power.h"
#include "vocabulary/vocabulary.h"

namespace deruvive {

// What every size shares.
struct ApproxBasis {
  // Whether the covariance block is positive definite. When it is not, the
  // approximate method gives no power for any test: a variance of a
  // difference that happens to be positive would still come from an
  // impossible covariance.
  bool covariancePositiveDefinite = false;
  AreaMoments area;  // the two areas and the moments of their difference
};

// Precondition: e.HasPower().
ApproxBasis ApproxBasisOf(const Evaluation& e);

// The power of `test` (against `alternative` for the area and TPF tests) at
// `negativeCases` and `alpha`, both rounded to float as the report holds
// them; NaN when the block is not positive definite or the power cannot be
// computed.
float ApproxPower(const Evaluation& e, const ApproxBasis& basis, const Test& test,
                  Alternative alternative, int negativeCases, double alpha);

}  // namespace deruvive

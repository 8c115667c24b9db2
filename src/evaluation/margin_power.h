// The power of the area and TPF tests against a margin D (non-inferiority
// and equivalence, vocabulary.h) by the report's arithmetic: the moments of
// the two estimates on the natural scale (the areas; the TPFs at the test's
// FPF) from the covariance block at the reference numbers of cases, rescaled
// to each size as the report's normal tests are (difference_test.cpp).
//
// Method: with z0 = (X - Y) / sd and m = D / sd, both by
// StandardisedDifference, and the one-sided critical value c of the report's
// approximation (OneSidedNormalCritical), the power is
//   non-inferior  Phi(m - z0 - c),
//   equivalent    max(0, Phi(m - z0 - c) - Phi(-m - z0 + c))  (0 when m <= c),
// Phi being NormalCdf (Abramowitz and Stegun 26.2.17). The TPFs and their
// moments follow from the deviates g = B c - A of the TPF test by the delta
// method: TPF = Phi(-g), var(TPF) = phi(g)^2 var(g), cov = phi(gX) phi(gY)
// cov(gX, gY). The method and its justification: docs/methods.md, "Margins".
//
// Precision: every working value is rounded to float when stored, the
// arithmetic between them carried in double from the float operands.
//
// Special values: NaN where ApproxPower gives NaN (a block that is not
// positive definite, a variance of the difference that is not positive), for
// an alternative without a margin, and for a margin that is not >= 0.
#pragma once

#include "evaluation/power_at_size.h"

namespace deruvive {

// The moments of the TPFs themselves at `cutoff` (TpfCutoffAt of the FPF).
DifferenceMoments TpfValueDifference(const RunParameters& parameters, const CovarianceBlock& e,
                                     float cutoff);

// Precondition: e.HasPower(); `test` an area or TPF test.
float ApproxMarginPower(const Evaluation& e, const ApproxBasis& basis, const Test& test,
                        Alternative alternative, double margin, int negativeCases, double alpha);

}  // namespace deruvive

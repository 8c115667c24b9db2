// The power of the three tests that compare the two curves, for one study
// size and one critical value at a time, from the covariance block of (aX, bX,
// aY, bY) for refNegatives actually negative cases. The report's tables and
// the planning command's grids are both built from these calls.
//
// A power that cannot be computed (a block that is not positive definite
// after a loss of significance, a non-finite working value) is NaN, the
// table mark of records/core_status.h.
#pragma once

#include <limits>

#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {

inline constexpr float kUncomputedPower = std::numeric_limits<float>::quiet_NaN();

// --- critical values, by the approximations the report uses -----------------

// -(ln(alpha) x 2): the chi-square critical value with 2 degrees of freedom.
float ChiSquareCritical(float alpha);
// The deviate of NormalQuantile(1 - alpha / 2): the two-sided normal critical value.
float TwoSidedNormalCritical(float alpha);
// The deviate of NormalQuantile(1 - alpha): the one-sided normal critical value.
float OneSidedNormalCritical(float alpha);
// The deviate of NormalQuantile(1 - fpf): the negative-axis cutoff with that FPF.
float TpfCutoffAt(float fpf);

// --- the bivariate test ------------------------------------------------------

// lambda of the row with `negativeCases` negative cases, or NaN when the
// rescaled block is not positive definite.
float BivariateNoncentrality(const RunParameters& parameters, const CovarianceBlock& e,
                             float refNegatives, float negativeCases);
// P(X > critical), X noncentral chi-square with 2 degrees of freedom and
// noncentrality lambda, by the cube-root normal approximation.
float NoncentralChiSquareTail(float lambda, float critical);

// --- the area and TPF tests: a normal test of the difference of two estimates

// The two estimates, their variances and covariance for refNegatives cases.
struct DifferenceMoments {
  float valueX = 0, valueY = 0;
  float varX = 0, varY = 0, covXY = 0;
  bool computable = false;  // false when a moment is not finite
};

struct AreaMoments {
  float areaX = 0, areaY = 0;
  DifferenceMoments moments;
};

// The areas Phi(A / sqrt(1 + B^2)) and the delta-method moments of their estimates.
AreaMoments AreaDifference(const RunParameters& parameters, const CovarianceBlock& e);
// The deviates B c - A of the false-negative fractions at cutoff c and their moments.
DifferenceMoments TpfDifference(const RunParameters& parameters, const CovarianceBlock& e,
                                float cutoff);

// z0 = (valueX - valueY) / sd of the row with `negativeCases` negative cases,
// or NaN when the variance of the difference is not positive or a working
// value is not finite.
float StandardisedDifference(const DifferenceMoments& moments, float refNegatives,
                             float negativeCases);

// Which side of zero the X-minus-Y difference the test is to find lies on
// (the core's own statement of its statistic's direction; the planning
// layers speak of the alternative in terms of Y, see vocabulary/vocabulary.h).
enum class DifferenceSide { kTwoSided, kXAboveY, kXBelowY };

// P(reject) at critical value c for the statistic Z = (X - Y) / sd ~ N(z0, 1):
// two-sided (Phi(-c - z0) - Phi(c - z0)) + 1, one-sided 1 - Phi(c - z0) when
// X is above Y, Phi(-c - z0) when it is below. NaN z0 gives NaN.
float DifferencePower(float z0, float critical, DifferenceSide side);

// --- the report's tables: twelve rows, three alpha levels -------------------

PowerTable BivariateTestPower(const RunParameters& parameters, const RunControl& control,
                              const CovarianceBlock& e);
PowerTable AreaTestPower(const RunControl& control, const AreaMoments& area);
std::array<PowerTable, kTpfFpfs + 1> TpfTestPower(const RunParameters& parameters,
                                                  const RunControl& control,
                                                  const CovarianceBlock& e);

}  // namespace deruvive

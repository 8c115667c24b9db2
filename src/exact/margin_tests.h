// The area and TPF tests against a margin D on the natural scale, in double
// precision: non-inferiority of Y (H0 Y - X <= -D, one-sided at alpha) and
// equivalence (H0 |Y - X| >= D, two one-sided tests, each at alpha; Schuirmann
// (1987), J. Pharmacokin. Biopharm. 15, 657-680).
//
// Method: the difference d = X - Y of the two areas, or of the two TPFs at
// the test's FPF, each on its natural scale, with its standard error s by
// the delta method from the covariance of aX, bX, aY, bY:
//   area  dA/da = phi(delta) / sqrt(1 + b^2), dA/db = -phi(delta) a b / (1 + b^2)^(3/2),
//   TPF   TPF = Phi(a - b c), dTPF/da = phi(a - b c), dTPF/db = -c phi(a - b c).
// The statistics, each rejecting when it exceeds z_c = Phi^-1(1 - alpha):
//   non-inferior  t = (D - d) / s,
//   equivalent    t = (D - |d|) / s  (both one-sided tests reject together).
// With mu = d / s and m = D / s at the true parameters, t is N(m - mu, 1) for
// non-inferiority, and the power of the two one-sided tests together is
//   non-inferior  Phi(m - mu - z_c),
//   equivalent    max(0, Phi(m - mu - z_c) - Phi(-m - mu + z_c)).
// The TPF test's margin is tested on the TPF scale, where it is stated, not
// on the probit scale of the two-sided TPF test: a margin mapped to the
// probit scale would depend on the unknown TPF of X, and its equivalence
// bounds would be asymmetric there.
//
// Special values: a margin that is not finite and >= 0, or an alternative
// without a margin, gives NaN; so does a NaN mu, m or critical value.
#pragma once

#include "exact/curve_tests.h"
#include "exact/model.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::exact {

// The TPFs of X and Y at `fpf`, their difference X - Y and its gradient with
// respect to aX, bX, aY, bY; kInvalidParameters for an FPF outside (0, 1).
NormalDifference LinearisedTpfValueDifference(const CurveParameters& curves, double fpf);

// What the margin test of `kind` compares: the areas, or the TPFs at `fpf`.
NormalDifference MarginDifference(const CurveParameters& curves, TestKind kind, double fpf);

// t of the margin test from the statistic of its difference; NaN when the
// statistic is not kOk.
double MarginStatistic(const NormalStatistic& statistic, double margin, Alternative alternative);

// The power at mu = d / s, m = D / s and z_c = NormalCriticalValue(alpha, alternative).
double MarginTestPowerBeyond(double mu, double marginDeviate, double criticalValue,
                             Alternative alternative);

// The p-value of t: 1 - Phi(t) (for equivalence the larger of the two
// one-sided p-values).
double MarginTestPValue(double t);

}  // namespace deruvive::exact

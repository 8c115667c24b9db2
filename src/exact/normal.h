// The standard normal distribution in double precision: distribution
// function, both tails, density and quantiles.
//
// Method: Boost.Math's normal distribution, that is erfc and erfc_inv of
// Boost.Math (rational minimax approximations), without promotion to long
// double (math_policy.h).
//
// Accuracy: a few units in the last place of double in both tails; each tail
// is computed directly, never as 1 minus the other when it is below 1/2, so a
// tail of 1E-300 keeps its relative accuracy.
//
// Special values: x = -inf gives lower 0, upper 1; x = +inf the reverse;
// NormalLowerQuantile(0) = -inf, NormalLowerQuantile(1) = +inf; outside [0, 1] NaN.
#pragma once

namespace deruvive::exact {

struct NormalTails {
  double lower;  // Phi(x)
  double upper;  // 1 - Phi(x)
};

// Both tails with one erfc: the smaller directly, the larger as 1 minus it.
NormalTails NormalTailsAt(double x);
double NormalLowerTail(double x);
double NormalDensity(double x);
// The x with Phi(x) = p.
double NormalLowerQuantile(double p);
// The x with 1 - Phi(x) = q, accurate for small q: the cutoff whose FPF is q.
double NormalUpperQuantile(double q);

}  // namespace deruvive::exact

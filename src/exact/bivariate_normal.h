// The standard bivariate normal distribution with correlation rho in double
// precision: the probabilities of the four quadrants at a point, the
// lower-orthant probability and the density.
//
// Method: Owen's reduction to his T function (Owen (1956), Ann. Math. Statist.
// 27, 1075-1090, eq. 3.1; Owen (1980), Commun. Statist. B9, 389-419, 10,010.1):
//   P(U <= x, V <= y) = Phi(x) / 2 + Phi(y) / 2 - T(x, a_x) - T(y, a_y) - beta,
//   a_x = (y - rho x) / (x s), a_y = (x - rho y) / (y s), s = sqrt(1 - rho^2),
//   beta = 0 when x y > 0, 1/2 when x y < 0.
// On an axis the two T terms and beta collapse exactly: for x = 0,
//   T(x, a_x) + beta = 1/4 whatever the signs, so P = Phi(y) / 2 - T(y, -rho / s) + 0,
// and x = y = 0 gives 1/4 + arcsin(rho) / (2 pi) through T(0, a) = arctan(a) / (2 pi).
// T is boost::math::owens_t (Patefield and Tandy (2000), J. Statist. Software 5(5)).
//
// The quadrants: reflecting U or V keeps the pair standard bivariate normal
// with correlation -rho, and changes T(x, a_x) + T(y, a_y) only in sign
// (T(-h, a) = T(h, a), T(h, -a) = -T(h, a)), so one pair of T values gives
// all four quadrants, each formed directly from its own two marginal tails:
// a quadrant in the far corner is not the difference of numbers near 1.
//
// Accuracy: owens_t is accurate to a few units in the last place; a quadrant
// is accurate to about 2E-15 times the larger of its two marginal tails
// (P(U > x, V > y) to 2E-15 max(1 - Phi(x), 1 - Phi(y))). That is full relative
// accuracy while the quadrant is not much smaller than its margins, and an
// absolute accuracy only where it is: P(U > 3, V > 3) at rho = -0.9, 3E-43,
// comes out as a few 1E-18. Every quadrant is clamped into the Frechet bounds
// of its margins, [max(0, A + B - 1), min(A, B)], so one beyond the range of
// double on one side (P(U <= -45, V <= -1)) is 0, not a residue of rounding.
//
// Special values: x or y = -inf gives a lower orthant of 0; x = +inf gives
// Phi(y) and y = +inf gives Phi(x).
// Precondition (not checked): |rho| < 1.
#pragma once

#include "exact/normal.h"

namespace deruvive::exact {

struct Quadrants {
  double lowerLower;  // P(U <= x, V <= y)
  double lowerUpper;  // P(U <= x, V > y)
  double upperLower;  // P(U > x, V <= y)
  double upperUpper;  // P(U > x, V > y)
};

// Finite x and y, with the tails of x and y already at hand.
Quadrants QuadrantsFromTails(double x, double y, double rho, const NormalTails& tailsX,
                             const NormalTails& tailsY);
Quadrants BivariateNormalQuadrants(double x, double y, double rho);
// P(U <= x, V <= y) for any x and y, infinities included.
double BivariateNormalCdf(double x, double y, double rho);
double BivariateNormalDensity(double x, double y, double rho);

}  // namespace deruvive::exact

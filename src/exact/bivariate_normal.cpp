/*
 * Builds the quadrant probabilities and the density from stages that a caller can enter at
 * different points. The outermost functions form the marginal tails and the roots of rho, then
 * pass them to the stages that reduce the point to T terms and assemble the quadrants. A caller
 * that already holds tails, roots or T terms starts further in and runs the same arithmetic from
 * there.
 */
#include "exact/bivariate_normal.h"

#include <algorithm>
#include <boost/math/special_functions/owens_t.hpp>
#include <cmath>
#include <numbers>

#include "exact/bivariate_normal_parts.h"
#include "exact/math_policy.h"

namespace deruvive::exact {
namespace {

double PatefieldTandyOwenT(double h, double a) {
  return boost::math::owens_t(h, a, MathPolicy());
}

// The quadrant on the sides signX, signY (+1 lower, -1 upper) from its two
// marginal masses: the point reflected to (signX x, signY y) with correlation
// signX signY rho, whose T terms are those of the unreflected point times
// q = signX signY. Clamped into the Frechet bounds of its margins, so that
// rounding never makes it exceed its smaller margin.
double Quadrant(double q, double massX, double massY, const OwenTReduction& terms, double xy) {
  // At x = y = 0 and rho = 0.5, tSum is -1/12, so q = 1 gives 1/4 + 1/4 + 1/12 - 1/4 = 1/3 and q =
  // -1 gives 1/6.
  const double beta = terms.onAxis ? 0.25 : (q * xy < 0.0 ? 0.5 : 0.0);
  const double p = 0.5 * massX + 0.5 * massY - q * terms.tSum - beta;
  return std::clamp(p, std::max(0.0, (massX + massY) - 1.0), std::min(massX, massY));
}

}  // namespace

CorrelationRoots RootsOf(double rho) {
  // The factored form keeps digits that 1 - rho * rho would lose to rounding when |rho| is near 1.
  const double oneMinusSquare = (1.0 - rho) * (1.0 + rho);
  const double root = std::sqrt(oneMinusSquare);
  return {oneMinusSquare, root, 2.0 * std::numbers::pi * root};
}

Quadrants QuadrantsFromTails(double x, double y, double rho, const NormalTails& tailsX,
                             const NormalTails& tailsY) {
  return QuadrantsFromTailsAndRoots(x, y, rho, RootsOf(rho), tailsX, tailsY);
}

double OwenTermAt(double h, double k, double rho, double s) {
  // For h = 1, k = 2, rho = 0.6 and s = 0.8 the second argument is (2 - 0.6) / 0.8 = 1.75.
  return PatefieldTandyOwenT(h, (k - rho * h) / (h * s));
}

OwenTReduction ReduceToOwenT(double x, double y, double rho, double s) {
  if (x == 0.0 && y == 0.0) return {PatefieldTandyOwenT(0.0, -rho / s), true};
  // OwenTermAt would divide by zero for the coordinate at 0, so only the other coordinate's term
  // is formed, its slope reduced to -rho / s.
  if (x == 0.0) return {PatefieldTandyOwenT(y, -rho / s), true};
  if (y == 0.0) return {PatefieldTandyOwenT(x, -rho / s), true};
  return {OwenTermAt(x, y, rho, s) + OwenTermAt(y, x, rho, s), false};
}

Quadrants QuadrantsFromTailsAndRoots(double x, double y, double rho, const CorrelationRoots& roots,
                                     const NormalTails& tailsX, const NormalTails& tailsY) {
  return QuadrantsFromOwenTReduction(x, y, ReduceToOwenT(x, y, rho, roots.root), tailsX, tailsY);
}

Quadrants QuadrantsFromOwenTReduction(double x, double y, const OwenTReduction& terms,
                                      const NormalTails& tailsX, const NormalTails& tailsY) {
  const double xy = x * y;
  // In the field order of Quadrants. At x = 1, y = -1 the product is negative, so beta is 1/2 for
  // the first and last and 0 for the two between.
  return {
      Quadrant(1.0, tailsX.lower, tailsY.lower, terms, xy),
      Quadrant(-1.0, tailsX.lower, tailsY.upper, terms, xy),
      Quadrant(-1.0, tailsX.upper, tailsY.lower, terms, xy),
      Quadrant(1.0, tailsX.upper, tailsY.upper, terms, xy),
  };
}

Quadrants BivariateNormalQuadrants(double x, double y, double rho) {
  return QuadrantsFromTails(x, y, rho, NormalTailsAt(x), NormalTailsAt(y));
}

double BivariateNormalCdf(double x, double y, double rho) {
  if (std::isnan(x) || std::isnan(y)) return std::nan("");
  // The tests for -inf precede those for +inf, so x = +inf with y = -inf gives 0 and not a
  // marginal tail.
  if (std::isinf(x) && x < 0.0) return 0.0;
  if (std::isinf(y) && y < 0.0) return 0.0;
  if (std::isinf(x)) return NormalLowerTail(y);
  if (std::isinf(y)) return NormalLowerTail(x);
  return BivariateNormalQuadrants(x, y, rho).lowerLower;
}

double BivariateNormalDensity(double x, double y, double rho) {
  return BivariateNormalDensityWithRoots(x, y, rho, RootsOf(rho));
}

double BivariateNormalDensityWithRoots(double x, double y, double rho,
                                       const CorrelationRoots& roots) {
  // The roots must come from this same rho; nothing here checks that they do.
  const double form = (x * x - 2.0 * rho * x * y + y * y) / roots.oneMinusSquare;
  return std::exp(-0.5 * form) / roots.densityDivisor;
}

}  // namespace deruvive::exact

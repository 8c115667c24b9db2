// The four quadrants of the standard bivariate normal distribution at a
// point by a fixed Gauss-Legendre rule in the correlation: the faster of the
// two evaluations of the quadrants, for the maximum-likelihood fit, which
// forms them at every corner of both tables of every iterate.
//
// Method: Plackett's identity dF/drho = f (Plackett (1954), Biometrika 41,
// 351-360) integrated from rho = 0, with r = sin(theta) (Drezner and
// Wesolowsky (1990), J. Statist. Comput. Simul. 35, 101-107; Genz (2004),
// Statistics and Computing 14, 251-260, eq. 3):
//   P(U <= x, V <= y) = Phi(x) Phi(y) + I(x, y, rho),
//   I = (1 / 2 pi) int_0^asin(rho) exp(-(x^2 - 2 x y sin t + y^2) / (2 cos^2 t)) dt,
// by the n-point Gauss-Legendre rule on [0, asin(rho)] (the nodes and weights
// of boost::math::quadrature::gauss), n chosen by |rho| from the table of
// QuadratureRuleFor. Reflecting U (or V) changes the sign of rho and of x (or
// y), which leaves the integrand as it was and reverses the interval, so one
// I gives all four quadrants, each from its own two marginal tails:
//   lower-lower Phi(x) Phi(y) + I,   lower-upper Phi(x) (1 - Phi(y)) - I,
//   upper-lower (1 - Phi(x)) Phi(y) - I,   upper-upper (1 - Phi(x)) (1 - Phi(y)) + I.
// The exponent is at most 0 (|sin t| < 1), so nothing overflows; a term
// that underflows is below 1E-300 of the largest.
//
// Accuracy: within 4E-16 absolutely of the quadrants by Owen's T
// (bivariate_normal.h) over x, y in [-9, 9] at every |rho| up to
// kLargestQuadratureCorrelation, with the rule the table gives (each of
// boost's rules of 7, 10, 15, 20, 25 and 30 nodes up to the largest |rho| at
// which it still meets that; a point costs one exponential a node); a quadrant
// differs from Owen's T's by at most about 1E-14 times the larger of its two
// marginal tails up to |rho| = 0.925, 1E-13 up to 0.98. Every
// quadrant is clamped into the Frechet bounds of its margins, as those by
// Owen's T are.
//
// Special values: |rho| above kLargestQuadratureCorrelation has no rule
// (count 0): the integrand peaks too sharply at the end of the interval, and
// the quadrants are then formed by Owen's T. x and y are finite (the
// interior corners of a table).
#pragma once

#include <array>

#include "exact/bivariate_normal.h"
#include "exact/normal.h"

namespace deruvive::exact {

// The largest |rho| that a rule of at most kMaxQuadratureNodes nodes
// integrates to the accuracy above.
inline constexpr double kLargestQuadratureCorrelation = 0.98;
inline constexpr int kMaxQuadratureNodes = 30;

// The nodes of the rule for one rho, each as sin(theta), 1 / cos^2(theta)
// and its weight times asin(rho) / (4 pi).
struct QuadratureRule {
  int count = 0;  // 0: no rule for this rho
  std::array<double, kMaxQuadratureNodes> sine{};
  std::array<double, kMaxQuadratureNodes> secantSquare{};
  std::array<double, kMaxQuadratureNodes> weight{};
};

QuadratureRule QuadratureRuleFor(double rho);

// I(x, y, rho) of the rule's rho.
double OrthantIntegral(const QuadratureRule& rule, double x, double y);

// The four quadrants from I(x, y, rho) and the tails of x and y.
Quadrants QuadrantsFromOrthantIntegral(double integral, const NormalTails& tailsX,
                                       const NormalTails& tailsY);

// The quadrants at finite (x, y) by the rule for rho; by Owen's T where
// there is none.
Quadrants BivariateNormalQuadrantsByQuadrature(double x, double y, double rho);

}  // namespace deruvive::exact

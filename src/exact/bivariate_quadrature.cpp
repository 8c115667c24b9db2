/*
 * Computes the quadrants by summing a small set of exponentials whose nodes depend on rho alone. A
 * rule is built once for a rho and can then serve many points, each yielding one integral that
 * corrects the products of the marginal tails. A rule without nodes means the caller must use
 * Owen's T instead.
 */
#include "exact/bivariate_quadrature.h"

#include <algorithm>
#include <boost/math/quadrature/gauss.hpp>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace deruvive::exact {
namespace {

// The rule of n nodes on [0, asin(rho)]: boost's abscissae z in [-1, 1] (the
// non-negative half, z = 0 once where n is odd) mapped to
// theta = asin(rho) (1 + z) / 2.
template <int kNodes>
QuadratureRule RuleOf(double rho) {
  using Gauss = boost::math::quadrature::gauss<double, kNodes>;
  const auto& abscissa = Gauss::abscissa();
  const auto& weight = Gauss::weights();
  // A negative rho makes half and scale negative, so the sines and the weights change sign
  // together and the integral runs backwards from 0.
  const double half = std::asin(rho) / 2.0;
  const double scale = half / (2.0 * std::numbers::pi);
  QuadratureRule rule;
  const auto add = [&](double z, double w) {
    const double sine = std::sin(half * (1.0 + z));
    rule.sine[rule.count] = sine;
    rule.secantSquare[rule.count] = 1.0 / ((1.0 - sine) * (1.0 + sine));
    rule.weight[rule.count] = w * scale;
    ++rule.count;
  };
  for (std::size_t i = 0; i < abscissa.size(); ++i) {
    add(abscissa[i], weight[i]);
    // A stored abscissa stands for two nodes unless it is 0. With 7 nodes, 4 are stored and give 1
    // + 2 * 3; without the test the centre would count twice.
    if (abscissa[i] != 0.0) add(-abscissa[i], weight[i]);
  }
  return rule;
}

double Clamp(double p, double massX, double massY) {
  return std::clamp(p, std::max(0.0, (massX + massY) - 1.0), std::min(massX, massY));
}

}  // namespace

QuadratureRule QuadratureRuleFor(double rho) {
  // The smallest of boost's rules that meets the accuracy of the header up
  // to each |rho|.
  const double r = std::fabs(rho);
  // At rho = 0 the weights are all 0, so the quadrants become the plain products of the tails.
  if (r <= 0.4) return RuleOf<7>(rho);
  if (r <= 0.6) return RuleOf<10>(rho);
  if (r <= 0.85) return RuleOf<15>(rho);
  if (r <= 0.925) return RuleOf<20>(rho);
  if (r <= 0.96) return RuleOf<25>(rho);
  if (r <= kLargestQuadratureCorrelation) return RuleOf<30>(rho);
  return {};
}

double OrthantIntegral(const QuadratureRule& rule, double x, double y) {
  const double xy = x * y;
  const double halfSquares = (x * x + y * y) / 2.0;
  double sum = 0.0;
  for (int i = 0; i < rule.count; ++i) {
    // At x = y = 1 and a sine of 0.5 the exponent is (0.5 - 1) / 0.75, about -0.67.
    sum += rule.weight[i] * std::exp((rule.sine[i] * xy - halfSquares) * rule.secantSquare[i]);
  }
  return sum;
}

Quadrants QuadrantsFromOrthantIntegral(double integral, const NormalTails& tailsX,
                                       const NormalTails& tailsY) {
  // The integral enters with opposite signs along each margin, so before clamping and rounding the
  // two quadrants of a margin add up to its tail.
  return {
      Clamp(tailsX.lower * tailsY.lower + integral, tailsX.lower, tailsY.lower),
      Clamp(tailsX.lower * tailsY.upper - integral, tailsX.lower, tailsY.upper),
      Clamp(tailsX.upper * tailsY.lower - integral, tailsX.upper, tailsY.lower),
      Clamp(tailsX.upper * tailsY.upper + integral, tailsX.upper, tailsY.upper),
  };
}

Quadrants BivariateNormalQuadrantsByQuadrature(double x, double y, double rho) {
  const QuadratureRule rule = QuadratureRuleFor(rho);
  // This must come before the sum: a rule of no nodes would integrate to 0 and pass off the
  // quadrants of independent variables as the answer.
  if (rule.count == 0) return BivariateNormalQuadrants(x, y, rho);
  return QuadrantsFromOrthantIntegral(OrthantIntegral(rule, x, y), NormalTailsAt(x),
                                      NormalTailsAt(y));
}

}  // namespace deruvive::exact

/*
 * Wraps Boost.Math's standard normal under MathPolicy, so errors come back as values, not
 * exceptions. Upper-tail work goes through Boost's complement, and the quantiles settle the ends
 * of [0, 1] themselves before calling Boost.
 */
#include "exact/normal.h"

#include <boost/math/distributions/normal.hpp>
#include <cmath>
#include <limits>
#include <numbers>

#include "exact/math_policy.h"

namespace deruvive::exact {
namespace {

using StandardNormal = boost::math::normal_distribution<double, MathPolicy>;

}  // namespace

NormalTails NormalTailsAt(double x) {
  const StandardNormal normal;
  if (x < 0.0) {
    const double lower = boost::math::cdf(normal, x);
    return {lower, 1.0 - lower};
  }
  // A NaN x also lands here and makes both tails NaN.
  const double upper = boost::math::cdf(boost::math::complement(normal, x));
  return {1.0 - upper, upper};
}

double NormalLowerTail(double x) {
  return boost::math::cdf(StandardNormal(), x);
}

double NormalDensity(double x) {
  // 1 / sqrt(2 pi)
  constexpr double kInvSqrtTwoPi = std::numbers::inv_sqrtpi / std::numbers::sqrt2;
  return kInvSqrtTwoPi * std::exp(-0.5 * x * x);
}

double NormalLowerQuantile(double p) {
  // Negated so that a NaN p fails as well.
  if (!(p >= 0.0 && p <= 1.0)) return std::nan("");
  if (p == 0.0) return -std::numeric_limits<double>::infinity();
  if (p == 1.0) return std::numeric_limits<double>::infinity();
  return boost::math::quantile(StandardNormal(), p);
}

double NormalUpperQuantile(double q) {
  if (!(q >= 0.0 && q <= 1.0)) return std::nan("");
  if (q == 0.0) return std::numeric_limits<double>::infinity();
  if (q == 1.0) return -std::numeric_limits<double>::infinity();
  // For q = 1E-20, 1 - q rounds to 1 and would give infinity; the complement keeps q itself.
  return boost::math::quantile(boost::math::complement(StandardNormal(), q));
}

}  // namespace deruvive::exact

/*
 * Gives tests double-precision values of the standard normal distribution and its inverse, with
 * two separate routes to the inverse so that one does not depend on the other.
 */
#include "support/oracles.h"

#include <boost/math/special_functions/erf.hpp>
#include <cmath>
#include <numbers>

namespace deruvive::support {

double ExactPhi(double x) {
  return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

double ExactNormalDensity(double x) {
  return std::exp(-x * x / 2.0) / std::sqrt(2.0 * std::numbers::pi);
}

double ExactNormalQuantile(double p) {
  // Phi(x) = erfc(-x / sqrt 2) / 2, so x = -sqrt 2 erfc^-1(2 p).
  return -std::numbers::sqrt2 * boost::math::erfc_inv(2.0 * p);
}

double BisectedNormalQuantile(double p) {
  double low = -40.0;
  double high = 40.0;
  // The width of 80 is halved 200 times, to about 5E-59 before rounding, so the loop needs no
  // stopping test.
  for (int i = 0; i < 200; ++i) {
    const double middle = 0.5 * (low + high);
    (ExactPhi(middle) < p ? low : high) = middle;
  }
  return 0.5 * (low + high);
}

double AOfBinormalArea(double area, double b) {
  return std::sqrt(1.0 + b * b) * BisectedNormalQuantile(area);
}

}  // namespace deruvive::support

// Independent values for the tests of the double-precision model: the normal
// distribution from the C library's erfc, bivariate normal probabilities by
// Simpson integration of the conditional distribution, and models shared by
// several tests.
#pragma once

#include <array>
#include <cmath>
#include <numbers>

#include "exact/model.h"

namespace deruvive::exact::testing {

inline double Phi(double x) {
  return 0.5 * std::erfc(-x / std::numbers::sqrt2);
}

inline double UpperPhi(double x) {
  return 0.5 * std::erfc(x / std::numbers::sqrt2);
}

inline double Density(double x) {
  return std::exp(-0.5 * x * x) / std::sqrt(2.0 * std::numbers::pi);
}

// Simpson's rule with compensated (Kahan) summation, so that the rounding of
// tens of thousands of terms does not show in the 14th digit.
template <typename F>
double Simpson(F f, double lo, double hi, int intervals) {
  const double step = (hi - lo) / intervals;
  double sum = f(lo) + f(hi);
  double carry = 0.0;
  for (int i = 1; i < intervals; ++i) {
    const double term = (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * step) - carry;
    const double next = sum + term;
    carry = (next - sum) - term;
    sum = next;
  }
  return sum * step / 3.0;
}

// P(U <= x, V <= y) = int_{-inf}^x phi(t) Phi((y - rho t) / s) dt.
inline double LowerOrthantByIntegral(double x, double y, double rho) {
  const double s = std::sqrt(1.0 - rho * rho);
  const double lower = std::fmin(x, 0.0) - 14.0;  // phi below 1E-42 beyond
  return Simpson([&](double t) { return Density(t) * Phi((y - rho * t) / s); }, lower, x, 40000);
}

// P(U > x, V > y) = int_x^inf phi(t) (1 - Phi((y - rho t) / s)) dt.
inline double UpperOrthantByIntegral(double x, double y, double rho) {
  const double s = std::sqrt(1.0 - rho * rho);
  const double upper = std::fmax(x, 0.0) + 14.0;
  return Simpson([&](double t) { return Density(t) * UpperPhi((y - rho * t) / s); }, x, upper,
                 40000);
}

// KX = 3, KY = 4 with both correlations positive.
inline ModelParameters Model3x4() {
  ModelParameters m;
  m.aX = 1.2, m.bX = 0.9, m.aY = 0.8, m.bY = 1.1, m.rNegative = 0.3, m.rPositive = 0.5;
  m.categoriesX = 3;
  m.categoriesY = 4;
  m.cutoffX = {-0.5, 0.6};
  m.cutoffY = {-0.2, 0.4, 1.1};
  return m;
}

// KX = KY = 10 from FPFs, with a negative positive-case correlation and
// cutoffs far in both tails.
inline ModelParameters Model10x10() {
  constexpr std::array<double, 9> kFpfX{0.01, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
  constexpr std::array<double, 9> kFpfY{0.02, 0.07, 0.12, 0.2, 0.35, 0.5, 0.65, 0.8, 0.97};
  return FromFpfs({1.5, 0.8, 1.1, 1.2}, 0.4, -0.3, kFpfX, kFpfY);
}

// KX = 4, KY = 3 with cutoffs on both axes: a negative-case cutoff of 0 and a
// positive-case boundary bX c - aX = 0 (c = 1).
inline ModelParameters ModelOnAxes() {
  ModelParameters m;
  m.aX = 1.0, m.bX = 1.0, m.aY = 0.7, m.bY = 1.4, m.rNegative = -0.2, m.rPositive = 0.6;
  m.categoriesX = 4;
  m.categoriesY = 3;
  m.cutoffX = {-0.8, 0.0, 1.0};
  m.cutoffY = {0.0, 0.5};
  return m;
}

// KX = KY = 5 with the same boundaries on both axes in both tables (the same
// cutoffs and the same curves), one of them 0: each table is symmetric in
// its two axes.
inline ModelParameters ModelSameAxes() {
  ModelParameters m;
  m.aX = m.aY = 1.3, m.bX = m.bY = 0.9, m.rNegative = 0.45, m.rPositive = -0.35;
  m.categoriesX = m.categoriesY = 5;
  m.cutoffX = m.cutoffY = {-1.1, 0.0, 0.6, 1.7};
  return m;
}

}  // namespace deruvive::exact::testing

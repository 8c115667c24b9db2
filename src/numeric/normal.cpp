// The standard normal distribution in single precision.
//
// Method (M. Abramowitz and I. A. Stegun, Handbook of Mathematical Functions,
// National Bureau of Standards, Applied Mathematics Series 55, 1964):
//   NormalQuantile: the rational approximation of Abramowitz and Stegun
//     26.2.23 (Hastings), x = t - (c0 + c1 t + c2 t^2) / (1 + d1 t + d2 t^2 +
//     d3 t^3) with t = sqrt(ln(1 / q^2)), q the smaller tail.
//   NormalCdf: the polynomial of Abramowitz and Stegun 26.2.17 (Hastings),
//     1 - Phi(|x|) = phi(x) (b1 T + b2 T^2 + ... + b5 T^5), T = 1 / (1 + p0 |x|).
//
// Accuracy (as published): the quantile is within 4.5E-4 of the exact deviate
// for 0 < p < 1; the distribution function within 7.5E-8 of the exact
// probability. The printed results depend on these approximations, so they
// are kept as published and not replaced by more exact methods.
//
// Precision: inputs and outputs are 32-bit floats. The working steps are
// carried in double, except that t, t^2, T and |x| are rounded to float before
// use, as are the outputs (x, p, density) when they are assigned.
//
// Special values:
//   NormalQuantile(p < 0), (p > 1)  -> x = density = 9.9999E37, kProbabilityOutOfRange
//   NormalQuantile(0)               -> x = -9.9999E37, density 0, kOk
//   NormalQuantile(1)               -> x = +9.9999E37, density 0, kOk
//   NormalQuantile(0.5)             -> the negative branch (x about -0)
//   NormalCdf(|x| > 18)             -> density 0, so p is exactly 1 or 0
#include "numeric/normal.h"

#include <cassert>
#include <cmath>
#include <cstddef>

namespace deruvive {
namespace {

// 1 / sqrt(2 pi), as the formulas state it.
constexpr float kInvSqrtTwoPi = 0.3989423f;

// Abramowitz and Stegun 26.2.23.
constexpr float kQc0 = 2.515517f;
constexpr float kQc1 = 0.802853f;
constexpr float kQc2 = 0.010328f;
constexpr float kQd1 = 1.432788f;
constexpr float kQd2 = 0.189269f;
constexpr float kQd3 = 0.001308f;

// Abramowitz and Stegun 26.2.17.
constexpr float kCp = 0.2316419f;
constexpr float kCb1 = 0.3193815f;
constexpr float kCb2 = -0.3565638f;
constexpr float kCb3 = 1.781478f;
constexpr float kCb4 = -1.821256f;
constexpr float kCb5 = 1.330274f;

// Beyond this |x| the density is taken as 0.
constexpr float kDensityCutoff = 18.0f;

// phi(x) = exp(-x^2 / 2) / sqrt(2 pi), rounded to float as an output.
float Density(float x) {
  const double xd = static_cast<double>(x);
  return static_cast<float>(std::exp(-(xd * xd) / 2.0) * static_cast<double>(kInvSqrtTwoPi));
}

// The deviate of the upper tail q (0 < q <= 0.5), Abramowitz and Stegun 26.2.23.
float UpperTailDeviate(double q) {
  const float tSquared = static_cast<float>(std::log(1.0 / (q * q)));
  const float t = static_cast<float>(std::sqrt(static_cast<double>(tSquared)));
  const double td = static_cast<double>(t);
  const double ld = static_cast<double>(tSquared);
  const double numerator =
      static_cast<double>(kQc0) + static_cast<double>(kQc1) * td + static_cast<double>(kQc2) * ld;
  // ((d3 t^2 + d1) t + d2 t^2) + 1
  const double denominator = ((static_cast<double>(kQd3) * ld + static_cast<double>(kQd1)) * td +
                              static_cast<double>(kQd2) * ld) +
                             1.0;
  return static_cast<float>(td - numerator / denominator);
}

// T = 1 / (1 + p |x|) of 26.2.17, rounded to float.
float TailArgument(float a) {
  return static_cast<float>(1.0 / (1.0 + static_cast<double>(kCp) * static_cast<double>(a)));
}

// phi(x), taken as 0 beyond |x| = 18.
float DensityUnlessFar(float x, float a) {
  return a > kDensityCutoff ? 0.0f : Density(x);
}

// Phi(x) = 1 - phi(x) (b1 T + b2 T^2 + ... + b5 T^5) for x >= 0, and 1 minus
// that for x < 0 (and NaN), from T and the density at x: 26.2.17.
float LowerTail(float x, float t, float density) {
  const double td = static_cast<double>(t);
  const double s = (((static_cast<double>(kCb5) * td + static_cast<double>(kCb4)) * td +
                     static_cast<double>(kCb3)) *
                        td +
                    static_cast<double>(kCb2)) *
                       td +
                   static_cast<double>(kCb1);
  const float p = static_cast<float>(1.0 - s * static_cast<double>(density) * td);
  return x >= 0.0f ? p : 1.0f - p;
}

}  // namespace

QuantileResult NormalQuantile(float p) {
  QuantileResult result{kOverflowValue, kOverflowValue, CoreStatus::kOk};
  if (p < 0.0f) {
    result.status = CoreStatus::kProbabilityOutOfRange;
    return result;
  }
  if (p == 0.0f) {
    result.x = -kOverflowValue;
    result.density = 0.0f;
    return result;
  }
  if (p > 1.0f) {
    result.status = CoreStatus::kProbabilityOutOfRange;
    return result;
  }
  if (p == 1.0f) {
    result.density = 0.0f;
    return result;
  }
  const double pd = static_cast<double>(p);
  const bool upperHalf = pd - 0.5 > 0.0;
  const double q = upperHalf ? 1.0 - pd : pd;
  result.x = UpperTailDeviate(q);
  if (!upperHalf) result.x = -result.x;  // p = 0.5 takes this branch
  result.density = Density(result.x);
  return result;
}

CdfResult NormalCdf(float x) {
  const float a = std::fabs(x);
  const float density = DensityUnlessFar(x, a);
  return {LowerTail(x, TailArgument(a), density), density};
}

// Pass 1 keeps T in result[i].p until pass 2 replaces it with Phi(x[i]).
void NormalCdfs(std::span<const float> x, std::span<CdfResult> result) {
  assert(x.size() == result.size());
  for (std::size_t i = 0; i < x.size(); ++i) {
    const float a = std::fabs(x[i]);
    result[i] = {TailArgument(a), DensityUnlessFar(x[i], a)};
  }
  for (std::size_t i = 0; i < x.size(); ++i) {
    result[i].p = LowerTail(x[i], result[i].p, result[i].density);
  }
}

}  // namespace deruvive

// The power of the bivariate test: both binormal parameters of condition X
// against those of condition Y at once, by the chi-square statistic with 2
// degrees of freedom of the differences (aX - aY, bX - bY).
//
// Method: under the assumed parameters the statistic is noncentral
// chi-square with 2 degrees of freedom and noncentrality
//   lambda = (dA^2 / Va - 2 r dA dB / sqrt(Va Vb) + dB^2 / Vb) / (1 - r^2),
// Va, Vb the variances of the two differences and r their correlation. Its
// upper tail beyond c is taken from the cube-root normal approximation of
// E. B. Wilson and M. M. Hilferty, "The distribution of chi-square",
// Proceedings of the National Academy of Sciences 17 (1931), 684-688, as
// extended to the noncentral case by S. H. Abdel-Aty, "Approximate formulae
// for the percentage points and the probability integral of the non-central
// chi-square distribution", Biometrika 41 (1954), 538-540: with m = 2 + lambda and w = 2 (2 + 2
// lambda) / (9 m^2), (X / m)^(1/3) is treated as normal with mean 1 - w and variance w, so
//   P(X > c) = 1 - Phi(((c / m)^(1/3) + w - 1) / sqrt(w)).
// The one third is the float nearest to it, 0.333333343, raised through a
// general real power.
//
// Precision: s1..s10, Va, Vb, r, lambda, w, u = sqrt(w), z and the power are
// rounded to float when stored; the arithmetic between them (R = sqrt(Va
// Vb), dA, dB, m and (c / m)^(1/3) included) is carried in double from the
// float operands.
//
// Accuracy: that of the approximation, which at lambda = 0 gives the sizes
// 1.0 %, 4.9 % and 9.8 % for alpha 0.01, 0.05 and 0.10, and of NormalCdf
// (Abramowitz and Stegun 26.2.17, 7.5E-8).
//
// Special values: a row whose rescaled block has Va or Vb not positive (or not
// finite), |r| not below 1, or a non-finite lambda, i.e. a covariance block
// that is not positive definite (possible after a loss-of-significance
// warning of the inversion), gets NaN: its power cannot be computed and must
// not be printed as a number.
#include <array>
#include <cmath>
#include <cstddef>

#include "numeric/normal.h"
#include "power/all_finite.h"
#include "power/power_tables.h"
#include "power/test_power.h"

namespace deruvive {
namespace {

// The float nearest to one third, as the approximation is used.
constexpr float kOneThird = 0.333333343f;

using Block = CovarianceBlock;  // e1..e10 or s1..s10 at [1..10]

// sj = (ej x refNegatives) / n for the row with n negative cases.
Block RescaleBlock(const Block& e, float refNegatives, float n) {
  Block s{};
  for (int j = 1; j <= 10; ++j) {
    s[j] = static_cast<float>((Wide(e[j]) * Wide(refNegatives)) / Wide(n));
  }
  return s;
}

// lambda of the rescaled block, or NaN when it is not positive definite.
float Noncentrality(const RunParameters& p, const Block& s) {
  const float va = static_cast<float>((Wide(s[1]) - Wide(s[5]) * 2.0) + Wide(s[3]));
  const float vb = static_cast<float>((Wide(s[2]) - Wide(s[6]) * 2.0) + Wide(s[4]));
  if (!AllFinite({va, vb}) || !(va > 0.0f) || !(vb > 0.0f)) return kUncomputedPower;
  const double root = std::sqrt(Wide(va) * Wide(vb));
  const float r =
      static_cast<float>(((Wide(s[7]) + Wide(s[8])) - (Wide(s[9]) + Wide(s[10]))) / root);
  if (!(std::fabs(r) < 1.0f)) return kUncomputedPower;
  const double dA = Wide(p.aX) - Wide(p.aY);
  const double dB = Wide(p.bX) - Wide(p.bY);
  const double form =
      ((dA * dA) / Wide(va) - (((dA * dB) * Wide(r)) * 2.0) / root) + (dB * dB) / Wide(vb);
  return static_cast<float>(form * (1.0 / (1.0 - Wide(r) * Wide(r))));
}

// z = ((c / m)^(1/3) + w - 1) / sqrt(w) of the approximation, for a finite lambda.
float CubeRootDeviate(float lambda, float critical) {
  const double m = Wide(lambda) + 2.0;
  const float w = static_cast<float>(((Wide(lambda) * 2.0 + 2.0) * 2.0) / ((m * m) * 9.0));
  const float u = static_cast<float>(std::sqrt(Wide(w)));
  const double t = std::pow(Wide(critical) / m, Wide(kOneThird));
  return static_cast<float>(((t + Wide(w)) - 1.0) / Wide(u));
}

// P(X > c) = 1 - Phi(z)
float UpperTail(float phi) {
  return static_cast<float>(1.0 - Wide(phi));
}

}  // namespace

float BivariateNoncentrality(const RunParameters& parameters, const CovarianceBlock& e,
                             float refNegatives, float negativeCases) {
  return Noncentrality(parameters, RescaleBlock(e, refNegatives, negativeCases));
}

float NoncentralChiSquareTail(float lambda, float critical) {
  if (!std::isfinite(lambda)) return kUncomputedPower;
  return UpperTail(NormalCdf(CubeRootDeviate(lambda, critical)).p);
}

// Entry (i, k) takes argument e = (i - 1) 3 + (k - 1) of the batch; a row
// whose lambda is not finite is NaN, its arguments unused.
PowerTable ChiSquareTailTable(const RowValues& lambda, const AlphaValues& critical) {
  constexpr std::size_t kEntries = kTableRows * kAlphaLevels;
  std::array<float, kEntries> z{};
  for (int i = 1; i <= kTableRows; ++i) {
    if (!std::isfinite(lambda[i])) continue;
    for (int k = 1; k <= kAlphaLevels; ++k) {
      z[static_cast<std::size_t>((i - 1) * kAlphaLevels + (k - 1))] =
          CubeRootDeviate(lambda[i], critical[k]);
    }
  }
  std::array<CdfResult, kEntries> phi;
  NormalCdfs(z, phi);
  PowerTable power{};
  for (int i = 1; i <= kTableRows; ++i) {
    for (int k = 1; k <= kAlphaLevels; ++k) {
      const auto e = static_cast<std::size_t>((i - 1) * kAlphaLevels + (k - 1));
      power[k][i] = std::isfinite(lambda[i]) ? UpperTail(phi[e].p) : kUncomputedPower;
    }
  }
  return power;
}

PowerTable BivariateTestPower(const RunParameters& parameters, const RunControl& control,
                              const CovarianceBlock& e) {
  RowValues lambda{};
  for (int i = 1; i <= kTableRows; ++i) {
    lambda[i] =
        BivariateNoncentrality(parameters, e, control.refNegatives, control.negativeCases[i]);
  }
  return ChiSquareTailTable(lambda, control.chiSquareCritical);
}

}  // namespace deruvive

#include "model/clinical_inputs.h"

#include <algorithm>
#include <boost/math/tools/toms748_solve.hpp>
#include <cmath>
#include <cstdint>
#include <limits>

#include "exact/curve_tests.h"
#include "exact/normal.h"
#include "model/design.h"

namespace deruvive::model {
namespace {

// The probability that a case's latent rating of the condition lies below
// c: (1 - P) Phi(c) + P Phi(b c - a).
double MixtureBelow(double c, double a, double b, double prevalence) {
  return (1.0 - prevalence) * exact::NormalLowerTail(c) +
         prevalence * exact::NormalLowerTail(b * c - a);
}

// The c at which MixtureBelow is `share`. The mixture's quantile lies
// between its components' quantiles, Phi^-1(share) and (Phi^-1(share) + a)/b,
// which bracket the root.
double MixtureQuantile(double share, double a, double b, double prevalence) {
  const double z = exact::NormalLowerQuantile(share);
  const double low = std::min(z, (z + a) / b);
  const double high = std::max(z, (z + a) / b);
  if (low == high) return low;
  const auto f = [&](double c) { return MixtureBelow(c, a, b, prevalence) - share; };
  const double fLow = f(low);
  const double fHigh = f(high);
  if (fLow >= 0.0) return low;
  if (fHigh <= 0.0) return high;
  std::uintmax_t iterations = 200;
  const auto [left, right] = boost::math::tools::toms748_solve(
      f, low, high, fLow, fHigh, boost::math::tools::eps_tolerance<double>(), iterations);
  return left + (right - left) / 2.0;
}

// N0 + N1 of the study of `negatives` negative cases, or the largest int64
// when N1 is more than an int holds.
std::int64_t TotalOf(const Model& model, Method method, int negatives) {
  const StudySize s = StudyOf(model, method, negatives);
  if (s.fault == StudyFault::kTooManyCases) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(negatives) + s.positiveCases;
}

}  // namespace

double BinormalAOfArea(double area, double b) {
  return std::sqrt(1.0 + b * b) * exact::NormalLowerQuantile(area);
}

double AreaOf(const Curve& curve) {
  return exact::BinormalArea(TypedValue(curve.a), TypedValue(curve.b));
}

double RatioOfPrevalence(double p) {
  return p / (1.0 - p);
}

double PrevalenceOf(float ratio) {
  const double r = TypedValue(ratio);
  return r / (1.0 + r);
}

std::vector<double> EqualShareFpfs(double a, double b, double prevalence, int categories) {
  // Cutoff j of K - 1 (1-based, increasing) leaves j/K of all cases below it;
  // its FPF is Phi(-c_j), so the largest cutoff gives the smallest FPF.
  std::vector<double> fpfs;
  for (int j = categories - 1; j >= 1; --j) {
    const double share = static_cast<double>(j) / static_cast<double>(categories);
    fpfs.push_back(exact::NormalTailsAt(MixtureQuantile(share, a, b, prevalence)).upper);
  }
  return fpfs;
}

StudySize StudyOfTotal(const Model& model, Method method, int total) {
  // N0 + N1 grows by at least one with every negative case, so the smallest
  // N0 whose total reaches `total` is found from the guess total / (1 + R)
  // in a step or two.
  const double r = TypedValue(model.ratio());
  const double guess = std::floor(static_cast<double>(total) / (1.0 + r));
  int n = static_cast<int>(std::clamp(guess, 1.0, static_cast<double>(kLargestSearchedSize)));
  while (n < kLargestSearchedSize && TotalOf(model, method, n) < total) ++n;
  while (n > 1 && TotalOf(model, method, n - 1) >= total) --n;
  const std::int64_t above = TotalOf(model, method, n);
  if (above < total) return {0, 0, StudyFault::kNone};
  if (n > 1) {
    const std::int64_t below = TotalOf(model, method, n - 1);
    if (total - below < above - total) --n;
  }
  return StudyOf(model, method, n);
}

}  // namespace deruvive::model

#include "evaluation/power_at_size.h"

#include <array>
#include <cmath>
#include <cstddef>

namespace deruvive {
namespace {

// The area test compares areas X - Y; "Y greater" means X below Y. The TPF
// test compares the deviates B c - A, which fall as the TPF rises, so "Y
// greater" means X's deviate above Y's.
DifferenceSide SideOf(TestKind kind, Alternative alternative) {
  if (alternative == Alternative::kTwoSided) return DifferenceSide::kTwoSided;
  const bool yGreater = alternative == Alternative::kYGreater;
  if (kind == TestKind::kArea)
    return yGreater ? DifferenceSide::kXBelowY : DifferenceSide::kXAboveY;
  return yGreater ? DifferenceSide::kXAboveY : DifferenceSide::kXBelowY;
}

float NormalCritical(float alpha, Alternative alternative) {
  return alternative == Alternative::kTwoSided ? TwoSidedNormalCritical(alpha)
                                               : OneSidedNormalCritical(alpha);
}

// The block's ten elements V(1,1), V(2,2), V(3,3), V(4,4), V(1,3), V(2,4),
// V(1,2), V(3,4), V(1,4), V(2,3) in slots 1 to 10, as a symmetric matrix.
using Block4 = std::array<std::array<double, 4>, 4>;

Block4 SymmetricBlock(const CovarianceBlock& c) {
  constexpr std::array<std::array<int, 2>, 10> kAt{
      {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {0, 2}, {1, 3}, {0, 1}, {2, 3}, {0, 3}, {1, 2}}};
  Block4 m{};
  for (std::size_t k = 0; k < kAt.size(); ++k) {
    const auto i = static_cast<std::size_t>(kAt[k][0]);
    const auto j = static_cast<std::size_t>(kAt[k][1]);
    m[i][j] = m[j][i] = static_cast<double>(c[k + 1]);
  }
  return m;
}

// Cholesky factorisation in double of the float block: positive definite
// when every pivot is positive (and finite).
bool PositiveDefinite(const CovarianceBlock& block) {
  Block4 m = SymmetricBlock(block);
  for (std::size_t j = 0; j < 4; ++j) {
    double pivot = m[j][j];
    for (std::size_t k = 0; k < j; ++k) pivot -= m[j][k] * m[j][k];
    if (!(pivot > 0.0) || !std::isfinite(pivot)) return false;
    m[j][j] = std::sqrt(pivot);
    for (std::size_t i = j + 1; i < 4; ++i) {
      double sum = m[i][j];
      for (std::size_t k = 0; k < j; ++k) sum -= m[i][k] * m[j][k];
      m[i][j] = sum / m[j][j];
    }
  }
  return true;
}

}  // namespace

ApproxBasis ApproxBasisOf(const Evaluation& e) {
  const CovarianceBlock& block = e.powerAccumulators.covariance;
  return {PositiveDefinite(block), AreaDifference(e.parameters, block)};
}

float ApproxPower(const Evaluation& e, const ApproxBasis& basis, const Test& test,
                  Alternative alternative, int negativeCases, double alpha) {
  if (!basis.covariancePositiveDefinite) return kUncomputedPower;
  const CovarianceBlock& block = e.powerAccumulators.covariance;
  const float n = static_cast<float>(negativeCases);
  const float a = static_cast<float>(alpha);
  const float ref = e.control.refNegatives;
  switch (test.kind) {
    case TestKind::kBivariate:
      return NoncentralChiSquareTail(BivariateNoncentrality(e.parameters, block, ref, n),
                                     ChiSquareCritical(a));
    case TestKind::kArea:
      return DifferencePower(StandardisedDifference(basis.area.moments, ref, n),
                             NormalCritical(a, alternative), SideOf(test.kind, alternative));
    case TestKind::kTpf: {
      const DifferenceMoments moments = TpfDifference(e.parameters, block, TpfCutoffAt(test.fpf));
      return DifferencePower(StandardisedDifference(moments, ref, n),
                             NormalCritical(a, alternative), SideOf(test.kind, alternative));
    }
  }
  return kUncomputedPower;
}

}  // namespace deruvive

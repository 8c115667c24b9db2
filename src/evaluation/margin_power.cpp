/*
 * Approximates the power of an area or TPF test against a margin. ApproxMarginPower takes area
 * moments from the basis and TPF moments from TpfValueDifference, then standardises the difference
 * and the margin alike at the requested size. Input it cannot use gives kUncomputedPower, whereas
 * an equivalence margin too small to be shown gives 0.
 */
#include "evaluation/margin_power.h"

#include <cmath>

#include "numeric/normal.h"

namespace deruvive {
namespace {

double Wide(float x) {
  return static_cast<double>(x);
}

float Narrow(double x) {
  return static_cast<float>(x);
}

}  // namespace

DifferenceMoments TpfValueDifference(const RunParameters& parameters, const CovarianceBlock& e,
                                     float cutoff) {
  const DifferenceMoments deviates = TpfDifference(parameters, e, cutoff);
  const CdfResult x = NormalCdf(Narrow(-Wide(deviates.valueX)));
  const CdfResult y = NormalCdf(Narrow(-Wide(deviates.valueY)));
  DifferenceMoments m;
  m.valueX = x.p;
  m.valueY = y.p;
  // The density is the slope of the normal curve at the deviate: at 0 it is about 0.399, so the
  // variance shrinks to about 0.159 of itself.
  m.varX = Narrow((Wide(x.density) * Wide(x.density)) * Wide(deviates.varX));
  m.varY = Narrow((Wide(y.density) * Wide(y.density)) * Wide(deviates.varY));
  m.covXY = Narrow((Wide(x.density) * Wide(y.density)) * Wide(deviates.covXY));
  m.computable = deviates.computable && std::isfinite(m.varX) && std::isfinite(m.varY) &&
                 std::isfinite(m.covXY);
  return m;
}

float ApproxMarginPower(const Evaluation& e, const ApproxBasis& basis, const Test& test,
                        Alternative alternative, double margin, int negativeCases, double alpha) {
  // The margin test is written as a negation so that NaN is refused too.
  if (!basis.covariancePositiveDefinite || !HasMargin(alternative) || !(margin >= 0.0) ||
      test.kind == TestKind::kBivariate) {
    return kUncomputedPower;
  }
  const CovarianceBlock& block = e.powerAccumulators.covariance;
  const DifferenceMoments moments =
      test.kind == TestKind::kArea ? basis.area.moments
                                   : TpfValueDifference(e.parameters, block, TpfCutoffAt(test.fpf));
  const float ref = e.control.refNegatives;
  const auto n = static_cast<float>(negativeCases);
  const float z0 = StandardisedDifference(moments, ref, n);
  DifferenceMoments marginMoments = moments;  // D / sd by the same arithmetic
  marginMoments.valueX = static_cast<float>(margin);
  marginMoments.valueY = 0.0f;
  const float m = StandardisedDifference(marginMoments, ref, n);
  if (!std::isfinite(z0) || !std::isfinite(m)) return kUncomputedPower;
  const float c = OneSidedNormalCritical(static_cast<float>(alpha));
  const float upper = NormalCdf(Narrow((Wide(m) - Wide(z0)) - Wide(c))).p;
  if (alternative == Alternative::kNonInferior) return upper;
  // At m <= c the two bounds meet or cross, so no outcome shows equivalence. With z0 = 0, c =
  // 1.645 and m = 3 the power is Phi(1.355) - Phi(-1.355), about 0.825.
  if (!(m > c)) return 0.0f;
  const float lower = NormalCdf(Narrow((-Wide(m) - Wide(z0)) + Wide(c))).p;
  return upper > lower ? Narrow(Wide(upper) - Wide(lower)) : 0.0f;
}

}  // namespace deruvive

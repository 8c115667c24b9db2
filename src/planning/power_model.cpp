#include <cmath>
#include <limits>

#include "planning/exact_model.h"
#include "planning/planning.h"

namespace deruvive::planning {
namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

// The area test compares areas X - Y; "Y greater" means X below Y. The TPF
// test compares the deviates B c - A, which fall as the TPF rises, so "Y
// greater" means X's deviate above Y's.
Alternative ApproxAlternative(TestKind kind, Sidedness sidedness) {
  if (sidedness == Sidedness::kTwoSided) return Alternative::kTwoSided;
  const bool yGreater = sidedness == Sidedness::kYGreater;
  if (kind == TestKind::kArea) return yGreater ? Alternative::kXBelowY : Alternative::kXAboveY;
  return yGreater ? Alternative::kXAboveY : Alternative::kXBelowY;
}

float NormalCritical(float alpha, Sidedness sidedness) {
  return sidedness == Sidedness::kTwoSided ? TwoSidedNormalCritical(alpha)
                                           : OneSidedNormalCritical(alpha);
}

}  // namespace

PowerModel::PowerModel(const Evaluation& evaluation, bool withExact)
    : evaluation_(evaluation),
      areaMoments_(AreaDifference(evaluation.parameters, evaluation.powerAccumulators.covariance)) {
  if (withExact) exact_ = std::make_unique<const ExactModel>(evaluation.parameters);
}

PowerModel::~PowerModel() = default;

double PowerModel::Power(Method method, const TestChoice& test, Sidedness sidedness,
                         int negativeCases, double alpha) const {
  if (method == Method::kExact) return ExactPower(test, sidedness, negativeCases, alpha);
  return ApproxPower(test, sidedness, negativeCases, alpha);
}

std::vector<double> PowerModel::PowersAt(Method method, const std::vector<TestChoice>& tests,
                                         Sidedness sidedness, int negativeCases,
                                         const std::vector<double>& alphas) const {
  std::vector<double> powers;
  powers.reserve(tests.size() * alphas.size());
  if (method == Method::kExact && exact_) {
    return exact_->PowersFrom(
        exact_->Covariance(negativeCases, PositiveCases(evaluation_.parameters, negativeCases)),
        tests, sidedness, alphas);
  }
  for (const TestChoice& test : tests) {
    for (const double alpha : alphas) {
      powers.push_back(Power(method, test, SidednessOf(test, sidedness), negativeCases, alpha));
    }
  }
  return powers;
}

// The report's own computation for one size and alpha: the same calls, so
// the same bits at the report's rows, alphas and FPFs.
double PowerModel::ApproxPower(const TestChoice& test, Sidedness sidedness, int negativeCases,
                               double alpha) const {
  const Evaluation& e = evaluation_;
  const CovarianceBlock& block = e.powerAccumulators.covariance;
  const float n = static_cast<float>(negativeCases);
  const float a = static_cast<float>(alpha);
  const float ref = e.control.refNegatives;
  float power = kUncomputedPower;
  switch (test.kind) {
    case TestKind::kBivariate:
      power = NoncentralChiSquareTail(BivariateNoncentrality(e.parameters, block, ref, n),
                                      ChiSquareCritical(a));
      break;
    case TestKind::kArea:
      power =
          DifferencePower(StandardisedDifference(areaMoments_.moments, ref, n),
                          NormalCritical(a, sidedness), ApproxAlternative(test.kind, sidedness));
      break;
    case TestKind::kTpf: {
      const DifferenceMoments moments = TpfDifference(e.parameters, block, TpfCutoffAt(test.fpf));
      power = DifferencePower(StandardisedDifference(moments, ref, n), NormalCritical(a, sidedness),
                              ApproxAlternative(test.kind, sidedness));
      break;
    }
  }
  return static_cast<double>(power);
}

double PowerModel::ExactPower(const TestChoice& test, Sidedness sidedness, int negativeCases,
                              double alpha) const {
  if (!exact_) return kNotComputable;
  return exact_->Power(test, sidedness, negativeCases,
                       PositiveCases(evaluation_.parameters, negativeCases), alpha);
}

}  // namespace deruvive::planning

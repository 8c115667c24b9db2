#include <array>
#include <cmath>
#include <cstddef>
#include <limits>

#include "exact/normal.h"
#include "planning/exact_model.h"
#include "planning/planning.h"

namespace deruvive::planning {
namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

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

// The difference X - Y that a normal test looks for, on its scale (the
// areas, or the TPF deviates A - B c, whose sign is that of the TPFs'), and
// the sum of the magnitudes of the terms it is formed from.
struct TestedDifference {
  double difference = 0.0;
  double terms = 0.0;
};

TestedDifference TpfDeviateDifference(double aX, double bX, double aY, double bY, double c) {
  return {(aX - bX * c) - (aY - bY * c),
          std::fabs(aX) + std::fabs(bX * c) + std::fabs(aY) + std::fabs(bY * c)};
}

// Whether `d` lies beyond the rounding of its terms (4 units of `epsilon`)
// in the direction of the alternative: "Y greater" is a negative difference.
bool Beyond(const TestedDifference& d, Alternative alternative, double epsilon) {
  const double tolerance = 4.0 * epsilon * d.terms;
  switch (alternative) {
    case Alternative::kYGreater:
      return -d.difference > tolerance;
    case Alternative::kYLess:
      return d.difference > tolerance;
    case Alternative::kTwoSided:
      break;
  }
  return std::fabs(d.difference) > tolerance;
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

}  // namespace

// Cholesky factorisation in double of the float block: positive definite
// when every pivot is positive (and finite).
bool ApproxCovariancePositiveDefinite(const Evaluation& evaluation) {
  Block4 m = SymmetricBlock(evaluation.powerAccumulators.covariance);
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

PowerModel::PowerModel(const Evaluation& evaluation, bool withExact)
    : evaluation_(evaluation),
      approxCovarianceUsable_(ApproxCovariancePositiveDefinite(evaluation)),
      areaMoments_(AreaDifference(evaluation.parameters, evaluation.powerAccumulators.covariance)) {
  if (withExact) exact_ = std::make_unique<const ExactModel>(evaluation.parameters);
}

PowerModel::~PowerModel() = default;

double PowerModel::Power(Method method, const Test& test, Alternative alternative,
                         int negativeCases, double alpha) const {
  if (StudyOf(evaluation_.parameters, method, negativeCases).fault != StudyFault::kNone) {
    return kNotComputable;
  }
  if (method == Method::kExact) return ExactPower(test, alternative, negativeCases, alpha);
  return ApproxPower(test, alternative, negativeCases, alpha);
}

std::vector<double> PowerModel::PowersAt(Method method, const std::vector<Test>& tests,
                                         Alternative alternative, int negativeCases,
                                         const std::vector<double>& alphas) const {
  std::vector<double> powers;
  powers.reserve(tests.size() * alphas.size());
  const StudySize study = StudyOf(evaluation_.parameters, method, negativeCases);
  if (study.fault != StudyFault::kNone) {
    powers.assign(tests.size() * alphas.size(), kNotComputable);
    return powers;
  }
  if (method == Method::kExact && exact_) {
    return exact_->PowersFrom(exact_->Covariance(negativeCases, study.positiveCases), tests,
                              alternative, alphas);
  }
  for (const Test& test : tests) {
    for (const double alpha : alphas) {
      powers.push_back(Power(method, test, AlternativeOf(test, alternative), negativeCases, alpha));
    }
  }
  return powers;
}

// The report's own computation for one size and alpha: the same calls, so
// the same bits at the report's rows, alphas and FPFs.
double PowerModel::ApproxPower(const Test& test, Alternative alternative, int negativeCases,
                               double alpha) const {
  if (!approxCovarianceUsable_) return kNotComputable;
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
      power = DifferencePower(StandardisedDifference(areaMoments_.moments, ref, n),
                              NormalCritical(a, alternative), SideOf(test.kind, alternative));
      break;
    case TestKind::kTpf: {
      const DifferenceMoments moments = TpfDifference(e.parameters, block, TpfCutoffAt(test.fpf));
      power = DifferencePower(StandardisedDifference(moments, ref, n),
                              NormalCritical(a, alternative), SideOf(test.kind, alternative));
      break;
    }
  }
  return static_cast<double>(power);
}

double PowerModel::ExactPower(const Test& test, Alternative alternative, int negativeCases,
                              double alpha) const {
  if (!exact_) return kNotComputable;
  return exact_->Power(test, alternative, negativeCases,
                       StudyOf(evaluation_.parameters, Method::kExact, negativeCases).positiveCases,
                       alpha);
}

// The bivariate test looks for any difference of A or B; the normal tests
// for a difference of the two values they compare. Each method judges the
// values it computes with: the float parameters and the float areas of the
// report's arithmetic, or the typed values in double precision.
bool PowerModel::DiffersInTestedDirection(Method method, const Test& test,
                                          Alternative alternative) const {
  const RunParameters& p = evaluation_.parameters;
  if (test.kind == TestKind::kBivariate) return p.aX != p.aY || p.bX != p.bY;
  if (method == Method::kApprox) {
    constexpr auto kFloatEpsilon = static_cast<double>(std::numeric_limits<float>::epsilon());
    if (test.kind == TestKind::kArea) {
      const double x = static_cast<double>(areaMoments_.areaX);
      const double y = static_cast<double>(areaMoments_.areaY);
      return Beyond({x - y, std::fabs(x) + std::fabs(y)}, alternative, kFloatEpsilon);
    }
    const auto wide = [](float v) { return static_cast<double>(v); };
    return Beyond(TpfDeviateDifference(wide(p.aX), wide(p.bX), wide(p.aY), wide(p.bY),
                                       wide(TpfCutoffAt(test.fpf))),
                  alternative, kFloatEpsilon);
  }
  constexpr double kDoubleEpsilon = std::numeric_limits<double>::epsilon();
  const exact::CurveParameters c = exact::CurvesOf(ExactParameters(p));
  if (test.kind == TestKind::kArea) {
    const exact::NormalDifference area = exact::AreaDifference(c);
    return Beyond({area.difference, std::fabs(area.valueX) + std::fabs(area.valueY)}, alternative,
                  kDoubleEpsilon);
  }
  const double cutoff = exact::NormalUpperQuantile(TypedValue(test.fpf));
  return Beyond(TpfDeviateDifference(c.aX, c.bX, c.aY, c.bY, cutoff), alternative, kDoubleEpsilon);
}

}  // namespace deruvive::planning

#include <cmath>
#include <cstddef>
#include <limits>
#include <utility>

#include "evaluation/margin_power.h"
#include "exact/margin_tests.h"
#include "exact/normal.h"
#include "planning/planning.h"

namespace deruvive::planning {
namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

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
    case Alternative::kNonInferior:  // with a margin: BeyondMargin
    case Alternative::kEquivalent:
      break;
  }
  return std::fabs(d.difference) > tolerance;
}

// Whether the difference X - Y lies within the margin's side, beyond the
// rounding of its terms and of the margin: below D (non-inferior), or within
// (-D, D) (equivalent).
bool BeyondMargin(const TestedDifference& d, Alternative alternative, double margin,
                  double epsilon) {
  const double tolerance = 4.0 * epsilon * (d.terms + margin);
  const double room = alternative == Alternative::kEquivalent ? margin - std::fabs(d.difference)
                                                              : margin - d.difference;
  return room > tolerance;
}

}  // namespace

Result<PowerModel> PowerModel::Make(const Model& model, bool withExact) {
  // One object returned on every path, so that it is built in the caller's.
  Result<PowerModel> made(std::in_place, MakeKey{}, model, withExact);
  if (!made.value().evaluation_.HasPower()) {
    made = ::deruvive::model::NoResult(
        "the information matrix of this study has no inverse, so no power can be computed (too "
        "few cases of one kind, or categories the model cannot separate)");
  }
  return made;
}

// Powers are computed at the sizes asked for: the report's tables at its
// twelve sizes would be computed only to be dropped. Without power from the
// core, Make gives no model, and the exact method is not prepared.
PowerModel::PowerModel(MakeKey /*key*/, const Model& model, bool withExact)
    : model_(model),
      evaluation_(EvaluateCovariance(model)),
      approx_(evaluation_.HasPower() ? ApproxBasisOf(evaluation_) : ApproxBasis{}) {
  if (withExact && evaluation_.HasPower()) exact_ = exact::PrepareModel(ToExact(model));
}

double PowerModel::Power(Method method, const Test& test, Alternative alternative,
                         int negativeCases, double alpha, double margin) const {
  return PowerQuery(*this, method, {test}, alternative, {alpha}, margin).At(negativeCases).front();
}

std::vector<double> PowerModel::PowersAt(Method method, const std::vector<Test>& tests,
                                         Alternative alternative, int negativeCases,
                                         const std::vector<double>& alphas, double margin) const {
  return PowerQuery(*this, method, tests, alternative, alphas, margin).At(negativeCases);
}

PowerQuery::PowerQuery(const PowerModel& model, Method method, std::vector<Test> tests,
                       Alternative alternative, std::vector<double> alphas, double margin)
    : model_(model),
      method_(method),
      tests_(std::move(tests)),
      alternative_(alternative),
      alphas_(std::move(alphas)),
      margin_(margin) {
  if (method_ == Method::kExact && model_.exact_) {
    exact_ = exact::PrepareTests(model_.exact_->curves, tests_, alphas_, alternative_, margin_);
  }
}

namespace {

// The study's covariance, from `cache` when it holds it, computed and kept
// there when it does not; computed alone without one.
exact::CovarianceResult CovarianceOf(const exact::PreparedModel& model, int negativeCases,
                                     int positiveCases, StudyCache* cache) {
  if (cache == nullptr) return exact::StudyCovariance(model, negativeCases, positiveCases);
  const auto [entry, inserted] = cache->covariances.try_emplace(negativeCases);
  if (inserted) entry->second = exact::StudyCovariance(model, negativeCases, positiveCases);
  return entry->second;
}

}  // namespace

// The approximate method's count of positive cases is a product and a
// rounding, cheaper than a look-up; the exact method's is formed from the
// ratio's shortest decimal.
StudySize CachedStudyOf(const Model& model, Method method, int negativeCases, StudyCache& cache) {
  if (method != Method::kExact) return StudyOf(model, method, negativeCases);
  const auto [entry, inserted] = cache.exactStudies.try_emplace(negativeCases);
  if (inserted) entry->second = StudyOf(model, method, negativeCases);
  return entry->second;
}

// The approximate method: the report's own computation for each test and
// alpha. The exact method: the exact plan's rows of the study, whose status
// is kOk or whose power is NaN.
std::vector<double> PowerQuery::At(int negativeCases) const {
  return Powers(negativeCases, nullptr);
}

std::vector<double> PowerQuery::At(int negativeCases, StudyCache& cache) const {
  return Powers(negativeCases, &cache);
}

std::vector<double> PowerQuery::Powers(int negativeCases, StudyCache* cache) const {
  const StudySize study = cache == nullptr
                              ? StudyOf(model_.model_, method_, negativeCases)
                              : CachedStudyOf(model_.model_, method_, negativeCases, *cache);
  std::vector<double> powers;
  powers.reserve(tests_.size() * alphas_.size());
  if (study.fault != StudyFault::kNone || (method_ == Method::kExact && !exact_)) {
    powers.assign(tests_.size() * alphas_.size(), kNotComputable);
    return powers;
  }
  if (method_ == Method::kExact) {
    const exact::CovarianceResult covariance =
        CovarianceOf(*model_.exact_, negativeCases, study.positiveCases, cache);
    for (const exact::PlanRow& row : exact::PowerAtSize(*model_.exact_, *exact_, negativeCases,
                                                        study.positiveCases, covariance)) {
      powers.push_back(row.status == exact::Status::kOk ? row.power : kNotComputable);
    }
    return powers;
  }
  for (const Test& test : tests_) {
    const Alternative alternative = AlternativeOf(test, alternative_);
    for (const double alpha : alphas_) {
      const float power = HasMargin(alternative)
                              ? ApproxMarginPower(model_.evaluation_, model_.approx_, test,
                                                  alternative, margin_, negativeCases, alpha)
                              : ApproxPower(model_.evaluation_, model_.approx_, test, alternative,
                                            negativeCases, alpha);
      powers.push_back(static_cast<double>(power));
    }
  }
  return powers;
}

// The bivariate test looks for any difference of A or B; the normal tests
// for a difference of the two values they compare. Each method judges the
// values it computes with: the float parameters and the float areas of the
// report's arithmetic, or the typed values in double precision.
bool PowerModel::DiffersInTestedDirection(Method method, const Test& test, Alternative alternative,
                                          double margin) const {
  const Model& m = model_;
  if (test.kind == TestKind::kBivariate) return m.x().a != m.y().a || m.x().b != m.y().b;
  if (HasMargin(alternative)) return WithinMargin(method, test, alternative, margin);
  if (method == Method::kApprox) {
    constexpr auto kFloatEpsilon = static_cast<double>(std::numeric_limits<float>::epsilon());
    if (test.kind == TestKind::kArea) {
      const auto x = static_cast<double>(approx_.area.areaX);
      const auto y = static_cast<double>(approx_.area.areaY);
      return Beyond({x - y, std::fabs(x) + std::fabs(y)}, alternative, kFloatEpsilon);
    }
    const auto wide = [](float v) { return static_cast<double>(v); };
    return Beyond(TpfDeviateDifference(wide(m.x().a), wide(m.x().b), wide(m.y().a), wide(m.y().b),
                                       wide(TpfCutoffAt(test.fpf))),
                  alternative, kFloatEpsilon);
  }
  constexpr double kDoubleEpsilon = std::numeric_limits<double>::epsilon();
  const exact::CurveParameters c = exact::CurvesOf(ToExact(m));
  if (test.kind == TestKind::kArea) {
    const exact::NormalDifference area = exact::LinearisedAreaDifference(c);
    return Beyond({area.difference, std::fabs(area.valueX) + std::fabs(area.valueY)}, alternative,
                  kDoubleEpsilon);
  }
  const double cutoff = exact::NormalUpperQuantile(TypedValue(test.fpf));
  return Beyond(TpfDeviateDifference(c.aX, c.bX, c.aY, c.bY, cutoff), alternative, kDoubleEpsilon);
}

// The natural-scale values a margin test compares, as each method computes
// them: the float areas or TPFs of the report's arithmetic, or the typed
// values in double precision.
bool PowerModel::WithinMargin(Method method, const Test& test, Alternative alternative,
                              double margin) const {
  if (method == Method::kApprox) {
    constexpr auto kFloatEpsilon = static_cast<double>(std::numeric_limits<float>::epsilon());
    const DifferenceMoments values =
        test.kind == TestKind::kArea
            ? approx_.area.moments
            : TpfValueDifference(evaluation_.parameters, evaluation_.powerAccumulators.covariance,
                                 TpfCutoffAt(test.fpf));
    const auto x = static_cast<double>(values.valueX);
    const auto y = static_cast<double>(values.valueY);
    return BeyondMargin({x - y, std::fabs(x) + std::fabs(y)}, alternative, margin, kFloatEpsilon);
  }
  const exact::NormalDifference d =
      exact::MarginDifference(exact::CurvesOf(ToExact(model_)), test.kind,
                              test.kind == TestKind::kTpf ? TypedValue(test.fpf) : 0.0);
  return BeyondMargin({d.difference, std::fabs(d.valueX) + std::fabs(d.valueY)}, alternative,
                      margin, std::numeric_limits<double>::epsilon());
}

}  // namespace deruvive::planning

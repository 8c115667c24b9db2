#include "model/model.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "exact/exact_plan.h"

namespace deruvive::model {
namespace {

void SetScale(const std::vector<float>& fpfs, bool isX, RunParameters& p) {
  const int k = static_cast<int>(fpfs.size()) + 1;
  if (isX) {
    SetCategoriesX(p, k);
  } else {
    SetCategoriesY(p, k);
  }
  FpfArray& fpf = isX ? p.fpfX : p.fpfY;
  for (std::size_t i = 0; i < fpfs.size(); ++i) fpf[i + 2] = fpfs[i];
}

// The float core's record of the values, its FPFs in slots 2..K (the one
// place above the core that knows the record's 1-based layout). The numbers
// of categories must be 3 to 10.
RunParameters ToRunParameters(const ModelValues& v) {
  RunParameters p;
  p.aX = v.x.a;
  p.bX = v.x.b;
  p.aY = v.y.a;
  p.bY = v.y.b;
  p.rNegative = v.rNegative;
  p.rPositive = v.rPositive;
  SetRatio(p, v.ratio);
  SetScale(v.fpfX, true, p);
  SetScale(v.fpfY, false, p);
  return p;
}

PlanError Problem(const FieldNames& names, ParameterField field, ParameterRule rule) {
  return BadInput(names[static_cast<std::size_t>(DataFileLine(field))],
                  std::string(Describe(field)) + " " + Describe(rule));
}

std::vector<double> TypedValues(const std::vector<float>& values) {
  std::vector<double> typed;
  typed.reserve(values.size());
  for (const float v : values) typed.push_back(TypedValue(v));
  return typed;
}

// The report's count: the whole part of n x ratio + 0.5, formed in 64-bit
// from the stored 32-bit ratio (MatchingCases, here without its rounding to
// float, which changes nothing below 2^24 cases); -1 beyond an int.
int ReportPositiveCases(int negativeCases, float ratio) {
  const double cases =
      std::floor(static_cast<double>(negativeCases) * static_cast<double>(ratio) + 0.5);
  if (!(cases >= 0.0 && cases <= static_cast<double>(std::numeric_limits<int>::max()))) return -1;
  return static_cast<int>(cases);
}

StudyFault FaultOf(const Model& model, int negatives, int positives) {
  if (positives < 0) return StudyFault::kTooManyCases;
  if (negatives < 1) return StudyFault::kNoNegativeCase;
  if (positives < 1) return StudyFault::kNoPositiveCase;
  if (static_cast<std::int64_t>(negatives) + positives < model.parameterCount()) {
    return StudyFault::kFewerCasesThanParameters;
  }
  return StudyFault::kNone;
}

}  // namespace

Result<Model> MakeModel(const ModelValues& values, const FieldNames& names) {
  // The counts first: the record holds at most 10 categories.
  if (!IsValidCategoryCount(static_cast<int>(values.fpfX.size()) + 1)) {
    return Problem(names, ParameterField::kCategoriesX, ParameterRule::kCategoryCount);
  }
  if (!IsValidCategoryCount(static_cast<int>(values.fpfY.size()) + 1)) {
    return Problem(names, ParameterField::kCategoriesY, ParameterRule::kCategoryCount);
  }
  const ParameterProblem problem = ValidateRunParameters(ToRunParameters(values));
  if (!problem.ok()) return Problem(names, problem.field, problem.rule);
  return Model(values);
}

Model WithCurveY(const Model& model, const Curve& y) {
  ModelValues values = model.values();
  values.y = y;
  return Model(std::move(values));
}

Evaluation Evaluate(const Model& model) {
  return deruvive::Evaluate(ToRunParameters(model.values()));
}

Evaluation EvaluateCovariance(const Model& model) {
  return deruvive::EvaluateCovariance(ToRunParameters(model.values()));
}

exact::ModelParameters ToExact(const Model& model) {
  const exact::CurveParameters curves{TypedValue(model.x().a), TypedValue(model.x().b),
                                      TypedValue(model.y().a), TypedValue(model.y().b)};
  return exact::FromFpfs(curves, TypedValue(model.rNegative()), TypedValue(model.rPositive()),
                         TypedValues(model.fpfX()), TypedValues(model.fpfY()));
}

StudySize StudyOf(const Model& model, Method method, int negativeCases) {
  const int positives = method == Method::kApprox
                            ? ReportPositiveCases(negativeCases, model.ratio())
                            : exact::PositiveCases(negativeCases, TypedValue(model.ratio()));
  const StudyFault fault = FaultOf(model, negativeCases, positives);
  return {negativeCases, fault == StudyFault::kTooManyCases ? 0 : positives, fault};
}

}  // namespace deruvive::model

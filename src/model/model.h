// THE model of the planning stack: both binormal curves, both correlations,
// the ratio of actually positive to actually negative cases and the FPFs of
// each condition's cutoffs, as 32-bit values (the report's arithmetic
// computes with them; the exact method takes the decimal each was typed as).
//
// A Model cannot be invalid: it is made only by MakeModel, which checks the
// values by the one set of rules of evaluation/validation.h (the rules the
// dialog's entry applies), so nothing that takes a Model checks it again.
// Everything derived (the numbers of categories, whether the ratio is 1, the
// typed decimals) is computed from the values, never stored beside them.
// Indices are 0-based: fpfX[0] is the smallest FPF of X.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "evaluation/validation.h"
#include "exact/model.h"
#include "model/model_values.h"
#include "model/plan_error.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::model {

// Where each value came from, for messages, by the line of the input data
// file that holds it ([ParameterField], e.g. "--x" or "STUDY.DAT line 1";
// [0] unused).
using FieldNames = std::array<std::string, 9>;

class Model {
 public:
  const Curve& x() const { return values_.x; }
  const Curve& y() const { return values_.y; }
  const Curve& curve(Condition c) const { return c == Condition::kX ? values_.x : values_.y; }
  float rNegative() const { return values_.rNegative; }
  float rPositive() const { return values_.rPositive; }
  float ratio() const { return values_.ratio; }
  const std::vector<float>& fpfX() const { return values_.fpfX; }
  const std::vector<float>& fpfY() const { return values_.fpfY; }
  const std::vector<float>& fpf(Condition c) const {
    return c == Condition::kX ? values_.fpfX : values_.fpfY;
  }
  int categoriesX() const { return static_cast<int>(values_.fpfX.size()) + 1; }
  int categoriesY() const { return static_cast<int>(values_.fpfY.size()) + 1; }
  int categories(Condition c) const { return c == Condition::kX ? categoriesX() : categoriesY(); }
  // KX + KY + 4.
  int parameterCount() const { return ParameterCount(categoriesX(), categoriesY()); }
  bool ratioIsOne() const { return values_.ratio == 1.0f; }
  const ModelValues& values() const { return values_; }

 private:
  explicit Model(ModelValues values) : values_(std::move(values)) {}
  friend Result<Model> MakeModel(const ModelValues& values, const FieldNames& names);
  friend Model WithCurveY(const Model& model, const Curve& y);

  ModelValues values_;
};

// The model, or a kBadInput error for the first value (in the order of the
// file's lines) that breaks a rule: its field named by `names`, the message
// "DESCRIPTION RULE" (e.g. "the false positive fractions of condition X must
// be in strictly increasing order").
Result<Model> MakeModel(const ModelValues& values, const FieldNames& names = {});

// The model with Y given the curve `y` (a valid curve: that of X, say).
Model WithCurveY(const Model& model, const Curve& y);

// The float core's evaluation of the model: the report's arithmetic.
Evaluation Evaluate(const Model& model);
// The same without the report's power tables (EvaluateCovariance).
Evaluation EvaluateCovariance(const Model& model);

// The same model in double precision, each value the decimal it was typed as.
exact::ModelParameters ToExact(const Model& model);

// --- the studies the model can describe --------------------------------------
//
// A study gets a power only when the model can describe it: at least one
// actually negative and one actually positive case, and at least as many
// cases in all as the model has parameters (KX + KY + 4: fewer cases leave
// the estimates without a unique maximum, and `fit` refuses such a pilot).

enum class StudyFault {
  kNone,
  kNoNegativeCase,
  kNoPositiveCase,
  kFewerCasesThanParameters,
  kTooManyCases,  // more actually positive cases than an int holds
};

// The numbers of cases of one study as a method counts them.
struct StudySize {
  int negativeCases = 0;
  int positiveCases = 0;  // 0 when kTooManyCases
  StudyFault fault = StudyFault::kNone;
};

// The positive cases that go with `negativeCases` at the model's ratio,
// rounded half up: for kApprox as the report's rows count them, from the
// ratio held as a 32-bit float (0.7, held just below it, gives 17 at 25
// negative cases); for kExact from the ratio as typed, exactly in decimal
// (0.7 x 25 = 17.5 gives 18).
StudySize StudyOf(const Model& model, Method method, int negativeCases);

}  // namespace deruvive::model

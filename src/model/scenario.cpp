/*
 * Makes a new model from a base model and a list of replaced quantities, and maps those quantities
 * to and from their option names and JSON keys. ScenarioModel works on a copy of the base values:
 * correlations and the ratio are written at once, while curve settings are gathered first and
 * applied by CurveOf after the loop, so the order of an area and a 'B' in the list does not
 * matter. MakeModel then checks the result.
 */
#include "model/scenario.h"

#include "model/clinical_inputs.h"

namespace deruvive::model {
namespace {

struct NamedQuantity {
  Quantity quantity;
  const char* name;
  const char* jsonKey;
};

constexpr std::array<NamedQuantity, 10> kNames{{
    {Quantity::kAucX, "auc-x", "aucX"},
    {Quantity::kAucY, "auc-y", "aucY"},
    {Quantity::kAX, "a-x", "aX"},
    {Quantity::kAY, "a-y", "aY"},
    {Quantity::kBX, "b-x", "bX"},
    {Quantity::kBY, "b-y", "bY"},
    {Quantity::kRNegative, "r-negative", "rNegative"},
    {Quantity::kRPositive, "r-positive", "rPositive"},
    {Quantity::kRatio, "ratio", "ratio"},
    {Quantity::kPrevalence, "prevalence", "prevalence"},
}};

// Falls back to the first entry for a value not in the table; a new Quantity needs a row in
// kNames, or it would be named as auc-x.
const NamedQuantity& Named(Quantity quantity) {
  for (const NamedQuantity& n : kNames) {
    if (n.quantity == quantity) return n;
  }
  return kNames.front();
}

// The settings of one curve, each if given.
struct CurveSettings {
  std::optional<double> area;
  std::optional<float> a, b;
};

// The curve `base` with its settings applied, by the rules of the header.
Curve CurveOf(const Curve& base, std::optional<double> typedArea, const CurveSettings& s) {
  Curve curve = base;
  // 'B' is set first because the 'A' computed below depends on the new 'B'.
  if (s.b) curve.b = *s.b;
  if (s.a) {
    curve.a = *s.a;
  } else if (s.area || s.b) {
    // A replaced area comes first, then the area as typed, then the one computed from the base
    // curve with its old 'B'. For example, A = 1 and B = 1 give an area of about 0.760; with B set
    // to 2, holding that area moves 'A' to about 1.581.
    const double area = s.area ? *s.area : typedArea ? *typedArea : AreaOf(base);
    curve.a = static_cast<float>(BinormalAOfArea(area, TypedValue(curve.b)));
  }
  // With no setting the curve returns unchanged, so its 'A' is not rounded again through an area.
  return curve;
}

}  // namespace

const char* Name(Quantity quantity) {
  return Named(quantity).name;
}

const char* JsonKey(Quantity quantity) {
  return Named(quantity).jsonKey;
}

std::optional<Quantity> QuantityNamed(std::string_view name) {
  for (const NamedQuantity& n : kNames) {
    if (name == n.name) return n.quantity;
  }
  return std::nullopt;
}

Result<Model> ScenarioModel(const ScenarioBase& base, const std::vector<Setting>& settings,
                            const std::string& label) {
  ModelValues values = base.model.values();
  CurveSettings x;
  CurveSettings y;
  for (const Setting& s : settings) {
    switch (s.quantity) {
      case Quantity::kAucX:
        x.area = s.decimal;
        break;
      case Quantity::kAucY:
        y.area = s.decimal;
        break;
      case Quantity::kAX:
        x.a = s.single;
        break;
      case Quantity::kAY:
        y.a = s.single;
        break;
      case Quantity::kBX:
        x.b = s.single;
        break;
      case Quantity::kBY:
        y.b = s.single;
        break;
      case Quantity::kRNegative:
        values.rNegative = s.single;
        break;
      case Quantity::kRPositive:
        values.rPositive = s.single;
        break;
      case Quantity::kRatio:
        values.ratio = s.single;
        break;
      case Quantity::kPrevalence:
        // A prevalence of 0.2 gives 0.2 / 0.8 = 0.25. This writes the same field as kRatio, so the
        // later of the two would win.
        values.ratio = static_cast<float>(RatioOfPrevalence(s.decimal));
        break;
    }
  }
  values.x = CurveOf(values.x, base.typedAreas[0], x);
  values.y = CurveOf(values.y, base.typedAreas[1], y);
  FieldNames names;
  // Every field gets the same label, so an error names the scenario whichever value breaks a rule.
  names.fill(label);
  return MakeModel(values, names);
}

}  // namespace deruvive::model

// A scenario: the study's model with some of its quantities replaced, for
// asking how much a plan moves when an assumed value is off.
//
// How a replaced quantity combines with the values it leaves:
//   auc-x, auc-y   the area under that curve; its 'B' is held and 'A'
//                  recomputed (model::BinormalAOfArea, from B's typed decimal).
//   a-x, a-y       'A' of that curve; its 'B' is held.
//   b-x, b-y       'B' of that curve; its area is held and 'A' recomputed
//                  (a planner states the area; a new 'B' changes the shape
//                  of the curve at the same accuracy). Varied with a-x or
//                  a-y, both are taken as given; with auc-x or auc-y, 'A'
//                  is that of the area at the new 'B'.
//   r-negative, r-positive, ratio   replaced.
//   prevalence     the ratio P / (1 - P).
// The FPFs of both conditions are held as the study gives them. Every
// scenario's values go through MakeModel, so a scenario obeys the rules of
// every model.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "model/plan_error.h"

namespace deruvive::model {

enum class Quantity {
  kAucX,
  kAucY,
  kAX,
  kAY,
  kBX,
  kBY,
  kRNegative,
  kRPositive,
  kRatio,
  kPrevalence,
};

inline constexpr std::array<Quantity, 10> kQuantities{
    Quantity::kAucX,  Quantity::kAucY,      Quantity::kAX,        Quantity::kAY,
    Quantity::kBX,    Quantity::kBY,        Quantity::kRNegative, Quantity::kRPositive,
    Quantity::kRatio, Quantity::kPrevalence};

// "auc-y", as the option names it.
const char* Name(Quantity quantity);
// "aucY", as a JSON key names it.
const char* JsonKey(Quantity quantity);
std::optional<Quantity> QuantityNamed(std::string_view name);

// One replaced quantity: the decimal it was typed as (areas and the
// prevalence are computed from it in double, as --auc-y and --prevalence
// are) and the 32-bit value it reads as (as --y, --r and --ratio read theirs).
struct Setting {
  Quantity quantity = Quantity::kAucY;
  double decimal = 0.0;
  float single = 0.0f;
};

// The study a scenario starts from: its model, and the area of each curve
// (X, Y) as typed when the study gave it so, which a scenario that replaces
// only 'B' holds exactly.
struct ScenarioBase {
  Model model;
  std::array<std::optional<double>, 2> typedAreas{};
};

// The model of `base` with `settings` applied (at most one setting of each
// quantity; not auc and a of one curve, nor ratio and prevalence), or the
// kBadInput error of MakeModel with its field named `label`.
Result<Model> ScenarioModel(const ScenarioBase& base, const std::vector<Setting>& settings,
                            const std::string& label);

}  // namespace deruvive::model

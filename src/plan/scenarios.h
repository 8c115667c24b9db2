// The scenarios of --vary NAME=LIST: each named quantity of the model takes
// each value of its list, and the scenarios are their cross product, the
// first quantity varying slowest (as nested loops in the order given).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "model/plan_error.h"
#include "model/scenario.h"

namespace deruvive::plan {

// Past this many scenarios a request is refused: its tables would be read
// by no one, and its run would take minutes.
inline constexpr std::size_t kMostScenarios = 10'000;

// One varied quantity and its values, in the order given, each with the
// text it prints as.
struct VariedQuantity {
  model::Quantity quantity = model::Quantity::kAucY;
  std::vector<model::Setting> values;
  std::vector<std::string> texts;
};

struct Scenarios {
  std::vector<VariedQuantity> varied;
  std::size_t count() const;
  // The settings of scenario `index` (0 to count() - 1).
  std::vector<model::Setting> SettingsOf(std::size_t index) const;
  // The text of each varied value of scenario `index`, in the order given.
  std::vector<std::string> TextsOf(std::size_t index) const;
  // " --vary auc-y=0.85 --vary r-negative=0.4": the flags that run
  // scenario `index` alone, as a command a message suggests ends with them.
  std::string FlagsOf(std::size_t index) const;
  // "auc-y=0.85, r-negative=0.4".
  std::string LabelOf(std::size_t index) const;
};

// The scenarios of the --vary options `specs` ("auc-y=0.75,0.8",
// "r-negative=0.2:0.6:0.1"), or the kBadInput error of --vary: an unknown
// name, a value that is no number or out of its range, a quantity varied
// twice or with another that sets the same value, more than kMostScenarios.
// A value repeated in a list is used once, with a note in `notes`.
model::Result<Scenarios> ParseScenarios(const std::vector<std::string>& specs,
                                        std::vector<std::string>& notes);

// "lo:hi:step" as decimals: lo, lo + step, ... up to hi, each formed exactly
// in decimal (0.1:0.3:0.1 gives 0.1, 0.2 and 0.3), or an error text in `error`.
std::vector<std::string> DecimalRange(const std::string& item, std::string& error);

}  // namespace deruvive::plan

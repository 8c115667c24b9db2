// The warning that a printed size is too small for the large-sample power
// formulas, or that a pilot is too thin for them, with the `deruvive-plan
// simulate` command that checks the prediction (planning/asymptotic_check.h
// gives the rule).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plan/command_options.h"
#include "planning/asymptotic_check.h"

namespace deruvive::plan {

// The warning for the sizes of `negativeCases` at which the prediction of
// `model` may be optimistic, with the positive cases as `method` counts
// them, or nothing when there is none. `grid` holds the options as typed,
// echoed in the simulate command.
std::optional<std::string> SmallStudyWarning(const Options& grid, const model::Model& model,
                                             Method method, const std::vector<int>& negativeCases);

// What a thin pilot's warning says: the verdict at the pilot's own numbers of
// cases, the pilot's cases of the kind and category that the verdict names
// as most likely missed, its fitted correlations, and the study's words for
// the simulate command (the saved file, or its values as flags).
struct PilotCheck {
  planning::LargeSampleVerdict verdict;
  int negativeCases = 0, positiveCases = 0;
  int observedInMissed = 0;
  double rNegative = 0, rPositive = 0;
  std::vector<std::string> study;      // e.g. {"STUDY.DAT"} or {"--x", "1.2,0.8", ...}
  std::vector<std::string> testWords;  // e.g. {"--tpf-fpf", "0.1"}, or none
};

std::optional<std::string> ThinPilotWarning(const PilotCheck& pilot);

// `word` as a POSIX shell reads it back: bare when it holds only safe
// characters, else in single quotes, or in $'...' with \xHH escapes when it
// holds control characters.
std::string ShellWord(const std::string& word);

}  // namespace deruvive::plan

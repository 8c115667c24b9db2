// The study a planning command evaluates: a saved input data file (or the
// lines of the one that a pilot's fit would save) and/or one flag per item,
// flags overriding the file, every value read and checked as the dialog
// reads and checks it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datafile/saved_lines.h"
#include "model/model.h"
#include "model/plan_error.h"

namespace deruvive::plan {

// The text of each flag as given on the command line (nothing when absent).
struct StudyFlags {
  std::string file;  // a saved input data file, or empty
  std::optional<std::string> curveX, curveY, correlations, ratio, fpfX, fpfY;
  // In place of `file`: the lines that `fit --save` writes for the fit of
  // --pilot, named in messages as `fittedSource` ("--pilot pilot.csv"), and
  // the words that give the same pilot again (for suggested commands).
  std::optional<datafile::Lines> fitted;
  std::string fittedSource;
  std::vector<std::string> pilotWords;
};

// The complete model, or the one kBadInput error that names the flag or the
// file line at fault and the rule it breaks.
model::Result<model::Model> ReadStudy(const StudyFlags& flags);

}  // namespace deruvive::plan

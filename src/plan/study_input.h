// The study a planning command evaluates: a saved input data file and/or one
// flag per item, flags overriding the file, every value read and checked as
// the dialog reads and checks it.
#pragma once

#include <optional>
#include <string>

#include "records/run_parameters.h"

namespace deruvive::plan {

// The text of each flag as given on the command line (nothing when absent).
struct StudyFlags {
  std::string file;  // a saved input data file, or empty
  std::optional<std::string> curveX, curveY, correlations, ratio, fpfX, fpfY;
};

struct StudyInput {
  RunParameters parameters;
  std::string error;  // empty when the study is complete and valid
  bool ok() const { return error.empty(); }
};

// The complete, checked parameter set, or the one message that names the flag
// or the file line at fault and the rule it breaks.
StudyInput ReadStudy(const StudyFlags& flags);

}  // namespace deruvive::plan

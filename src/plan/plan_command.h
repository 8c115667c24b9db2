// The planning command: parses its arguments, evaluates the study and writes
// the results. Exit status 0 for a result, 1 when the model cannot give one
// (or the results cannot be written), 2 for bad input.
#pragma once

#include <iosfwd>

namespace deruvive::plan {

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace deruvive::plan

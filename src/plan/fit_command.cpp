// deruvive-plan fit: the maximum-likelihood fit of the rating model to the
// ratings of a pilot study.
#include <ostream>

#include "plan/command_options.h"

namespace deruvive::plan {

Subcommand AddFitCommand(CLI::App& command) {
  Subcommand fit;
  fit.app = command.add_subcommand("fit", "fit the model to the ratings of a pilot study");
  fit.run = [](std::ostream&, std::ostream& err) {
    err << "deruvive-plan: fit is not available in this build\n";
    return kNoResult;
  };
  return fit;
}

}  // namespace deruvive::plan

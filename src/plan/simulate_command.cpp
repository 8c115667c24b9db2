// deruvive-plan simulate: the predicted power checked by simulated studies.
#include <ostream>

#include "plan/command_options.h"

namespace deruvive::plan {

Subcommand AddSimulateCommand(CLI::App& command) {
  Subcommand simulate;
  simulate.app = command.add_subcommand(
      "simulate", "check the predicted power by simulated studies, fitted and tested");
  simulate.run = [](std::ostream&, std::ostream& err) {
    err << "deruvive-plan: simulate is not available in this build\n";
    return kNoResult;
  };
  return simulate;
}

}  // namespace deruvive::plan

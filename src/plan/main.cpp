// deruvive-plan: power and study size for comparing two correlated ROC curves.
#include <csignal>
#include <iostream>
#include <string>

#include "plan/plan_command.h"
#ifdef DERUVIVE_PLOTTING_PROGRAM
#include "plan/plotting_program.h"
#endif

int main(int argc, char** argv) {
#ifdef DERUVIVE_PLOTTING_PROGRAM
  // Linked statically, this program cannot load the plotting module: a plot
  // is drawn by its twin linked to the shared libraries, run in its place
  // before anything is read or written.
  if (deruvive::plan::AsksForPlot(argc, argv)) {
    const std::string why = deruvive::plan::RunPlottingProgram(argc, argv);  // if it returns
    std::cerr << "deruvive-plan: " << why << "\n";
    return 1;
  }
#endif
  std::ios::sync_with_stdio(false);
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the
  // program reports with the file's name, instead of ending the process at once
  // in the middle of a file.
  std::signal(SIGXFSZ, SIG_IGN);
  return deruvive::plan::RunPlanCommand(argc, argv, std::cout, std::cerr);
}

// The statically linked deruvive-plan hands a command line that asks for a
// plot to deruvive-plan-plot, its twin linked to the shared libraries, which
// can load the plotting module (plotting_program.cpp).
#pragma once

#include <string>

namespace deruvive::plan {

// Whether a word of the command line begins with --plot (--plot FILE or
// --plot=FILE): the one flag whose command loads the plotting module.
bool AsksForPlot(int argc, char** argv);

// Runs the plotting program in place of this process with the same words;
// returns only when it cannot, with the message that says why (the plot
// file named, as a missing module is named).
std::string RunPlottingProgram(int argc, char** argv);

}  // namespace deruvive::plan

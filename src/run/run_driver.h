// The program's main sequence: the date and time once, then runs (dialog,
// entry, evaluation of the run's parameter set, report) until the user quits.
#pragma once

namespace deruvive {

// Runs the program on TheConsole(); returns the exit status: 0 after Q,
// non-zero when the input ended or a file could not be used.
int RunProgram();

}  // namespace deruvive

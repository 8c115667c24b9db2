// The program's main sequence: the date and time once, then runs (dialog,
// entry, evaluation of the run's parameter set, report) until the user quits.
#pragma once

namespace deruvive {

// How the program's runs ended: the user quit (Q), or the input ended or a
// file could not be used (said on the console, as the program's last line).
enum class ProgramEnd { kQuit, kStopped };

// Runs the program on TheConsole() until it ends.
ProgramEnd RunProgram();

// The program's exit status, chosen here and nowhere else: 0 after Q with
// every line of the report written, 1 otherwise. A report that did not reach
// its reader never ends with status 0.
int ExitStatus(ProgramEnd end, bool outputWritten);

}  // namespace deruvive

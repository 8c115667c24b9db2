// The program's main sequence: the date and time and the critical values
// once, then runs (dialog, entry, evaluation of the run's cutoff set, report)
// until the user quits.
#pragma once

#include <cstdint>

namespace deruvive {

// Runs the program on TheConsole(); returns the exit status: 0 after Q,
// non-zero when the input ended or a file could not be used.
int RunProgram();

// The stages after the entry, for one run: case numbers, reset, evaluation,
// averaging and report (no report after a failed inversion).
void EvaluateRun();

// Step by step, for tests: the case numbers of the table rows and the
// reference numbers of cases for the run's ratio.
void ComputeCaseNumbers();

// The run's one cutoff set, from the FPFs to the power sums of the three
// tests; false (with the inversion message written) when the information
// matrix has no inverse. The case numbers and the reset of the sums come first.
bool EvaluateCutoffSet();

// The last inversion status: 0, -1 (no inverse) or k > 0 (loss of significance).
int32_t LastInversionStatus();

}  // namespace deruvive

// deruvive: predicted statistical power for comparing two correlated ROC curves.
#include <iostream>

#include "run/run_driver.h"
#include "run/the_console.h"

int main() {
  std::ios::sync_with_stdio(false);
  const deruvive::ProgramEnd end = deruvive::RunProgram();
  // A report that could not be written is an error, whatever ended the program.
  return deruvive::ExitStatus(
      end, deruvive::FinishOutput(deruvive::TheConsole(), std::cerr, "deruvive"));
}

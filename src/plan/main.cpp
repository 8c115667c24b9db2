// deruvive-plan: power and study size for comparing two correlated ROC curves.
#include <csignal>
#include <iostream>

#include "plan/plan_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  // Past a file size limit (ulimit -f) a write then fails with EFBIG, which the
  // program reports with the file's name, instead of ending the process at once
  // in the middle of a file.
  std::signal(SIGXFSZ, SIG_IGN);
  return deruvive::plan::RunPlanCommand(argc, argv, std::cout, std::cerr);
}

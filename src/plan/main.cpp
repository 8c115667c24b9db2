// deruvive-plan: power and study size for comparing two correlated ROC curves.
#include <iostream>

#include "plan/plan_command.h"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  return deruvive::plan::RunPlanCommand(argc, argv, std::cout, std::cerr);
}

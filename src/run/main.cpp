// deruvive: predicted statistical power for comparing two correlated ROC curves.
#include <iostream>

#include "run/run_driver.h"

int main() {
  std::ios::sync_with_stdio(false);
  return deruvive::RunProgram();
}

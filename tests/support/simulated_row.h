// A row of the simulate command's table with studies left untested, for the
// tests of the table's cells and of its text: one bivariate row at 50 cases,
// 40 studies, 4 not fitted, 5 not tested, 9 rejections.
#pragma once

#include "results/simulated_rows.h"

namespace deruvive::support {

inline results::SimulatedRow PartialRow() {
  results::SimulatedRow row;
  row.alpha = 0.05;
  row.negativeCases = 50;
  row.positiveCases = 50;
  row.approxPositiveCases = 49;
  row.approxPower = 0.25;
  row.exactPower = 0.3126;
  row.studies = 40;
  row.notFitted = 4;
  row.tested = 35;
  row.rejections = 9;
  return row;
}

}  // namespace deruvive::support

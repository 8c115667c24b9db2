// The result tables of the power and size commands: one row per test x
// method x alpha x size (power) or x target (size), in the order of the
// planning rows, and the columns every format writes.
#pragma once

#include "planning/planning.h"
#include "results/result_table.h"

namespace deruvive::results {

// test, fpf, alternative, method, alpha, negative_cases, positive_cases,
// outcome, power.
ResultTable PowerTable(const SharedRows<planning::PowerRow>& rows);
// test, fpf, alternative, method, alpha, target_power, outcome,
// negative_cases, positive_cases, power.
ResultTable SizeTable(const SharedRows<planning::SizeRow>& rows);

// Whether the row's positive cases could be counted (not more than an int holds).
bool PositiveCasesCounted(const planning::PowerRow& row);

// A power as its method computed it: a float for the report's arithmetic, a
// double for the exact method; no value when it cannot be computed (NaN).
Cell PowerCell(double power, Method method);
// The FPF of a TPF test, as the float the test computes with; no value for
// the other tests.
Cell FpfCell(const Test& test);

}  // namespace deruvive::results

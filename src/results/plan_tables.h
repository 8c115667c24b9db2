// The result tables of the power and size commands: one row per test x
// method x alpha x size (power) or x target (size), in the order of the
// planning rows, and the columns every format writes.
#pragma once

#include "planning/planning.h"
#include "results/result_table.h"

namespace deruvive::results {

// test, fpf, alternative, method, alpha, negative_cases, positive_cases,
// outcome, power.
// outcome, power, total_cases; with a margin alternative, its margin after
// the alternative (CSV only: the JSON inputs give it).
ResultTable PowerTable(const SharedRows<planning::PowerRow>& rows,
                       const std::optional<double>& margin = std::nullopt);

// A size found, checked by simulation (size --check): the simulated power of
// `studies` studies and its 95 % Clopper-Pearson interval.
struct SimulatedCheck {
  bool checked = false;
  double power = 0.0, lower = 0.0, upper = 0.0;
  int studies = 0;
};

// test, fpf, alternative, method, alpha, target_power, outcome,
// negative_cases, positive_cases, power, total_cases; a margin as in
// PowerTable; with `checks` (one per row) simulated_power,
// simulated_ci_lower and simulated_ci_upper (JSON: `simulated`, null where
// the row was not checked).
ResultTable SizeTable(const SharedRows<planning::SizeRow>& rows,
                      const std::optional<double>& margin = std::nullopt,
                      const std::vector<SimulatedCheck>& checks = {});

// Whether the row's positive cases could be counted (not more than an int holds).
bool PositiveCasesCounted(const planning::PowerRow& row);

// A power as its method computed it: a float for the report's arithmetic, a
// double for the exact method; no value when it cannot be computed (NaN).
Cell PowerCell(double power, Method method);
// The FPF of a TPF test, as the float the test computes with; no value for
// the other tests.
Cell FpfCell(const Test& test);

}  // namespace deruvive::results

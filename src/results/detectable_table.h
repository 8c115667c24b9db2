// The result table of the detectable command: one row per test x method x
// alpha x target x size, in the order of the planning rows.
#pragma once

#include <optional>

#include "planning/detectable.h"
#include "results/result_table.h"

namespace deruvive::results {

// test, fpf, alternative, (margin,) method, alpha, target_power,
// negative_cases, positive_cases, solve_for (CSV only), outcome,
// detectable_a_y, (a_difference,) detectable_auc_y and auc_difference, or
// detectable_tpf_y and tpf_difference, power, total_cases. `aX` is the A of
// X as typed; the margin is that of a margin alternative.
ResultTable DetectableTable(const SharedRows<planning::DetectableRow>& rows,
                            planning::SolveFor solveFor, double aX,
                            const std::optional<double>& margin = std::nullopt);

}  // namespace deruvive::results

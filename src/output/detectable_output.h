// The smallest detectable difference as text (one table of every row), CSV
// (one row per test x method x alpha x target x size) and JSON (the inputs,
// the search, every row and every warning).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "output/plan_output.h"
#include "planning/detectable.h"
#include "results/result_table.h"

namespace deruvive::output {

// How the detectable value is searched, as the outputs state it.
extern const char* const kDetectableSearchNote;

// "none within (0.5, 1)" and the like: what a row without a value says.
std::string NoValueText(const planning::DetectableRow& row, const model::Model& model,
                        planning::SolveFor solveFor);

// The CSV and JSON rows are those of results::DetectableTable.
void WriteDetectableResults(std::ostream& out, Format format, const PlanContext& context,
                            planning::SolveFor solveFor,
                            const results::SharedRows<planning::DetectableRow>& rows);

}  // namespace deruvive::output

// The columns that say which scenario of --vary each row of a table belongs
// to: one per varied quantity, after the table's own columns, in the order
// the quantities were given, each named after its quantity ("vary_auc_y" in
// CSV, "scenario.aucY" in JSON) and holding the value as typed.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "model/scenario.h"
#include "results/result_table.h"

namespace deruvive::results {

struct ScenarioRows {
  std::vector<model::Quantity> quantities;
  // values[s][k]: the decimal of quantity k in scenario s.
  std::vector<std::vector<double>> values;
  // The rows of scenario s are firstRow[s] to firstRow[s + 1] - 1 (one more
  // entry than scenarios: the table's row count last).
  std::vector<std::size_t> firstRow;

  // The scenario of row `row`.
  std::size_t ScenarioOfRow(std::size_t row) const;
};

// "vary_auc_y".
std::string ScenarioCsvName(model::Quantity quantity);

// `table` with a column for each varied quantity of `scenarios` after its own.
ResultTable WithScenarioColumns(const ResultTable& table,
                                const std::shared_ptr<const ScenarioRows>& scenarios);

// The rows of `tables` (of the same columns) one after the other: for a
// command whose table depends on its study, one table per scenario.
ResultTable StackedTables(std::vector<ResultTable> tables);

}  // namespace deruvive::results

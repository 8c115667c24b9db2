/*
 * Adds the varied quantities to a table as extra columns, and joins several tables into one. Both
 * jobs map a row number to its block by a binary search over ascending start rows, whose last
 * entry is the total row count. The cells keep shared ownership of the data they look up.
 */
#include "results/scenario_columns.h"

#include <algorithm>
#include <string>

namespace deruvive::results {

// Finds the first start beyond the row and steps back one: with starts 0, 4, 8, row 4 stops at the
// 8 and gives scenario 1. The row must be below the last entry.
std::size_t ScenarioRows::ScenarioOfRow(std::size_t row) const {
  const auto after = std::upper_bound(firstRow.begin(), firstRow.end(), row);
  return static_cast<std::size_t>(after - firstRow.begin()) - 1;
}

std::string ScenarioCsvName(model::Quantity quantity) {
  std::string name = std::string("vary_") + model::Name(quantity);
  std::replace(name.begin(), name.end(), '-', '_');
  return name;
}

ResultTable WithScenarioColumns(const ResultTable& table,
                                const std::shared_ptr<const ScenarioRows>& scenarios) {
  std::vector<Column> columns = table.columns();
  for (std::size_t k = 0; k < scenarios->quantities.size(); ++k) {
    const model::Quantity q = scenarios->quantities[k];
    columns.push_back({ScenarioCsvName(q), std::string("scenario.") + model::JsonKey(q),
                       [scenarios, k](std::size_t row) {
                         return Cell::Double(scenarios->values[scenarios->ScenarioOfRow(row)][k]);
                       }});
  }
  return {table.rowCount(), std::move(columns)};
}

ResultTable StackedTables(std::vector<ResultTable> tables) {
  if (tables.empty()) return {};
  auto shared = std::make_shared<const std::vector<ResultTable>>(std::move(tables));
  // Tables of 3 and 2 rows give 0, 3, 5, so row 4 is row 1 of the second table.
  auto first = std::make_shared<std::vector<std::size_t>>(1, 0);
  for (const ResultTable& t : *shared) first->push_back(first->back() + t.rowCount());
  std::vector<Column> columns;
  for (std::size_t c = 0; c < shared->front().columns().size(); ++c) {
    // Names come from the first table and cells are fetched by position, so column order must
    // agree.
    const Column& column = shared->front().columns()[c];
    columns.push_back({column.csvName, column.jsonPath, [shared, first, c](std::size_t row) {
                         const auto after = std::upper_bound(first->begin(), first->end(), row);
                         const auto t = static_cast<std::size_t>(after - first->begin()) - 1;
                         return (*shared)[t].At(row - (*first)[t], c);
                       }});
  }
  return {first->back(), std::move(columns)};
}

}  // namespace deruvive::results

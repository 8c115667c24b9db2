#include "results/scenario_columns.h"

#include <algorithm>
#include <string>

namespace deruvive::results {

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

}  // namespace deruvive::results

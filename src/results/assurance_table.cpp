/*
 * Widens a finished result table with columns of assurance figures. Both entry points copy the
 * existing columns, append new ones and build a new table with the same row count, leaving the
 * input as it was. The new columns are functions of the row index that look up copied cells when
 * called, so entry i of the assurance must belong to row i of the table.
 */
#include "results/assurance_table.h"

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

namespace deruvive::results {
namespace {

using simulation::AssuranceCell;
using simulation::SizeDistributionCell;

// A NaN or an infinity becomes NA instead of a number.
Cell NumberCell(double value) {
  return std::isfinite(value) ? Cell::Double(value) : Cell::Na();
}

// Each function holds a share of the cells, which keeps them alive as long as a column exists.
void AddPowerColumns(std::vector<Column>& columns,
                     const std::shared_ptr<const std::vector<AssuranceCell>>& cells) {
  columns.push_back({"assurance", "assurance.power",
                     [cells](std::size_t i) { return NumberCell((*cells)[i].assurance); }});
  columns.push_back({"assurance_se", "assurance.standardError",
                     [cells](std::size_t i) { return NumberCell((*cells)[i].standardError); }});
  columns.push_back({"draws", "assurance.draws",
                     [cells](std::size_t i) { return Cell::Integer((*cells)[i].draws); }});
}

}  // namespace

ResultTable WithPowerAssurance(const ResultTable& table,
                               const simulation::PowerAssurance& assurance) {
  std::vector<Column> columns = table.columns();
  AddPowerColumns(columns, std::make_shared<const std::vector<AssuranceCell>>(assurance.rows));
  return {table.rowCount(), std::move(columns)};
}

ResultTable WithSizeAssurance(const ResultTable& table,
                              const simulation::SizeAssurance& assurance) {
  std::vector<Column> columns = table.columns();
  AddPowerColumns(columns, std::make_shared<const std::vector<AssuranceCell>>(assurance.power));
  const auto sizes = std::make_shared<const std::vector<SizeDistributionCell>>(assurance.sizes);
  // The builder borrows sizes because it runs only within this call; the column function it
  // returns takes its own share, since it outlives the call.
  const auto sizeColumn = [&sizes](const char* csv, const char* json,
                                   int SizeDistributionCell::*member) {
    return Column{csv, json, [sizes, member](std::size_t i) {
                    const SizeDistributionCell& c = (*sizes)[i];
                    // With found = 0 there is no size to summarise, so the cell is NA, while
                    // size_found still shows 0.
                    return c.found > 0 ? Cell::Integer(c.*member) : Cell::Na();
                  }};
  };
  columns.push_back(
      sizeColumn("size_median", "assurance.sizeMedian", &SizeDistributionCell::median));
  columns.push_back(sizeColumn("size_p80", "assurance.sizeP80", &SizeDistributionCell::p80));
  columns.push_back(sizeColumn("size_p90", "assurance.sizeP90", &SizeDistributionCell::p90));
  columns.push_back({"size_found", "assurance.sizeFound",
                     [sizes](std::size_t i) { return Cell::Integer((*sizes)[i].found); }});
  columns.push_back({"size_not_found", "assurance.sizeNotFound",
                     [sizes](std::size_t i) { return Cell::Integer((*sizes)[i].notFound); }});
  return {table.rowCount(), std::move(columns)};
}

}  // namespace deruvive::results

#include "api/result_table.h"

#include <cstddef>
#include <string>

namespace deruvive::api {
namespace {

// A 32-bit result is written as its shortest float text, so it reads back as
// the shortest decimal of the float; a double as itself.
Cell PublicCell(const results::Cell& cell) {
  switch (cell.form) {
    case results::Cell::Form::kNa:
      break;
    case results::Cell::Form::kFloat:
      return TypedValue(static_cast<float>(cell.number));
    case results::Cell::Form::kDouble:
      return cell.number;
    case results::Cell::Form::kInteger:
      return cell.integer;
    case results::Cell::Form::kText:
      return cell.text;
    case results::Cell::Form::kBool:
      return cell.flag;
  }
  return std::monostate{};
}

}  // namespace

ResultTable Mirror(const results::ResultTable& table) {
  std::vector<std::size_t> written;  // the columns the CSV file writes
  ResultTable mirror;
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    if (table.columns()[c].csvName.empty()) continue;
    written.push_back(c);
    mirror.columns.push_back(table.columns()[c].csvName);
  }
  mirror.rows.reserve(table.rowCount());
  for (std::size_t r = 0; r < table.rowCount(); ++r) {
    std::vector<Cell> row;
    row.reserve(written.size());
    for (const std::size_t c : written) row.push_back(PublicCell(table.At(r, c)));
    mirror.rows.push_back(std::move(row));
  }
  return mirror;
}

}  // namespace deruvive::api

// The results of a planning command as one table: ordered columns, each
// with the name it has in the CSV file and the path of its member in a JSON
// row, and one typed cell for every row of the result. Each format's writer
// reads this table, so that a column added to a command's table builder
// appears in every format (and in anything else that reads the table) at once.
//
// A table holds the planning rows it is built from (shared, never copied)
// and forms each cell as it is asked for, so a grid of millions of rows
// takes no more memory as a table than as the rows themselves. It is a
// value: no I/O, no state beyond its rows, safe to read from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deruvive::results {

// One value of a result and how it is written.
struct Cell {
  enum class Form {
    kNa,       // no value: NA in the CSV file, null in JSON
    kFloat,    // a 32-bit result (the report's arithmetic): its shortest float text
    kDouble,   // a double: its shortest text
    kInteger,  // a count
    kText,     // a name or a phrase
    kBool,     // true or false
  };
  Form form = Form::kNa;
  double number = 0.0;       // kFloat (a float widened exactly) and kDouble
  std::int64_t integer = 0;  // kInteger
  std::string text;          // kText
  bool flag = false;         // kBool

  static Cell Na() { return {}; }
  static Cell Float(float value) {
    return {Form::kFloat, static_cast<double>(value), 0, {}, false};
  }
  static Cell Double(double value) { return {Form::kDouble, value, 0, {}, false}; }
  static Cell Integer(std::int64_t value) { return {Form::kInteger, 0.0, value, {}, false}; }
  static Cell Text(std::string value) { return {Form::kText, 0.0, 0, std::move(value), false}; }
  static Cell Bool(bool value) { return {Form::kBool, 0.0, 0, {}, value}; }
};

struct Column {
  // The CSV header's name ("negative_cases"), or "" for a column the CSV
  // file leaves out.
  std::string csvName;
  // The member of a JSON row that holds the cell, or "" for a column the
  // JSON rows leave out: a key ("negativeCases"), a key within an object
  // ("predicted.approx") or an element of an array ("simulatedCi95[0]"). An
  // array or an object none of whose cells of a row has a value is written
  // as null.
  std::string jsonPath;
  // The cell of row i.
  std::function<Cell(std::size_t)> cell;
};

class ResultTable {
 public:
  ResultTable() = default;
  ResultTable(std::size_t rowCount, std::vector<Column> columns)
      : rowCount_(rowCount), columns_(std::move(columns)) {}

  std::size_t rowCount() const { return rowCount_; }
  const std::vector<Column>& columns() const { return columns_; }
  Cell At(std::size_t row, std::size_t column) const { return columns_[column].cell(row); }

 private:
  std::size_t rowCount_ = 0;
  std::vector<Column> columns_;
};

// The rows a table is built from, held by the table and its writers alike.
template <class Row>
using SharedRows = std::shared_ptr<const std::vector<Row>>;

template <class Row>
SharedRows<Row> Share(std::vector<Row> rows) {
  return std::make_shared<const std::vector<Row>>(std::move(rows));
}

// One column of a table of `Row`s, its cell a function of one row.
template <class Row>
struct ColumnOf {
  std::string csvName;
  std::string jsonPath;
  Cell (*cell)(const Row&);
};

// The table of `rows` with `columns`, in their order.
template <class Row>
ResultTable TableOf(const SharedRows<Row>& rows, const std::vector<ColumnOf<Row>>& columns) {
  std::vector<Column> erased;
  erased.reserve(columns.size());
  for (const ColumnOf<Row>& c : columns) {
    erased.push_back(
        {c.csvName, c.jsonPath, [rows, cell = c.cell](std::size_t i) { return cell((*rows)[i]); }});
  }
  return {rows->size(), std::move(erased)};
}

// `table` with `column` placed right after the column whose CSV name is
// `after` (at the end when there is none).
inline ResultTable WithColumnAfter(const ResultTable& table, const std::string& after,
                                   Column column) {
  std::vector<Column> columns = table.columns();
  auto at = columns.begin();
  while (at != columns.end() && at->csvName != after) ++at;
  columns.insert(at == columns.end() ? at : at + 1, std::move(column));
  return {table.rowCount(), std::move(columns)};
}

// `table` with a margin column after the alternative, when there is a
// margin: its CSV name "margin", and `jsonPath` ("" to leave it out of the
// JSON rows, whose inputs give the margin).
inline ResultTable WithMargin(const ResultTable& table, const std::optional<double>& margin,
                              const std::string& jsonPath = "") {
  if (!margin) return table;
  const Cell cell = Cell::Double(*margin);
  return WithColumnAfter(table, "alternative",
                         {"margin", jsonPath, [cell](std::size_t) { return cell; }});
}

}  // namespace deruvive::results

// The one CSV and the one JSON writer of a result table: the JSON reads
// exactly as the whole document built by nlohmann-json and dumped at once
// would (the same members, order, indentation, numbers and escapes), and
// the CSV quotes a text only where RFC 4180 needs it.
#include "output/table_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "output/plan_text.h"

namespace deruvive::output {
namespace {

using results::Cell;
using results::Column;
using results::ResultTable;

// Rows whose cells take every form, in nested objects and arrays, with an
// array of no value in the second row.
ResultTable Table(std::size_t rows) {
  std::vector<Column> columns{
      {"name", "name",
       [](std::size_t i) {
         return i == 1 ? Cell::Text(std::string("bad \xff name, \"quoted\"")) : Cell::Text("row");
       }},
      {"count", "count", [](std::size_t i) { return Cell::Integer(static_cast<int>(i) - 1); }},
      {"approx", "predicted.approx",
       [](std::size_t i) {
         return i == 1 ? Cell::Na() : Cell::Float(0.1f * static_cast<float>(i + 1));
       }},
      {"exact", "predicted.exact",
       [](std::size_t i) { return Cell::Double(1.0 / (static_cast<double>(i) + 3.0)); }},
      {"whole", "predicted.whole", [](std::size_t) { return Cell::Double(100000.0); }},
      {"low", "ci[0]", [](std::size_t i) { return i == 1 ? Cell::Na() : Cell::Double(1e-7); }},
      {"high", "ci[1]", [](std::size_t i) { return i == 1 ? Cell::Na() : Cell::Double(2.5); }},
      {"", "jsonOnly", [](std::size_t i) { return Cell::Bool(i == 0); }},
      {"csv_only", "", [](std::size_t) { return Cell::Bool(true); }},
      {"a", "a", [](std::size_t) { return Cell::Na(); }},
  };
  return {rows, std::move(columns)};
}

// The row as nlohmann-json builds it, each path a JSON pointer, an array
// without a value made null.
nlohmann::json RowJson(const ResultTable& table, std::size_t row) {
  nlohmann::json json = nlohmann::json::object();
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    std::string path = table.columns()[c].jsonPath;
    if (path.empty()) continue;
    std::string pointer = "/";
    for (const char ch : path) pointer += ch == '.' || ch == '[' ? '/' : ch;
    std::erase(pointer, ']');
    const Cell cell = table.At(row, c);
    nlohmann::json value;
    switch (cell.form) {
      case Cell::Form::kNa:
        break;
      case Cell::Form::kFloat:
        value = std::stod(Shortest(cell.number, Method::kApprox));
        break;
      case Cell::Form::kDouble:
        value = cell.number;
        break;
      case Cell::Form::kInteger:
        value = cell.integer;
        break;
      case Cell::Form::kText:
        value = cell.text;
        break;
      case Cell::Form::kBool:
        value = cell.flag;
        break;
    }
    json[nlohmann::json::json_pointer(pointer)] = value;
  }
  if (json["ci"][0].is_null() && json["ci"][1].is_null()) json["ci"] = nullptr;
  return json;
}

TEST(WriteJsonTable, ReadsAsTheWholeDocumentDumpedAtOnce) {
  // Envelopes whose strings look like the results member, hold a newline
  // or bytes that are not UTF-8, and keys on both sides of "results".
  const std::array<nlohmann::json, 3> kEnvelopes{
      nlohmann::json{{"command", "power"}, {"warnings", nlohmann::json::array()}},
      nlohmann::json{{"source", "a\n  \"results\": []\nb"}, {"zeta", {{"results", 1}}}},
      nlohmann::json{{"source", std::string("bad \xff\xfe name")}, {"version", "1"}}};
  for (const nlohmann::json& envelope : kEnvelopes) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
      SCOPED_TRACE(envelope.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
                   " with " + std::to_string(count) + " rows");
      const ResultTable table = Table(count);
      nlohmann::json whole = envelope;
      whole["results"] = nlohmann::json::array();
      for (std::size_t i = 0; i < count; ++i) whole["results"].push_back(RowJson(table, i));
      std::ostringstream streamed;
      WriteJsonTable(streamed, envelope, table);
      EXPECT_EQ(streamed.str(), JsonText(whole));
    }
  }
}

TEST(WriteJsonTable, RowsOfATableWithoutJsonColumnsAreEmptyObjects) {
  const ResultTable table(2, {{"csv_only", "", [](std::size_t) { return Cell::Integer(1); }}});
  nlohmann::json whole{{"results", {nlohmann::json::object(), nlohmann::json::object()}}};
  std::ostringstream streamed;
  WriteJsonTable(streamed, nlohmann::json::object(), table);
  EXPECT_EQ(streamed.str(), JsonText(whole));
}

TEST(WriteCsvTable, QuotesOnlyTheTextsThatNeedIt) {
  std::ostringstream out;
  WriteCsvTable(out, Table(2));
  EXPECT_EQ(out.str(),
            "name,count,approx,exact,whole,low,high,csv_only,a\r\n"
            "row,-1,0.1,0.3333333333333333,1e+05,1e-07,2.5,true,NA\r\n"
            "\"bad \xff name, \"\"quoted\"\"\",0,NA,0.25,1e+05,NA,NA,true,NA\r\n");
}

}  // namespace
}  // namespace deruvive::output

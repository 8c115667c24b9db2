// The one CSV and the one JSON writer of a result table: the JSON reads
// exactly as the whole document built by nlohmann-json and dumped at once
// would (the same members, order, indentation, numbers and escapes), and
// the CSV quotes a text only where RFC 4180 needs it.
#include "output/table_writers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "output/plan_text.h"
#include "vocabulary/shortest_decimal.h"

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

// A column may hold both forms of a number (the power of each method) and
// repeat values: a float and the double it widens to have the same bits but
// not the same text, 0.3 and 0.30000001192092896.
TEST(WriteCsvTable, ANumberRepeatedInAnotherFormHasItsOwnText) {
  const double widened = static_cast<double>(0.3f);
  const ResultTable table(5, {{"power", "power", [widened](std::size_t i) {
                                 return i % 2 == 0 ? Cell::Float(0.3f) : Cell::Double(widened);
                               }}});
  std::ostringstream csv;
  WriteCsvTable(csv, table);
  EXPECT_EQ(csv.str(),
            "power\r\n0.3\r\n0.30000001192092896\r\n0.3\r\n0.30000001192092896\r\n0.3\r\n");
  std::ostringstream json;
  WriteJsonTable(json, nlohmann::json::object(), table);
  EXPECT_EQ(json.str(), JsonText({{"results",
                                   {{{"power", 0.3}},
                                    {{"power", widened}},
                                    {{"power", 0.3}},
                                    {{"power", widened}},
                                    {{"power", 0.3}}}}}));
}

double DoubleOfBits(std::uint64_t bits) {
  double value = 0.0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

float FloatOfBits(std::uint32_t bits) {
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// Numbers drawn from every bit pattern (NaN, the infinities, subnormals and
// negative zero among them), each value on two rows running so that a text
// kept from the row before is used: the CSV cells are ShortestText's, the
// JSON rows are nlohmann-json's own dump of the same numbers.
TEST(WriteTables, DrawnNumbersAreWrittenAsTheirOwnTexts) {
  std::mt19937_64 engine(20261225);
  std::vector<double> doubles{0.0, -0.0, 1.0, 0.1, 1e-7, 1.0 - 0x1p-53, 4.9e-324, 1e23};
  std::vector<float> floats{0.0f, -0.0f, 1.0f, 0.1f, 1e-7f, 1.0f - 0x1p-24f, 1e-45f, 16777216.0f};
  while (doubles.size() < 20000) {
    const std::uint64_t bits = engine();
    doubles.push_back(DoubleOfBits(bits));
    floats.push_back(FloatOfBits(static_cast<std::uint32_t>(bits >> 32)));
  }
  const std::size_t rows = 2 * doubles.size();
  const ResultTable table(
      rows, {{"d", "d", [&doubles](std::size_t i) { return Cell::Double(doubles[i / 2]); }},
             {"f", "f", [&floats](std::size_t i) { return Cell::Float(floats[i / 2]); }}});
  std::string csv = "d,f\r\n";
  nlohmann::json whole{{"results", nlohmann::json::array()}};
  for (std::size_t i = 0; i < rows; ++i) {
    const double d = doubles[i / 2];
    const float f = floats[i / 2];
    csv += ShortestText(d) + "," + ShortestText(f) + "\r\n";
    whole["results"].push_back({{"d", d}, {"f", std::strtod(ShortestText(f).c_str(), nullptr)}});
  }
  std::ostringstream writtenCsv;
  WriteCsvTable(writtenCsv, table);
  EXPECT_TRUE(writtenCsv.str() == csv);
  std::ostringstream writtenJson;
  WriteJsonTable(writtenJson, nlohmann::json::object(), table);
  EXPECT_TRUE(writtenJson.str() == JsonText(whole));
}

}  // namespace
}  // namespace deruvive::output

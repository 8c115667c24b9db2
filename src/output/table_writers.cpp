#include "output/table_writers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "output/plan_text.h"
#include "vocabulary/shortest_decimal.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::output {

using results::Cell;
using results::ResultTable;

namespace {

constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);

// --- CSV ----------------------------------------------------------------------

void AppendNumber(std::string& line, std::int64_t value) {
  char text[32];
  line.append(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// How a cell's number is written: its text at a char*, at most
// kShortestTextCapacity characters; returns the end.
using NumberForm = char* (*)(char*, double);

// The text of the numbers of one column, the last one formed kept: a
// column whose value repeats on every row (alpha, a margin, an FPF) forms
// its text once. The same bits written the same way give the same text, so
// this changes no byte; a column may hold floats and doubles (the power of
// each method), so the way is part of what is compared.
class NumberTexts {
 public:
  void Append(std::string& line, double value, NumberForm form) {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    if (form != form_ || bits != bits_) {
      size_ = static_cast<std::size_t>(form(text_, value) - text_);
      form_ = form;
      bits_ = bits;
    }
    line.append(text_, size_);
  }

 private:
  NumberForm form_ = nullptr;
  std::uint64_t bits_ = 0;
  std::size_t size_ = 0;
  char text_[kShortestTextCapacity] = {};
};

// Shortest round-trip text, as std::to_chars writes it; through {fmt} so that a
// standard library without a floating-point std::to_chars writes the same.
char* CsvFloatText(char* out, double value) {
  return WriteShortestText(out, static_cast<float>(value));
}

char* CsvDoubleText(char* out, double value) {
  return WriteShortestText(out, value);
}

// A double as nlohmann-json dumps it: its Grisu2 digits for a finite value,
// null for NaN and the infinities.
char* JsonDoubleText(char* out, double value) {
  static_assert(kShortestTextCapacity >= 25, "nlohmann-json writes up to 24 characters");
  if (!std::isfinite(value)) {
    constexpr std::string_view kNull = "null";
    return std::copy(kNull.begin(), kNull.end(), out);
  }
  return nlohmann::detail::to_chars(out, out + kShortestTextCapacity, value);
}

// A float result as the double its shortest text reads as.
char* JsonFloatText(char* out, double value) {
  return JsonDoubleText(out, TypedValue(static_cast<float>(value)));
}

// A text as one CSV field (RFC 4180 2.6 and 2.7).
void AppendCsvText(std::string& line, const std::string& text) {
  const bool plain = std::none_of(text.begin(), text.end(), [](char c) {
    return c == ',' || c == '"' || c == '\r' || c == '\n';
  });
  if (plain) {
    line += text;
    return;
  }
  line += '"';
  for (const char c : text) {
    if (c == '"') line += '"';
    line += c;
  }
  line += '"';
}

void AppendCsvCell(std::string& line, const Cell& cell, NumberTexts& numbers) {
  switch (cell.form) {
    case Cell::Form::kNa:
      line += "NA";
      return;
    case Cell::Form::kFloat:
      return numbers.Append(line, cell.number, CsvFloatText);
    case Cell::Form::kDouble:
      return numbers.Append(line, cell.number, CsvDoubleText);
    case Cell::Form::kInteger:
      return AppendNumber(line, cell.integer);
    case Cell::Form::kText:
      return AppendCsvText(line, cell.text);
    case Cell::Form::kBool:
      line += cell.flag ? "true" : "false";
      return;
  }
}

// --- JSON rows ----------------------------------------------------------------

// A member of a JSON row: a cell (a leaf), an object of members, or an array
// of elements.
struct JsonNode {
  std::string key;        // of an object's member: "alpha"
  std::string quotedKey;  // the key as JSON writes it, "\"alpha\""
  std::size_t index = 0;  // of an array's element
  std::size_t column = kNoColumn;
  bool array = false;
  std::vector<JsonNode> members;
};

// One step of a JSON path: a key, or an index in brackets.
struct PathStep {
  bool isIndex = false;
  std::string key;
  std::size_t index = 0;
};

// "predicted.approx" -> predicted, approx; "simulatedCi95[0]" -> simulatedCi95, [0].
std::vector<PathStep> PathSteps(std::string_view path) {
  std::vector<PathStep> steps;
  std::size_t at = 0;
  while (at < path.size()) {
    if (path[at] == '.') {
      ++at;
      continue;
    }
    if (path[at] == '[') {
      const std::size_t close = path.find(']', at);
      PathStep step{true, "", 0};
      std::from_chars(path.data() + at + 1, path.data() + close, step.index);
      steps.push_back(step);
      at = close + 1;
      continue;
    }
    const std::size_t end = std::min(path.find_first_of(".[", at), path.size());
    steps.push_back({false, std::string(path.substr(at, end - at)), 0});
    at = end;
  }
  return steps;
}

JsonNode& MemberOf(JsonNode& node, const PathStep& step) {
  for (JsonNode& m : node.members) {
    if (step.isIndex ? m.index == step.index : m.key == step.key) return m;
  }
  JsonNode member;
  member.index = step.index;
  member.key = step.key;
  if (!step.isIndex) {
    member.quotedKey =
        nlohmann::json(step.key).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  }
  node.array = step.isIndex;
  node.members.push_back(std::move(member));
  return node.members.back();
}

// An object's members in the order of their keys, as nlohmann-json keeps
// them; an array's elements in the order of their indices.
void Order(JsonNode& node) {
  std::sort(node.members.begin(), node.members.end(),
            [&node](const JsonNode& a, const JsonNode& b) {
              return node.array ? a.index < b.index : a.key < b.key;
            });
  for (JsonNode& m : node.members) Order(m);
}

JsonNode RowLayout(const ResultTable& table) {
  JsonNode root;
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    const std::string& path = table.columns()[c].jsonPath;
    if (path.empty()) continue;
    JsonNode* node = &root;
    for (const PathStep& step : PathSteps(path)) node = &MemberOf(*node, step);
    node->column = c;
  }
  Order(root);
  return root;
}

// The text JSON gives a string: as it stands when it is printable ASCII
// without quotes or backslashes, else escaped by nlohmann-json.
void AppendJsonText(std::string& text, const std::string& value) {
  const bool plain = std::all_of(value.begin(), value.end(), [](char c) {
    return c >= 0x20 && c < 0x7F && c != '"' && c != '\\';
  });
  if (plain) {
    text += '"';
    text += value;
    text += '"';
    return;
  }
  text += nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void AppendJsonCell(std::string& text, const Cell& cell, NumberTexts& numbers) {
  switch (cell.form) {
    case Cell::Form::kNa:
      text += "null";
      return;
    case Cell::Form::kFloat:
      return numbers.Append(text, cell.number, JsonFloatText);
    case Cell::Form::kDouble:
      return numbers.Append(text, cell.number, JsonDoubleText);
    case Cell::Form::kInteger:
      return AppendNumber(text, cell.integer);
    case Cell::Form::kText:
      return AppendJsonText(text, cell.text);
    case Cell::Form::kBool:
      text += cell.flag ? "true" : "false";
      return;
  }
}

// Whether no cell under `node` has a value (an array or object so is written
// as null).
bool NoValue(const JsonNode& node, const std::vector<Cell>& cells) {
  if (node.column != kNoColumn) return cells[node.column].form == Cell::Form::kNa;
  return std::all_of(node.members.begin(), node.members.end(),
                     [&cells](const JsonNode& m) { return NoValue(m, cells); });
}

// The value of `node`, whose line is indented by `indent`, as nlohmann-json
// dumps it with an indentation of two.
void AppendJsonValue(std::string& text, const JsonNode& node, const std::vector<Cell>& cells,
                     std::vector<NumberTexts>& numbers, std::size_t indent) {
  if (node.column != kNoColumn) {
    return AppendJsonCell(text, cells[node.column], numbers[node.column]);
  }
  if (node.members.empty()) {  // a table without JSON columns
    text += "{}";
    return;
  }
  if (NoValue(node, cells)) {  // an array or an object: null
    text += "null";
    return;
  }
  text += node.array ? "[\n" : "{\n";
  for (std::size_t i = 0; i < node.members.size(); ++i) {
    const JsonNode& member = node.members[i];
    text.append(indent + 2, ' ');
    if (!node.array) {
      text += member.quotedKey;
      text += ": ";
    }
    AppendJsonValue(text, member, cells, numbers, indent + 2);
    text += i + 1 < node.members.size() ? ",\n" : "\n";
  }
  text.append(indent, ' ');
  text += node.array ? ']' : '}';
}

// The text of many rows is handed to the stream at once, in pieces of about
// this size.
constexpr std::size_t kFlushSize = 1 << 16;

void FlushIfFull(std::ostream& out, std::string& text) {
  if (text.size() < kFlushSize) return;
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  text.clear();
}

}  // namespace

void WriteCsvTable(std::ostream& out, const ResultTable& table) {
  if (const auto* sink = dynamic_cast<const TableSink*>(&out)) {
    sink->Take(table);
    return;
  }
  const std::vector<results::Column>& columns = table.columns();
  std::vector<std::size_t> written;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    if (!columns[c].csvName.empty()) written.push_back(c);
  }
  std::string text;
  text.reserve(kFlushSize + 1024);
  for (const std::size_t c : written) {
    if (c != written.front()) text += ',';
    AppendCsvText(text, columns[c].csvName);
  }
  text += "\r\n";
  std::vector<NumberTexts> numbers(columns.size());
  for (std::size_t row = 0; row < table.rowCount(); ++row) {
    for (const std::size_t c : written) {
      if (c != written.front()) text += ',';
      AppendCsvCell(text, table.At(row, c), numbers[c]);
    }
    text += "\r\n";
    FlushIfFull(out, text);
  }
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteJsonTable(std::ostream& out, nlohmann::json envelope, const ResultTable& table) {
  envelope["results"] = nlohmann::json::array();
  const std::string text = JsonText(envelope);
  if (table.rowCount() == 0) {
    out << text;
    return;
  }
  // The envelope's members are in the order of their keys, so "results"
  // stands among them; a string holding the same characters is escaped, and
  // a newline within one is written as \n, so this is the member itself.
  const std::string member = "\n  \"results\": [";
  const std::size_t at = text.find(member + "]");
  out << text.substr(0, at + member.size());
  const JsonNode layout = RowLayout(table);
  std::vector<Cell> cells(table.columns().size());
  std::vector<NumberTexts> numbers(cells.size());
  std::string rows;
  rows.reserve(kFlushSize + 4096);
  for (std::size_t i = 0; i < table.rowCount(); ++i) {
    for (std::size_t c = 0; c < cells.size(); ++c) {
      if (!table.columns()[c].jsonPath.empty()) cells[c] = table.At(i, c);
    }
    rows += "\n    ";
    AppendJsonValue(rows, layout, cells, numbers, 4);
    if (i + 1 < table.rowCount()) rows += ',';
    FlushIfFull(out, rows);
  }
  out.write(rows.data(), static_cast<std::streamsize>(rows.size()));
  out << "\n  " << text.substr(at + member.size());
}

}  // namespace deruvive::output

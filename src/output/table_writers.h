// The one CSV writer and the one JSON writer of every result table, so that
// each column of a table reads alike in every command's files.
//
// CSV (RFC 4180): a header row of the columns' CSV names, then one row per
// result, each line ending in CR LF; NA where a cell has no value; a text
// that holds a comma, a double quote or a line end is quoted, its quotes
// doubled. JSON: the rows as the "results" array of an envelope, each row an
// object whose members are the columns' JSON paths, in the order of their
// keys, as nlohmann-json writes an object; numbers as nlohmann-json writes a
// double (a float result as the double its shortest text reads as), null
// where a cell has no value.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "results/result_table.h"

namespace deruvive::output {

void WriteCsvTable(std::ostream& out, const results::ResultTable& table);

// A stream that takes, in place of a CSV table's text, the table itself:
// WriteCsvTable hands each table written to it to `take`, while it reads
// its cells' planning rows. How a program that embeds a command (the
// library's RunPlan) has its results as values with nothing formed as text.
class TableSink : public std::ostream {
 public:
  explicit TableSink(std::function<void(const results::ResultTable&)> take)
      : std::ostream(&buffer_), take_(std::move(take)) {}
  void Take(const results::ResultTable& table) const { take_(table); }
  // Any text written besides a table.
  std::string Text() const { return buffer_.str(); }

 private:
  std::stringbuf buffer_;
  std::function<void(const results::ResultTable&)> take_;
};

// `envelope` with a "results" array of the table's rows, written as
// JsonText writes a document: indented by two, with a line end, each byte
// that does not belong to a valid UTF-8 sequence written as U+FFFD. Each
// row's text is formed from its cells only as it is written, so the rows
// never stand in memory together: a large request needs no more memory for
// its JSON than for its CSV.
void WriteJsonTable(std::ostream& out, nlohmann::json envelope, const results::ResultTable& table);

}  // namespace deruvive::output

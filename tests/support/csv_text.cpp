/*
 * Cuts text into lines, lines into fields, and joins each record with the header to make rows
 * keyed by column name.
 */
#include "support/csv_text.h"

#include <cstddef>
#include <sstream>

namespace deruvive::support {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A line feed at the end of the text adds no empty last line, but an empty line in between is
  // kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> CsvFields(const std::string& record) {
  std::vector<std::string> fields;
  std::istringstream in(record);
  for (std::string field; std::getline(in, field, ',');) fields.push_back(field);
  return fields;
}

std::vector<CsvRow> CsvRows(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  for (std::string line : Lines(text)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    records.push_back(CsvFields(line));
  }
  std::vector<CsvRow> rows;
  // Record 0 is the header; for empty text the loop never runs, so records[0] is not touched.
  for (std::size_t r = 1; r < records.size(); ++r) {
    CsvRow row;
    for (std::size_t f = 0; f < records[0].size() && f < records[r].size(); ++f) {
      row[records[0][f]] = records[r][f];
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace deruvive::support

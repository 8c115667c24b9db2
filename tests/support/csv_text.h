// What the programs print, cut up for the end-to-end tests to compare: the
// lines of a text, and the rows of a CSV text (RFC 4180 without quoted fields,
// which the programs never write) by the names of its header.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace deruvive::support {

// A CSV record by the names of its header's columns.
using CsvRow = std::map<std::string, std::string>;

// The lines of `text` as written, split at each line feed; a carriage return
// before it stays on its line.
std::vector<std::string> Lines(const std::string& text);

// The fields of one record, split at its commas.
std::vector<std::string> CsvFields(const std::string& record);

// The records after the header, each from the header's names to its fields
// (a field beyond the header's, or a name beyond the record's, is left
// out); a record's CR LF line end is not part of its last field.
std::vector<CsvRow> CsvRows(const std::string& text);

}  // namespace deruvive::support

#include "fit/ratings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <istream>
#include <optional>
#include <string_view>
#include <utility>

#include "exact/model.h"

namespace deruvive::fit {
namespace {

// Longest record kept while reading; a longer one is a bad line anyway, and
// memory stays bounded whatever the file holds.
constexpr std::size_t kLongestLine = 4096;
// No rating scale has more; a larger number is a typing error.
constexpr int kLargestRating = 1000000;

// The separators a spreadsheet writes, in the order that breaks a tie in
// the first line's count: a tab or ';' beside as many commas is the
// separator of a file whose numbers have decimal commas.
constexpr std::array<char, 3> kSeparators{',', ';', '\t'};

// Header names, compared in lower case without blanks, '_', '-' and '.',
// of the column of the truth and of columns that identify a case.
constexpr std::array<std::string_view, 14> kTruthNames{
    "truth",   "status",    "disease",      "diseased",     "label",
    "class",   "gold",      "goldstandard", "reference",    "referencestandard",
    "outcome", "diagnosis", "truthstatus",  "diseasestatus"};
constexpr std::array<std::string_view, 20> kIdNames{
    "id",      "case",      "caseid",  "casenumber", "caseno",    "patient", "patientid",
    "subject", "subjectid", "record",  "recordid",   "#",         "no",      "number",
    "index",   "row",       "studyid", "imageid",    "accession", "mrn"};

std::string Lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The name as the lists above hold names, without a note in brackets
// ("Truth (0/1)" is "truth").
std::string Normalised(std::string_view name) {
  if (const std::size_t note = name.find_first_of("(["); note != 0) name = name.substr(0, note);
  std::string key;
  for (const char c : Lower(name)) {
    if (c != ' ' && c != '_' && c != '-' && c != '.' && c != '\t') key.push_back(c);
  }
  return key;
}

template <std::size_t N>
bool Listed(const std::array<std::string_view, N>& names, std::string_view name) {
  const std::string key = Normalised(name);
  return std::find(names.begin(), names.end(), key) != names.end();
}

// Text of the file shown in a message: quoted, a line end inside a quoted
// field written as \n so that the message stays on one line.
std::string Quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\n') {
      quoted += "\\n";
    } else {
      quoted.push_back(c);
    }
  }
  return quoted + "'";
}

struct Field {
  std::string text;
  bool quoted = false;
};

// Empty, NA or N/A: a value the spreadsheet does not have.
bool Missing(const Field& field) {
  const std::string lower = Lower(field.text);
  return lower.empty() || lower == "na" || lower == "n/a";
}

// A number as a spreadsheet writes one: an optional sign, digits, and a
// decimal point (or a decimal comma when `decimalComma`) with digits after
// it. The whole part is stored in `whole` (saturated past kLargestRating),
// whether any digit after the point is not 0 in `fraction`. Where a comma
// may be the decimal mark, a point may group thousands and so may a comma
// in a file from elsewhere: "1.000" and "1,000" are then no number rather
// than 1 or 1000 guessed.
bool NumberForm(std::string_view text, bool decimalComma, long long& whole, bool& fraction) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  std::size_t digits = 0;
  whole = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    whole = std::min<long long>(whole * 10 + (text[digits] - '0'), kLargestRating + 1LL);
    ++digits;
  }
  if (digits == 0) return false;
  fraction = false;
  if (digits < text.size()) {
    const char point = text[digits];
    if (point != '.' && !(decimalComma && point == ',')) return false;
    if (decimalComma && text.size() - digits - 1 == 3) return false;
    for (std::size_t i = digits + 1; i < text.size(); ++i) {
      if (text[i] < '0' || text[i] > '9') return false;
      fraction = fraction || text[i] != '0';
    }
  }
  if (negative) whole = -whole;
  return true;
}

bool IsNumber(std::string_view text, bool decimalComma) {
  long long whole = 0;
  bool fraction = false;
  return NumberForm(text, decimalComma, whole, fraction);
}

// The truth of a field and the coding it is written in; false when it is
// none of the codings.
bool ReadTruth(std::string_view text, bool decimalComma, TruthCoding& coding, int& truth) {
  const std::string word = Lower(text);
  struct Word {
    const char* text;
    TruthCoding coding;
    int truth;
  };
  constexpr std::array<Word, 6> kWords{{{"no", TruthCoding::kNoYes, 0},
                                        {"yes", TruthCoding::kNoYes, 1},
                                        {"false", TruthCoding::kFalseTrue, 0},
                                        {"true", TruthCoding::kFalseTrue, 1},
                                        {"negative", TruthCoding::kNegativePositive, 0},
                                        {"positive", TruthCoding::kNegativePositive, 1}}};
  for (const Word& w : kWords) {
    if (word == w.text) {
      coding = w.coding;
      truth = w.truth;
      return true;
    }
  }
  long long whole = 0;
  bool fraction = false;
  if (!NumberForm(word, decimalComma, whole, fraction) || fraction || (whole != 0 && whole != 1)) {
    return false;
  }
  coding = TruthCoding::kZeroOne;
  truth = static_cast<int>(whole);
  return true;
}

// A rating: a whole number from 1 to kLargestRating, written 3 or 3.0.
bool ReadRating(std::string_view text, bool decimalComma, int& rating) {
  long long whole = 0;
  bool fraction = false;
  if (!NumberForm(text, decimalComma, whole, fraction) || fraction) return false;
  if (whole < 1 || whole > kLargestRating) return false;
  rating = static_cast<int>(whole);
  return true;
}

// --- merge groups as the options write them ------------------------------------

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

std::vector<std::string_view> CommaFields(std::string_view text) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    fields.push_back(
        Trimmed(text.substr(at, comma == std::string_view::npos ? comma : comma - at)));
    if (comma == std::string_view::npos) return fields;
    at = comma + 1;
  }
}

// A whole number written with digits only (a leading + or - allowed).
bool WholeNumber(std::string_view text, int& value) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// --- records ---------------------------------------------------------------------

// The fields of a record: separated by `separator`, each within blanks,
// a quoted field (RFC 4180) holding anything, "" for one quote. An error
// text when a quoted field is not closed or text follows its closing quote.
std::string SplitFields(std::string_view record, char separator, std::vector<Field>& fields) {
  fields.clear();
  const std::string_view blanks = separator == '\t' ? " " : " \t";
  const auto skipBlanks = [&](std::size_t at) {
    const std::size_t next = record.find_first_not_of(blanks, at);
    return next == std::string_view::npos ? record.size() : next;
  };
  std::size_t at = 0;
  for (;;) {
    Field field;
    at = skipBlanks(at);
    if (at < record.size() && record[at] == '"') {
      field.quoted = true;
      for (++at;; ++at) {
        if (at >= record.size()) {
          return "field " + std::to_string(fields.size() + 1) + ": a quoted field is not closed";
        }
        if (record[at] != '"') {
          field.text.push_back(record[at]);
        } else if (at + 1 < record.size() && record[at + 1] == '"') {
          field.text.push_back('"');
          ++at;
        } else {
          break;
        }
      }
      at = skipBlanks(at + 1);
      if (at < record.size() && record[at] != separator) {
        return "field " + std::to_string(fields.size() + 1) +
               ": text after the closing quote of a quoted field";
      }
    } else {
      const std::size_t end = std::min(record.find(separator, at), record.size());
      std::string_view text = record.substr(at, end - at);
      text = text.substr(0, text.find_last_not_of(blanks) + 1);
      field.text = std::string(text);
      at = end;
    }
    fields.push_back(std::move(field));
    if (at >= record.size()) return "";
    ++at;  // past the separator
  }
}

// The separator of the first record: the one of kSeparators found most
// often outside quotes, ties to the later; ',' when there is none.
char DetectSeparator(std::string_view record) {
  std::array<int, kSeparators.size()> counts{};
  bool quoted = false;
  for (const char c : record) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t s = 0; s < kSeparators.size(); ++s) counts[s] += c == kSeparators[s] ? 1 : 0;
  }
  std::size_t best = 0;
  for (std::size_t s = 1; s < kSeparators.size(); ++s) {
    if (counts[s] > 0 && counts[s] >= counts[best]) best = s;
  }
  return kSeparators[best];
}

// The first record names columns when one of its fields is neither a
// number, a truth word nor a missing value.
bool IsHeader(const std::vector<Field>& fields, bool decimalComma) {
  for (const Field& f : fields) {
    TruthCoding coding{};
    int truth = 0;
    if (!Missing(f) && !IsNumber(f.text, decimalComma) &&
        !ReadTruth(f.text, decimalComma, coding, truth)) {
      return true;
    }
  }
  return false;
}

std::string Hex(unsigned char code) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  return std::string("0x") + kDigits[code / 16] + kDigits[code % 16];
}

enum class LineRead { kLine, kEnd, kFault };

// The next line appended to `line`, without its line end: LF, CR LF, or a CR
// alone (the line end of old Mac files, as spreadsheets still write them).
// Reading stops at the first byte that makes the line no line of text (a
// NUL or another control character than the tab) or when `line` passes
// kLongestLine; `fault` then says which, so that no file, /dev/zero
// included, is read for ever.
LineRead NextLine(std::istream& in, std::string& line, std::string& fault) {
  std::streambuf& buffer = *in.rdbuf();
  using Traits = std::streambuf::traits_type;
  bool any = false;
  for (;;) {
    const Traits::int_type next = buffer.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) return any ? LineRead::kLine : LineRead::kEnd;
    any = true;
    const char c = Traits::to_char_type(next);
    if (c == '\n') return LineRead::kLine;
    if (c == '\r') {
      if (Traits::eq_int_type(buffer.sgetc(), Traits::to_int_type('\n'))) buffer.sbumpc();
      return LineRead::kLine;
    }
    const auto code = static_cast<unsigned char>(c);
    if (code == 0) {
      fault =
          "a NUL byte (character code 0): the file is not plain text (a UTF-16 file holds one in "
          "every other byte); save it as CSV text";
      return LineRead::kFault;
    }
    if ((code < 0x20 && c != '\t') || code == 0x7F) {
      fault = "the control character " + Hex(code) + ", which no line of CSV text holds";
      return LineRead::kFault;
    }
    if (line.size() >= kLongestLine) {
      fault = "longer than " + std::to_string(kLongestLine) + " characters";
      return LineRead::kFault;
    }
    line.push_back(c);
  }
}

// The start of the first line: a UTF-8 byte-order mark, as spreadsheets write
// it, is dropped; a UTF-16 one is an error text.
std::string DropByteOrderMark(std::string& line) {
  if (line.rfind("\xEF\xBB\xBF", 0) == 0) line.erase(0, 3);
  if (line.rfind("\xFF\xFE", 0) == 0 || line.rfind("\xFE\xFF", 0) == 0) {
    return "the file is UTF-16 text (it begins with the byte-order mark " +
           Hex(static_cast<unsigned char>(line[0])) + " " +
           Hex(static_cast<unsigned char>(line[1])) + "); save it as UTF-8 or ASCII CSV";
  }
  return "";
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Reads records one after the other: a record is a line, or several when a
// quoted field holds line ends (an odd number of quotes leaves one open).
class RecordReader {
 public:
  explicit RecordReader(std::istream& in) : in_(in) {}

  // The next record and the number of its first line, or the error text
  // ("line 3: ...") of a line that cannot be read.
  LineRead Next(std::string& record, int& first, std::string& error) {
    record.clear();
    first = next_;
    std::string fault;
    int quotes = 0;
    for (bool continued = false;; continued = true) {
      const std::size_t start = record.size();
      const LineRead read = NextLine(in_, record, fault);
      if (read == LineRead::kEnd) {
        if (!continued) return LineRead::kEnd;
        error = "line " + std::to_string(first) +
                ": a quoted field that opens here is not closed by the end of the file";
        return LineRead::kFault;
      }
      if (read == LineRead::kFault) {
        error = "line " + std::to_string(next_) + ": " + fault;
        return LineRead::kFault;
      }
      if (next_ == 1) {
        std::string firstLine = record;
        if (std::string utf16 = DropByteOrderMark(firstLine); !utf16.empty()) {
          error = std::move(utf16);
          return LineRead::kFault;
        }
        record = firstLine;
      }
      ++next_;
      quotes += static_cast<int>(
          std::count(record.begin() + static_cast<long>(start), record.end(), '"'));
      if (quotes % 2 == 0) return LineRead::kLine;
      record.push_back('\n');
    }
  }

 private:
  std::istream& in_;
  int next_ = 1;
};

// The columns of the file, as its first record says.
struct Columns {
  FileLayout layout;
  std::size_t fields = 3;  // in every record
  std::string nameX = "X", nameY = "Y";
};

// "column 'ct' (X)" or "column 2 (X)".
std::string ColumnLabel(const FileLayout& layout, int column, const char* role) {
  const std::string& name = column == layout.truthColumn ? layout.truthName
                            : column == layout.xColumn   ? layout.xName
                                                         : layout.yName;
  return (layout.header ? "column " + Quoted(name) : "column " + std::to_string(column + 1)) +
         " (" + role + ")";
}

std::string NameList(const std::vector<Field>& header, const std::vector<int>& columns) {
  std::string list;
  for (const int c : columns) {
    list += (list.empty() ? "" : ", ") + Quoted(header[static_cast<std::size_t>(c)].text);
  }
  return list;
}

std::string AllNames(const std::vector<Field>& header) {
  std::vector<int> all(header.size());
  for (std::size_t c = 0; c < header.size(); ++c) all[c] = static_cast<int>(c);
  return NameList(header, all);
}

// The header's column of `name` (case-insensitive), or the --columns error.
model::Result<int> NamedColumn(const std::vector<Field>& header, const std::string& name) {
  std::vector<int> found;
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (Lower(header[c].text) == Lower(name)) found.push_back(static_cast<int>(c));
  }
  if (found.empty()) {
    return model::BadInput("--columns", "the header has no column " + Quoted(name) +
                                            " (its columns are " + AllNames(header) + ")");
  }
  if (found.size() > 1) {
    return model::BadInput("--columns", "the header has " + std::to_string(found.size()) +
                                            " columns named " + Quoted(name));
  }
  return found.front();
}

// The condition's name for the outputs: the header's, "X" or "Y" for a
// column named x or y or not named at all.
std::string ConditionName(const std::string& header, const char* fallback) {
  if (header.empty() || Lower(header) == Lower(fallback)) return fallback;
  std::string name = header;
  std::replace(name.begin(), name.end(), '\n', ' ');
  return name;
}

// The columns of X and Y of a header: those --columns names, else the two
// that are neither the truth nor identifiers.
std::optional<model::PlanError> ChooseConditionColumns(const std::vector<Field>& header,
                                                       const ColumnChoice& choice,
                                                       const std::string& where,
                                                       FileLayout& layout) {
  if (!choice.x.empty()) {
    const model::Result<int> x = NamedColumn(header, choice.x);
    if (!x.ok()) return x.error();
    const model::Result<int> y = NamedColumn(header, choice.y);
    if (!y.ok()) return y.error();
    if (x.value() == y.value()) {
      return model::BadInput("--columns",
                             "X and Y need two columns, not " + Quoted(choice.x) + " twice");
    }
    for (const int c : {x.value(), y.value()}) {
      if (c == layout.truthColumn) {
        return model::BadInput("--columns", Quoted(header[static_cast<std::size_t>(c)].text) +
                                                " is the column of the truth");
      }
    }
    layout.xColumn = x.value();
    layout.yColumn = y.value();
    return std::nullopt;
  }
  std::vector<int> remaining, identifiers;
  for (std::size_t c = 0; c < header.size(); ++c) {
    if (static_cast<int>(c) == layout.truthColumn) continue;
    (Listed(kIdNames, header[c].text) ? identifiers : remaining).push_back(static_cast<int>(c));
  }
  if (remaining.size() != 2) {
    const std::string besides =
        "besides the truth (" + Quoted(layout.truthName) + ")" +
        (identifiers.empty() ? ""
                             : " and the case identifiers (" + NameList(header, identifiers) + ")");
    if (remaining.size() < 2) {
      return model::BadInput("", where + ": the header names " + std::to_string(remaining.size()) +
                                     " column" + (remaining.size() == 1 ? "" : "s") + " " +
                                     besides +
                                     ", and a column of ratings is needed for each of X and Y");
    }
    return model::BadInput("", where + ": the header names " + std::to_string(remaining.size()) +
                                   " columns " + besides + ": " + NameList(header, remaining) +
                                   "; name the columns of X and Y with --columns X,Y");
  }
  layout.xColumn = remaining[0];
  layout.yColumn = remaining[1];
  return std::nullopt;
}

// The layout of a file from its first record (a header or the first case).
model::Result<Columns> ReadLayout(const std::string& record, int line, const ColumnChoice& choice) {
  const std::string where = "line " + std::to_string(line);
  Columns columns;
  FileLayout& layout = columns.layout;
  layout.separator = DetectSeparator(record);
  std::vector<Field> fields;
  if (std::string fault = SplitFields(record, layout.separator, fields); !fault.empty()) {
    return model::BadInput("", where + ", " + fault);
  }
  while (fields.size() > 3 && fields.back().text.empty() && !fields.back().quoted) {
    fields.pop_back();  // separators a spreadsheet wrote after the last column
  }
  columns.fields = fields.size();
  if (fields.size() < 3) {
    return model::BadInput(
        "", where + ": " + std::to_string(fields.size()) +
                (fields.size() == 1 ? " field" : " fields") +
                ", where a line holds at least three (the truth, rating X and rating Y) separated "
                "by ',', ';' or tabs");
  }
  layout.header = IsHeader(fields, layout.separator != ',');
  if (!layout.header) {
    if (!choice.x.empty()) {
      return model::BadInput("--columns",
                             "the file has no header line naming its columns (its first line "
                             "holds numbers only)");
    }
    if (fields.size() != 3) {
      return model::BadInput(
          "", where + ": " + std::to_string(fields.size()) + " field" +
                  (fields.size() == 1 ? "" : "s") +
                  " and no header naming the columns: without a header a line holds three fields "
                  "(truth, rating X, rating Y) separated by ',', ';' or tabs");
    }
    return columns;
  }
  std::vector<int> truths;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    if (Listed(kTruthNames, fields[c].text)) truths.push_back(static_cast<int>(c));
  }
  // A header of three columns none of which names the truth is a header of
  // the plain form, truth, X, Y, whatever it calls them.
  layout.byPosition = truths.empty() && fields.size() == 3 && choice.x.empty();
  if (layout.byPosition) truths.push_back(0);
  if (truths.size() != 1) {
    return model::BadInput(
        "", where + " is a header (its columns are " + AllNames(fields) + "), and " +
                (truths.empty() ? std::string("no column")
                                : std::to_string(truths.size()) + " columns (" +
                                      NameList(fields, truths) + ")") +
                " names the truth: exactly one column must be named truth, status, disease, "
                "label, class, gold or reference");
  }
  layout.truthColumn = truths.front();
  layout.truthName = fields[static_cast<std::size_t>(layout.truthColumn)].text;
  if (!layout.byPosition) {
    if (auto error = ChooseConditionColumns(fields, choice, where, layout)) return *error;
  }
  layout.xName = fields[static_cast<std::size_t>(layout.xColumn)].text;
  layout.yName = fields[static_cast<std::size_t>(layout.yColumn)].text;
  for (std::size_t c = 0; c < fields.size(); ++c) {
    const int column = static_cast<int>(c);
    if (column != layout.truthColumn && column != layout.xColumn && column != layout.yColumn) {
      layout.ignored.push_back(fields[c].text);
    }
  }
  columns.nameX = ConditionName(layout.xName, "X");
  columns.nameY = ConditionName(layout.yName, "Y");
  if (columns.nameX == columns.nameY) {
    columns.nameX = "X";
    columns.nameY = "Y";
  }
  return columns;
}

constexpr const char* kTruthExpected = "0 or 1, yes or no, true or false, or positive or negative";

const char* Expected(TruthCoding coding) {
  switch (coding) {
    case TruthCoding::kNoYes:
      return "no or yes";
    case TruthCoding::kFalseTrue:
      return "false or true";
    case TruthCoding::kNegativePositive:
      return "negative or positive";
    case TruthCoding::kZeroOne:
      break;
  }
  return "0 or 1";
}

// What a record holds: a case, a row to drop, or the reason it is neither.
enum class RecordKind { kCase, kDropped };

std::string ReadRecord(const std::string& record, const Columns& columns, bool& codingSeen,
                       FileLayout& layout, RatedCase& c, RecordKind& kind) {
  std::vector<Field> fields;
  if (std::string fault = SplitFields(record, layout.separator, fields); !fault.empty()) {
    return fault;
  }
  while (fields.size() > columns.fields && fields.back().text.empty() && !fields.back().quoted) {
    fields.pop_back();  // separators a spreadsheet wrote after the last column
  }
  if (fields.size() != columns.fields) {
    const char shown = layout.separator;
    return std::to_string(fields.size()) + " field" + (fields.size() == 1 ? "" : "s") +
           " separated by " +
           (shown == '\t' ? std::string("tabs") : Quoted(std::string(1, shown))) + ", where the " +
           (layout.header ? "header has " : "first line has ") + std::to_string(columns.fields);
  }
  const bool decimalComma = layout.separator != ',';
  const Field& truth = fields[static_cast<std::size_t>(layout.truthColumn)];
  TruthCoding coding{};
  if (!ReadTruth(truth.text, decimalComma, coding, c.truth)) {
    return ColumnLabel(layout, layout.truthColumn, "truth") + ": expected " +
           (codingSeen ? Expected(layout.coding) : kTruthExpected) + ", not " + Quoted(truth.text);
  }
  if (codingSeen && coding != layout.coding) {
    return ColumnLabel(layout, layout.truthColumn, "truth") + ": expected " +
           Expected(layout.coding) + ", as the lines above write the truth, not " +
           Quoted(truth.text);
  }
  codingSeen = true;
  layout.coding = coding;
  kind = RecordKind::kCase;
  for (const bool x : {true, false}) {
    const int column = x ? layout.xColumn : layout.yColumn;
    const Field& rating = fields[static_cast<std::size_t>(column)];
    if (Missing(rating)) {
      kind = RecordKind::kDropped;
      continue;
    }
    if (!ReadRating(rating.text, decimalComma, x ? c.ratingX : c.ratingY)) {
      return ColumnLabel(layout, column, x ? "X" : "Y") +
             ": expected a rating, a whole number from 1 to " + std::to_string(kLargestRating) +
             " (an empty field or NA drops the row), not " + Quoted(rating.text);
    }
  }
  return "";
}

// ---- tabulation --------------------------------------------------------------

int Largest(const std::vector<RatedCase>& cases, bool x) {
  int largest = 0;
  for (const RatedCase& c : cases) largest = std::max(largest, x ? c.ratingX : c.ratingY);
  return largest;
}

// The merge groups checked and turned into the map from rating to category.
std::string BuildScale(const std::vector<RatingGroup>& merges, bool reverse, const char* flag,
                       Scale& scale) {
  std::vector<int> group(static_cast<std::size_t>(scale.ratings + 1), 0);  // 0: not merged
  for (std::size_t g = 0; g < merges.size(); ++g) {
    const RatingGroup& m = merges[g];
    for (std::size_t i = 0; i < m.size(); ++i) {
      const int r = m[i];
      if (r < 1 || r > scale.ratings) {
        return std::string(flag) + ": there is no rating " + std::to_string(r) +
               " (the ratings run 1 to " + std::to_string(scale.ratings) + ")";
      }
      if (group[static_cast<std::size_t>(r)] != 0) {
        return std::string(flag) + ": rating " + std::to_string(r) + " is merged twice";
      }
      group[static_cast<std::size_t>(r)] = static_cast<int>(g) + 1;
    }
  }
  // Categories in increasing order of rating; a rating joins the category of
  // the rating below when both are in the same group.
  std::vector<int> category(static_cast<std::size_t>(scale.ratings + 1), 0);
  int next = -1;
  for (int r = 1; r <= scale.ratings; ++r) {
    const auto at = static_cast<std::size_t>(r);
    if (r == 1 || group[at] == 0 || group[at] != group[at - 1]) ++next;
    category[at] = next;
  }
  scale.categories = next + 1;
  if (reverse) {
    for (int r = 1; r <= scale.ratings; ++r) {
      category[static_cast<std::size_t>(r)] =
          scale.categories - 1 - category[static_cast<std::size_t>(r)];
    }
  }
  scale.categoryOfRating = category;
  return "";
}

std::pair<int, int> RatingsOf(const Scale& scale, int category) {
  return RatingsOfCategory(scale, category);
}

std::string RunText(int first, int last, const char* separator) {
  return std::to_string(first) + (first == last ? "" : separator + std::to_string(last));
}

// "rating 3 of X" or "ratings 3 to 4 of X", for messages.
std::string CategoryName(const Scale& scale, int category, const char* condition) {
  const auto [first, last] = RatingsOf(scale, category);
  return (first == last ? "rating " : "ratings ") + RunText(first, last, " to ") + " of " +
         condition;
}

struct ConditionSpec {
  const char* name;            // "X"
  const char* categoriesFlag;  // "--categories-x"
  const char* mergeFlag;       // "--merge-x"
};

constexpr ConditionSpec kX{"X", "--categories-x", "--merge-x"};
constexpr ConditionSpec kY{"Y", "--categories-y", "--merge-y"};

// The scale of one condition: its number of ratings, checked against the
// cases, and its merges.
std::optional<model::PlanError> MakeScale(const std::vector<RatedCase>& cases, bool x, int given,
                                          const std::vector<RatingGroup>& merges, bool reverse,
                                          const ConditionSpec& spec, Scale& scale) {
  const int largest = Largest(cases, x);
  scale.ratings = given > 0 ? given : largest;
  if (given > 0 && largest > given) {
    for (const RatedCase& c : cases) {
      if ((x ? c.ratingX : c.ratingY) > given) {
        return model::BadInput(
            "", "line " + std::to_string(c.line) + ": the rating of " + spec.name + ", " +
                    std::to_string(x ? c.ratingX : c.ratingY) + ", is beyond the " +
                    std::to_string(given) + " categories of " + spec.categoriesFlag);
      }
    }
  }
  if (given == 0 && largest > kMaxCategories && merges.empty()) {
    return model::BadInput("", std::string("the ratings of ") + spec.name + " run to " +
                                   std::to_string(largest) +
                                   ", and the model takes at most 10 categories: merge ratings "
                                   "with " +
                                   spec.mergeFlag + " (e.g. " + spec.mergeFlag + " 1,2)");
  }
  if (std::string error = BuildScale(merges, reverse, spec.mergeFlag, scale); !error.empty()) {
    return model::BadInput("", std::move(error));
  }
  if (scale.categories < kMinCategories || scale.categories > kMaxCategories) {
    std::string error = std::string(spec.name) + " has " + std::to_string(scale.categories) +
                        " categories" + (merges.empty() ? "" : " after merging") +
                        ", and the model takes 3 to 10";
    if (scale.categories < kMinCategories && merges.empty() && given == 0) {
      error += std::string(" (the largest rating seen is ") + std::to_string(largest) + "; give " +
               spec.categoriesFlag + " if the scale is longer)";
      return model::NoResult(std::move(error));
    }
    return model::BadInput("", std::move(error));
  }
  return std::nullopt;
}

double CategoryTotal(const exact::CellCounts& n, bool x, int category) {
  double total = 0.0;
  const int other = x ? n.categoriesY : n.categoriesX;
  for (int j = 0; j < other; ++j) {
    const int I = x ? category : j, J = x ? j : category;
    total += n.negative[I][J] + n.positive[I][J];
  }
  return total;
}

void Count(const std::vector<RatedCase>& cases, RatingsTable& t) {
  t.counts = exact::CellCounts{};
  t.counts.categoriesX = t.scaleX.categories;
  t.counts.categoriesY = t.scaleY.categories;
  t.negativeCases = t.positiveCases = 0;
  for (const RatedCase& c : cases) {
    const int I = t.scaleX.categoryOfRating[static_cast<std::size_t>(c.ratingX)];
    const int J = t.scaleY.categoryOfRating[static_cast<std::size_t>(c.ratingY)];
    (c.truth == 1 ? t.counts.positive : t.counts.negative)[I][J] += 1.0;
    (c.truth == 1 ? t.positiveCases : t.negativeCases) += 1;
  }
}

// Category `from` joined to its neighbour `into`, the categories above it
// numbered one lower.
void JoinCategory(Scale& scale, int from, int into) {
  for (int r = 1; r <= scale.ratings; ++r) {
    int& category = scale.categoryOfRating[static_cast<std::size_t>(r)];
    if (category == from) category = into;
    if (category > from) --category;
  }
  --scale.categories;
}

// Merges the empty categories of one condition while it keeps 3, each with
// the category above it (below it for the highest), and says so in
// t.merges. The counts are those of the scale before; the caller counts anew.
void MergeEmpty(RatingsTable& t, bool x, const ConditionSpec& spec) {
  Scale& scale = x ? t.scaleX : t.scaleY;
  std::vector<bool> empty(static_cast<std::size_t>(scale.categories));
  for (int c = 0; c < scale.categories; ++c) {
    empty[static_cast<std::size_t>(c)] = CategoryTotal(t.counts, x, c) == 0.0;
  }
  for (int c = scale.categories - 1; c >= 0; --c) {  // from the top, so that lower numbers hold
    if (!empty[static_cast<std::size_t>(c)] || scale.categories <= kMinCategories) continue;
    const int neighbour = c + 1 < scale.categories ? c + 1 : c - 1;
    const std::string name = CategoryName(scale, c, spec.name);
    const auto [first, last] = RatingsOf(scale, c);
    const auto [nFirst, nLast] = RatingsOf(scale, neighbour);
    const int low = std::min(first, nFirst), high = std::max(last, nLast);
    t.merges.push_back("no case has " + name + ": merged with " +
                       (nFirst == nLast ? "rating " : "ratings ") + RunText(nFirst, nLast, " to ") +
                       " into one category (as " + spec.mergeFlag + " " +
                       RunText(low, high, high == low + 1 ? "," : "-") + " would)");
    JoinCategory(scale, c, neighbour);
    empty.erase(empty.begin() + c);
  }
}

// The category of the lowest rating that no case used, as a message, or "".
std::string EmptyCategory(const RatingsTable& t, bool x, const ConditionSpec& spec) {
  const Scale& scale = x ? t.scaleX : t.scaleY;
  for (int r = 1; r <= scale.ratings; ++r) {
    const int category = scale.categoryOfRating[static_cast<std::size_t>(r)];
    if (r > 1 && category == scale.categoryOfRating[static_cast<std::size_t>(r - 1)]) continue;
    if (CategoryTotal(t.counts, x, category) == 0.0) {
      return "no case has " + CategoryName(scale, category, spec.name) +
             ", so its category cannot be estimated, and merging it with a neighbour would leave " +
             spec.name + " " + std::to_string(scale.categories - 1) +
             " categories (the model takes 3 to 10)";
    }
  }
  return "";
}

}  // namespace

const char* Describe(TruthCoding coding) {
  switch (coding) {
    case TruthCoding::kNoYes:
      return "no/yes";
    case TruthCoding::kFalseTrue:
      return "false/true";
    case TruthCoding::kNegativePositive:
      return "negative/positive";
    case TruthCoding::kZeroOne:
      break;
  }
  return "0/1";
}

model::Result<RatingsFile> ReadRatings(std::istream& in, const ColumnChoice& choice) {
  RatingsFile file;
  RecordReader reader(in);
  std::optional<Columns> columns;
  bool codingSeen = false;
  std::string record, error;
  for (;;) {
    int line = 0;
    const LineRead read = reader.Next(record, line, error);
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kFault) return model::BadInput("", std::move(error));
    if (Blank(record)) continue;
    if (!columns) {
      model::Result<Columns> layout = ReadLayout(record, line, choice);
      if (!layout.ok()) return layout.error();
      columns = std::move(layout).value();
      file.nameX = columns->nameX;
      file.nameY = columns->nameY;
      if (columns->layout.header) continue;
    }
    FileLayout& layout = columns->layout;
    RatedCase c;
    c.line = line;
    RecordKind kind = RecordKind::kCase;
    if (std::string reason = ReadRecord(record, *columns, codingSeen, layout, c, kind);
        !reason.empty()) {
      return model::BadInput("", "line " + std::to_string(line) + ", " + reason);
    }
    if (kind == RecordKind::kDropped) {
      ++layout.droppedRows;
      if (layout.droppedLines.size() < kListedDrops) layout.droppedLines.push_back(line);
      continue;
    }
    file.cases.push_back(c);
  }
  if (in.bad()) return model::BadInput("", "could not be read to its end");
  if (columns) file.layout = columns->layout;
  return file;
}

model::Result<RatingsTable> TabulateRatings(const std::vector<RatedCase>& cases,
                                            const TableOptions& options) {
  RatingsTable t;
  if (cases.empty()) return model::NoResult("no case to fit: the file holds no line of ratings");
  if (auto error = MakeScale(cases, true, options.categoriesX, options.mergeX, options.reverse, kX,
                             t.scaleX)) {
    return *error;
  }
  if (auto error = MakeScale(cases, false, options.categoriesY, options.mergeY, options.reverse, kY,
                             t.scaleY)) {
    return *error;
  }
  Count(cases, t);
  if (t.negativeCases == 0 || t.positiveCases == 0) {
    return model::NoResult(std::string("every case is actually ") +
                           (t.negativeCases == 0 ? "positive" : "negative") +
                           ": the model needs cases of both truth classes (truth 0 and 1)");
  }
  MergeEmpty(t, true, kX);
  MergeEmpty(t, false, kY);
  if (!t.merges.empty()) Count(cases, t);
  std::string empty = EmptyCategory(t, true, kX);
  if (empty.empty()) empty = EmptyCategory(t, false, kY);
  if (!empty.empty()) return model::NoResult(std::move(empty));
  return t;
}

std::pair<int, int> RatingsOfCategory(const Scale& scale, int category) {
  int first = 0, last = 0;
  for (int r = 1; r <= scale.ratings; ++r) {
    if (scale.categoryOfRating[static_cast<std::size_t>(r)] != category) continue;
    if (first == 0) first = r;
    last = r;
  }
  return {first, last};
}

std::string ParseRatingGroup(const std::string& text, RatingGroup& group) {
  group.clear();
  const std::string_view view(text);
  const std::size_t dash = view.find('-');
  if (dash != std::string_view::npos) {
    int first = 0, last = 0;
    if (!WholeNumber(Trimmed(view.substr(0, dash)), first) ||
        !WholeNumber(Trimmed(view.substr(dash + 1)), last) || first < 1 || last <= first ||
        last > kLargestRating) {
      return Quoted(view) + " is not a range of ratings such as 1-3";
    }
    for (int r = first; r <= last; ++r) group.push_back(r);
    return "";
  }
  for (const std::string_view field : CommaFields(view)) {
    int r = 0;
    // Ratings beyond the largest the reader takes are refused here too, so
    // that the test for consecutive ratings below cannot pass the largest int.
    if (!WholeNumber(field, r) || r < 1 || r > kLargestRating) {
      return Quoted(field) + " is not a rating";
    }
    group.push_back(r);
  }
  std::sort(group.begin(), group.end());
  if (group.size() < 2) return Quoted(view) + " names one rating: a merge needs two or more";
  for (std::size_t i = 1; i < group.size(); ++i) {
    if (group[i] != group[i - 1] + 1) {
      return Quoted(view) + " is not a run of consecutive ratings";
    }
  }
  return "";
}

}  // namespace deruvive::fit

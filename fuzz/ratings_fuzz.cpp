// Reads an arbitrary ratings file as the fit command does, and tabulates what
// it reads with table options taken from the input: a first line starting
// with '#' holds words "cx=K", "cy=K", "reverse", "mx=GROUP", "my=GROUP"
// (GROUP as --merge-x takes it) and "cols=X,Y" (as --columns takes it), the
// rest of the input is the file. Checks that every case read is one the fit
// can take and that what the reader found describes the file consistently;
// that the same text reads the same with CRLF line ends, with ';' for ','
// and with every field quoted; that the cases read, written again in any of
// the forms the reader takes (separator, quotes, header and column order,
// an id column, truth coding, decimals, rows with NA), read back the same;
// that a table that can be fitted accounts for every case in categories 3 to
// 10 that all hold a case, and that the merges the table makes of unused
// categories are those it names.
#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fit/ratings.h"
#include "fuzz_check.h"

namespace deruvive::fuzz {
namespace {

using fit::RatedCase;
using fit::RatingsFile;
using fit::RatingsTable;
using fit::Scale;
using fit::TableOptions;

// The largest rating the reader takes: no rating scale has more.
constexpr int kLargestRating = 1000000;

using RatingsRead = model::Result<RatingsFile>;
using Tabulated = model::Result<RatingsTable>;

RatingsRead Read(const std::string& text, const fit::ColumnChoice& columns = {}) {
  std::istringstream in(text);
  return fit::ReadRatings(in, columns);
}

std::string ErrorOf(const auto& result) {
  return result.ok() ? "" : model::Describe(result.error());
}

bool StartsWithDigits(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// "line N: reason", "line N, column ...: reason", "line N is a header ...",
// an error of --columns, or one of the messages about the whole file.
bool NamesALine(const std::string& error) {
  if (error == "could not be read to its end") return true;
  if (error.rfind("the file is UTF-16 text", 0) == 0) return true;
  if (error.rfind("--columns: ", 0) == 0) return true;
  if (error.rfind("line ", 0) != 0) return false;
  const std::string_view rest = std::string_view(error).substr(5);
  const std::size_t end = rest.find_first_not_of("0123456789");
  if (!StartsWithDigits(rest) || end == std::string_view::npos) return false;
  const std::string_view after = rest.substr(end);
  return after.rfind(": ", 0) == 0 || after.rfind(", ", 0) == 0 ||
         after.rfind(" is a header (", 0) == 0;
}

void CheckLayout(const RatingsFile& file) {
  const fit::FileLayout& l = file.layout;
  Require(l.separator == ',' || l.separator == ';' || l.separator == '\t',
          "the separator is ',', ';' or a tab");
  Require(l.truthColumn >= 0 && l.xColumn >= 0 && l.yColumn >= 0 && l.truthColumn != l.xColumn &&
              l.truthColumn != l.yColumn && l.xColumn != l.yColumn,
          "truth, X and Y are three columns");
  Require(l.header || (l.truthColumn == 0 && l.xColumn == 1 && l.yColumn == 2 && l.ignored.empty()),
          "without a header the columns are truth, X, Y");
  Require(l.droppedRows >= 0 &&
              l.droppedLines.size() ==
                  std::min<std::size_t>(static_cast<std::size_t>(l.droppedRows), fit::kListedDrops),
          "the dropped lines listed are the first of the rows dropped");
  Require(std::is_sorted(l.droppedLines.begin(), l.droppedLines.end()), "dropped lines in order");
  for (const int line : l.droppedLines) {
    Require(std::none_of(file.cases.begin(), file.cases.end(),
                         [line](const RatedCase& c) { return c.line == line; }),
            "a dropped row is no case");
  }
  Require(!file.nameX.empty() && !file.nameY.empty() && file.nameX != file.nameY,
          "the conditions have two names");
}

void CheckRead(const RatingsRead& read) {
  Require(read.ok() || NamesALine(ErrorOf(read)), "a read that fails names the line at fault");
  if (!read.ok()) return;
  const RatingsFile& file = read.value();
  CheckLayout(file);
  int previous = 0;
  for (const RatedCase& c : file.cases) {
    Require(c.line > previous, "cases come in the order of their lines");
    Require(c.truth == 0 || c.truth == 1, "the truth of a case is 0 or 1");
    Require(c.ratingX >= 1 && c.ratingX <= kLargestRating, "a rating of X is 1 to 1000000");
    Require(c.ratingY >= 1 && c.ratingY <= kLargestRating, "a rating of Y is 1 to 1000000");
    previous = c.line;
  }
}

// The same ratings, wherever their lines are.
bool SameRatings(const std::vector<RatedCase>& a, const std::vector<RatedCase>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](const RatedCase& p, const RatedCase& q) {
                      return p.truth == q.truth && p.ratingX == q.ratingX && p.ratingY == q.ratingY;
                    });
}

// The lines of `text` split at LF (the text holds no CR).
std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find('\n', at);
    lines.push_back(text.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) return lines;
    at = end + 1;
  }
}

std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i == 0 ? "" : "\n") + lines[i];
  return text;
}

std::string TrimmedField(std::string_view field) {
  const std::size_t first = field.find_first_not_of(" \t");
  if (first == std::string_view::npos) return "";
  return std::string(field.substr(first, field.find_last_not_of(" \t") - first + 1));
}

// Every field of every line that is not blank quoted, or "" when the text
// has a form that quoting changes (an empty field, whose trailing copies a
// reader drops unquoted only; a line end inside a field).
std::string QuotedFields(const std::string& text) {
  std::vector<std::string> lines = LinesOf(text);
  for (std::string& line : lines) {
    if (TrimmedField(line).empty()) continue;
    std::string quoted;
    std::size_t at = 0;
    for (;;) {
      const std::size_t comma = line.find(',', at);
      const std::string field = TrimmedField(
          std::string_view(line).substr(at, comma == std::string::npos ? comma : comma - at));
      if (field.empty()) return "";
      quoted += "\"" + field + "\"";
      if (comma == std::string::npos) break;
      quoted += ",";
      at = comma + 1;
    }
    line = quoted;
  }
  return Join(lines);
}

// The bytes that choose the forms in which cases are written again.
class Choices {
 public:
  explicit Choices(std::string_view bytes) : bytes_(bytes) {}
  unsigned Next(unsigned range) {
    const unsigned byte =
        bytes_.empty() ? 0u : static_cast<unsigned char>(bytes_[at_++ % bytes_.size()]);
    return (byte + at_ * 7u) % range;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// The cases written as a spreadsheet might write them, with the rows of NA
// ratings it adds, and the number of those; `columns` the --columns that
// reads them back (when the column of Y comes before that of X).
std::string Rewritten(const std::vector<RatedCase>& cases, Choices& pick, int& dropped,
                      fit::ColumnChoice& columns) {
  constexpr std::array<char, 3> kSeparators{',', ';', '\t'};
  constexpr std::array<std::array<const char*, 2>, 4> kCodings{
      {{"0", "1"}, {"no", "YES"}, {"False", "true"}, {"negative", "Positive"}}};
  const char separator = kSeparators[pick.Next(3)];
  const auto coding = kCodings[pick.Next(4)];
  const bool quotes = pick.Next(2) == 1;
  const bool decimals = pick.Next(2) == 1;
  const bool id = pick.Next(2) == 1;
  const std::string end = pick.Next(2) == 1 ? "\r\n" : "\n";
  // The order of the columns: truth, X, Y (and the id at the front or back).
  std::array<int, 3> order{0, 1, 2};
  for (unsigned k = pick.Next(6); k > 0; --k) std::next_permutation(order.begin(), order.end());
  const bool idFirst = pick.Next(2) == 1;
  const auto at = [&](int column) { return std::find(order.begin(), order.end(), column); };
  columns = at(2) < at(1) ? fit::ColumnChoice{"ct", "mri"} : fit::ColumnChoice{};
  const auto field = [&](const std::string& text) { return quotes ? "\"" + text + "\"" : text; };
  const auto record = [&](const std::array<std::string, 3>& values, const std::string& idText) {
    std::string line;
    if (id && idFirst) line += field(idText) + separator;
    for (std::size_t i = 0; i < 3; ++i) {
      line += (i == 0 ? "" : std::string(1, separator)) +
              field(values[static_cast<std::size_t>(order[i])]);
    }
    if (id && !idFirst) line += separator + field(idText);
    return line + end;
  };
  const auto rating = [&](int r) {
    std::string text = std::to_string(r);
    if (decimals) text += separator == ',' ? ".0" : ",00";
    return text;
  };
  std::string text = record({"Status", "CT", "MRI"}, "Case ID");
  dropped = 0;
  int number = 0;
  for (const RatedCase& c : cases) {
    // A quoted id holds a quote, written "" inside the quotes.
    const std::string idText = (quotes ? "c\"\"" : "c") + std::to_string(++number);
    if (pick.Next(8) == 0) {
      text += record({coding[1], "NA", rating(c.ratingY)}, idText);
      ++dropped;
    }
    text += record(
        {coding[static_cast<std::size_t>(c.truth)], rating(c.ratingX), rating(c.ratingY)}, idText);
  }
  return text;
}

void CheckRewritten(const RatingsFile& file, std::string_view bytes) {
  if (file.cases.empty() || file.cases.size() > 200) return;
  Choices pick(bytes);
  int dropped = 0;
  fit::ColumnChoice columns;
  const std::string text = Rewritten(file.cases, pick, dropped, columns);
  const RatingsRead again = Read(text, columns);
  Require(again.ok(), "the cases written again read again");
  Require(SameRatings(file.cases, again.value().cases),
          "the cases written again read as the same cases");
  Require(again.value().layout.droppedRows == dropped, "every row with NA is dropped, no other");
  Require(again.value().nameX == "CT" && again.value().nameY == "MRI",
          "the conditions are named by their columns");
}

bool SameCases(const RatingsRead& read, const RatingsRead& again) {
  if (ErrorOf(read) != ErrorOf(again)) return false;
  if (!read.ok()) return true;
  const RatingsFile& a = read.value();
  const RatingsFile& b = again.value();
  return a.layout.header == b.layout.header &&
         std::equal(a.cases.begin(), a.cases.end(), b.cases.begin(), b.cases.end(),
                    [](const RatedCase& p, const RatedCase& q) {
                      return p.truth == q.truth && p.ratingX == q.ratingX &&
                             p.ratingY == q.ratingY && p.line == q.line;
                    });
}

std::string WithCrlf(const std::string& text) {
  std::string crlf;
  crlf.reserve(text.size() * 2);
  for (const char c : text) {
    if (c == '\n') crlf.push_back('\r');
    crlf.push_back(c);
  }
  return crlf;
}

// The map of ratings onto categories: every rating of the scale onto one of
// its categories, every category reached, in the order of the ratings (the
// reverse order when the ratings are reversed).
void CheckScale(const Scale& scale, bool reverse) {
  Require(scale.categories >= 3 && scale.categories <= 10, "a fitted table has 3 to 10 categories");
  Require(scale.categoryOfRating.size() == static_cast<std::size_t>(scale.ratings) + 1,
          "every rating has a category");
  std::vector<bool> reached(static_cast<std::size_t>(scale.categories), false);
  for (int r = 1; r <= scale.ratings; ++r) {
    const int category = scale.categoryOfRating[static_cast<std::size_t>(r)];
    Require(category >= 0 && category < scale.categories, "a rating maps into the categories");
    reached[static_cast<std::size_t>(category)] = true;
    if (r == 1) continue;
    const int below = scale.categoryOfRating[static_cast<std::size_t>(r - 1)];
    Require(reverse ? category <= below : category >= below,
            "categories follow the order of the ratings");
  }
  Require(std::all_of(reached.begin(), reached.end(), [](bool b) { return b; }),
          "every category holds a rating");
}

void CheckTable(const std::vector<RatedCase>& cases, const Tabulated& made, bool reverse) {
  Require(made.ok() || !ErrorOf(made).empty(), "a table that cannot be made says why");
  if (!made.ok()) return;
  const RatingsTable& t = made.value();
  CheckScale(t.scaleX, reverse);
  CheckScale(t.scaleY, reverse);
  const exact::CellCounts& n = t.counts;
  Require(n.categoriesX == t.scaleX.categories && n.categoriesY == t.scaleY.categories,
          "the counts have the categories of the scales");
  double negative = 0.0, positive = 0.0;
  for (int i = 0; i < n.categoriesX; ++i) {
    for (int j = 0; j < n.categoriesY; ++j) {
      negative += n.negative[i][j];
      positive += n.positive[i][j];
    }
  }
  Require(t.negativeCases > 0 && t.positiveCases > 0, "a fitted table has both truth classes");
  Require(static_cast<std::size_t>(t.negativeCases + t.positiveCases) == cases.size(),
          "every case is counted");
  Require(negative == static_cast<double>(t.negativeCases) &&
              positive == static_cast<double>(t.positiveCases),
          "the cells hold every case of its class");
  for (int i = 0; i < n.categoriesX; ++i) {
    double total = 0.0;
    for (int j = 0; j < n.categoriesY; ++j) total += n.negative[i][j] + n.positive[i][j];
    Require(total > 0.0, "every category of X holds a case");
  }
  for (int j = 0; j < n.categoriesY; ++j) {
    double total = 0.0;
    for (int i = 0; i < n.categoriesX; ++i) total += n.negative[i][j] + n.positive[i][j];
    Require(total > 0.0, "every category of Y holds a case");
  }
}

// The ratings an automatic merge joined, from its sentence "... (as
// --merge-x 3,4 would)".
bool NamedMerge(const std::string& sentence, const char* flag, std::pair<int, int>& range) {
  const std::string opening = std::string("(as ") + flag + " ";
  const std::size_t at = sentence.find(opening);
  const std::size_t end = sentence.rfind(" would)");
  if (at == std::string::npos || end == std::string::npos || end < at) return false;
  fit::RatingGroup group;
  const std::size_t from = at + opening.size();
  if (!fit::ParseRatingGroup(sentence.substr(from, end - from), group).empty()) return false;
  range = {group.front(), group.back()};
  return true;
}

// The merges given, and those the table made for one condition, as the
// fewest disjoint merge groups (a later automatic merge may take in an
// earlier one, or a group given).
std::vector<fit::RatingGroup> AllMerges(const std::vector<fit::RatingGroup>& given,
                                        const std::vector<std::string>& sentences,
                                        const char* flag) {
  std::vector<std::pair<int, int>> ranges;
  ranges.reserve(given.size() + sentences.size());
  for (const fit::RatingGroup& g : given) ranges.emplace_back(g.front(), g.back());
  for (const std::string& sentence : sentences) {
    if (sentence.find(std::string("(as ") + flag + " ") == std::string::npos) continue;
    std::pair<int, int> range;
    Require(NamedMerge(sentence, flag, range), "an automatic merge names its ratings");
    ranges.push_back(range);
  }
  std::sort(ranges.begin(), ranges.end());
  std::vector<fit::RatingGroup> groups;
  int last = 0;
  for (const auto& [first, end] : ranges) {
    if (groups.empty() || first > last) groups.emplace_back();
    for (int r = std::max(first, groups.back().empty() ? first : last + 1); r <= end; ++r) {
      groups.back().push_back(r);
    }
    last = std::max(last, end);
  }
  return groups;
}

// The automatic merges are those their sentences name: given as merges,
// they give the same table with nothing left to merge.
void CheckAutomaticMerges(const std::vector<RatedCase>& cases, const TableOptions& options,
                          const Tabulated& made) {
  if (!made.ok() || made.value().merges.empty()) return;
  const RatingsTable& t = made.value();
  TableOptions given = options;
  given.mergeX = AllMerges(options.mergeX, t.merges, "--merge-x");
  given.mergeY = AllMerges(options.mergeY, t.merges, "--merge-y");
  const Tabulated remade = fit::TabulateRatings(cases, given);
  Require(remade.ok(), "the merges named give the same verdict");
  const RatingsTable& again = remade.value();
  Require(again.merges.empty(), "the merges named leave nothing to merge");
  Require(again.scaleX.categoryOfRating == t.scaleX.categoryOfRating &&
              again.scaleY.categoryOfRating == t.scaleY.categoryOfRating,
          "the merges named give the same categories");
  for (int i = 0; i < t.counts.categoriesX; ++i) {
    for (int j = 0; j < t.counts.categoriesY; ++j) {
      Require(again.counts.negative[i][j] == t.counts.negative[i][j] &&
                  again.counts.positive[i][j] == t.counts.positive[i][j],
              "the merges named give the same counts");
    }
  }
}

// The options of the first line, as the fit command would pass them; false
// when a word is one the command refuses before it tabulates.
bool ReadOptions(std::string_view line, TableOptions& options, fit::ColumnChoice& columns) {
  std::size_t mergedX = 0, mergedY = 0;  // the command refuses more than 1000000 of either
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t end = std::min(line.find(' ', at), line.size());
    const std::string_view word = line.substr(at, end - at);
    at = end + 1;
    if (word == "reverse") {
      options.reverse = true;
    } else if (word.rfind("cx=", 0) == 0 || word.rfind("cy=", 0) == 0) {
      int k = 0;
      const auto [ptr, ec] = std::from_chars(word.data() + 3, word.data() + word.size(), k);
      if (ec != std::errc() || !(k == 0 || (k >= 3 && k <= 10))) return false;
      (word[1] == 'x' ? options.categoriesX : options.categoriesY) = k;
    } else if (word.rfind("cols=", 0) == 0) {
      const std::string_view names = word.substr(5);
      const std::size_t comma = names.find(',');
      if (comma == std::string_view::npos || comma == 0 || comma + 1 == names.size()) return false;
      columns = {std::string(names.substr(0, comma)), std::string(names.substr(comma + 1))};
    } else if (word.rfind("mx=", 0) == 0 || word.rfind("my=", 0) == 0) {
      fit::RatingGroup group;
      if (!fit::ParseRatingGroup(std::string(word.substr(3)), group).empty()) return false;
      std::size_t& merged = word[1] == 'x' ? mergedX : mergedY;
      merged += group.size();
      if (merged > static_cast<std::size_t>(kLargestRating)) return false;
      (word[1] == 'x' ? options.mergeX : options.mergeY).push_back(group);
    }
  }
  return true;
}

}  // namespace
}  // namespace deruvive::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace deruvive;
  std::string text(reinterpret_cast<const char*>(data), size);
  fit::TableOptions options;
  fit::ColumnChoice columns;
  if (!text.empty() && text.front() == '#') {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (!fuzz::ReadOptions(std::string_view(text).substr(1, end - 1), options, columns)) return 0;
    text.erase(0, end + 1);
  }
  const fuzz::RatingsRead file = fuzz::Read(text, columns);
  fuzz::CheckRead(file);
  const bool lineEnds = text.find('\r') == std::string::npos;
  if (lineEnds) {
    fuzz::Require(fuzz::SameCases(file, fuzz::Read(fuzz::WithCrlf(text), columns)),
                  "CRLF line ends read as LF line ends do");
  }
  const bool plainCommas = text.find_first_of(";\t\"") == std::string::npos &&
                           text.find_first_of("\xEF\xFF\xFE") == std::string::npos;
  // (With ';' a point may group thousands, so "1.000" reads as no number.)
  if (plainCommas && lineEnds && text.find('.') == std::string::npos) {
    std::string semicolons = text;
    std::replace(semicolons.begin(), semicolons.end(), ',', ';');
    const fuzz::RatingsRead again = fuzz::Read(semicolons, columns);
    fuzz::Require(again.ok() == file.ok(), "';' separates as ',' does");
    if (file.ok()) {
      const bool read = !file.value().cases.empty() || file.value().layout.header;
      fuzz::Require(fuzz::SameRatings(file.value().cases, again.value().cases) &&
                        (!read || again.value().layout.separator == ';'),
                    "';' separates as ',' does");
    }
  }
  if (plainCommas && lineEnds) {
    const std::string quoted = fuzz::QuotedFields(text);
    if (!quoted.empty()) {
      const fuzz::RatingsRead unquoted = fuzz::Read(quoted, columns);
      fuzz::Require(unquoted.ok() == file.ok(), "quoted fields read as the fields do");
      if (file.ok()) {
        fuzz::Require(fuzz::SameRatings(file.value().cases, unquoted.value().cases),
                      "quoted fields read as the fields do");
      }
    }
  }
  if (!file.ok()) return 0;
  fuzz::CheckRewritten(file.value(), text);
  const fuzz::Tabulated table = fit::TabulateRatings(file.value().cases, options);
  fuzz::CheckTable(file.value().cases, table, options.reverse);
  fuzz::CheckAutomaticMerges(file.value().cases, options, table);
  return 0;
}

// Reads an arbitrary ratings file as the fit command does, and tabulates what
// it reads with table options taken from the input: a first line starting
// with '#' holds words "cx=K", "cy=K", "reverse", "mx=GROUP" and "my=GROUP"
// (GROUP as --merge-x takes it), the rest of the input is the file. Checks
// that every case read is one the fit can take, that the same text with CRLF
// line ends reads the same, that a table that can be fitted accounts for
// every case in categories 3 to 10 that all hold a case, and that the merges
// the table makes of unused categories are those it names.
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

RatingsRead Read(const std::string& text) {
  std::istringstream in(text);
  return fit::ReadRatings(in);
}

std::string ErrorOf(const auto& result) {
  return result.ok() ? "" : model::Describe(result.error());
}

bool StartsWithDigits(std::string_view text) {
  return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

// "line N: reason", or one of the messages about the whole file.
bool NamesALine(const std::string& error) {
  if (error == "could not be read to its end") return true;
  if (error.rfind("the file is UTF-16 text", 0) == 0) return true;
  if (error.rfind("line ", 0) != 0) return false;
  const std::string_view rest = std::string_view(error).substr(5);
  const std::size_t colon = rest.find(": ");
  return StartsWithDigits(rest) && colon != std::string_view::npos &&
         rest.find_first_not_of("0123456789") == colon;
}

void CheckRead(const RatingsRead& read) {
  Require(read.ok() || NamesALine(ErrorOf(read)), "a read that fails names the line at fault");
  if (!read.ok()) return;
  const RatingsFile& file = read.value();
  int previous = 0;
  for (const RatedCase& c : file.cases) {
    Require(c.line > previous, "cases come in the order of their lines");
    Require(!(file.header && c.line == 1), "a header line is no case");
    Require(c.truth == 0 || c.truth == 1, "the truth of a case is 0 or 1");
    Require(c.ratingX >= 1 && c.ratingX <= kLargestRating, "a rating of X is 1 to 1000000");
    Require(c.ratingY >= 1 && c.ratingY <= kLargestRating, "a rating of Y is 1 to 1000000");
    previous = c.line;
  }
}

bool SameCases(const RatingsRead& read, const RatingsRead& again) {
  if (ErrorOf(read) != ErrorOf(again)) return false;
  if (!read.ok()) return true;
  const RatingsFile& a = read.value();
  const RatingsFile& b = again.value();
  return a.header == b.header &&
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
bool ReadOptions(std::string_view line, TableOptions& options) {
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
  if (!text.empty() && text.front() == '#') {
    const std::size_t end = std::min(text.find('\n'), text.size());
    if (!fuzz::ReadOptions(std::string_view(text).substr(1, end - 1), options)) return 0;
    text.erase(0, end + 1);
  }
  const fuzz::RatingsRead file = fuzz::Read(text);
  fuzz::CheckRead(file);
  if (text.find('\r') == std::string::npos) {
    fuzz::Require(fuzz::SameCases(file, fuzz::Read(fuzz::WithCrlf(text))),
                  "CRLF line ends read as LF line ends do");
  }
  if (!file.ok()) return 0;
  const fuzz::Tabulated table = fit::TabulateRatings(file.value().cases, options);
  fuzz::CheckTable(file.value().cases, table, options.reverse);
  fuzz::CheckAutomaticMerges(file.value().cases, options, table);
  return 0;
}

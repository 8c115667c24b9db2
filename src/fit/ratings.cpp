#include "fit/ratings.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <string_view>
#include <utility>

#include "exact/model.h"

namespace deruvive::fit {
namespace {

constexpr int kFields = 3;
// Longest line kept while reading; a longer one is a bad line anyway, and
// memory stays bounded whatever the file holds.
constexpr std::size_t kLongestLine = 4096;
// No rating scale has more; a larger number is a typing error.
constexpr int kLargestRating = 1000000;

std::string_view Trimmed(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = text.find_last_not_of(" \t");
  text = text.substr(first, last - first + 1);
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    text = text.substr(1, text.size() - 2);
  }
  return text;
}

std::vector<std::string_view> Fields(std::string_view line) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = line.find(',', at);
    fields.push_back(
        Trimmed(line.substr(at, comma == std::string_view::npos ? comma : comma - at)));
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

std::string Quoted(std::string_view text) {
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.append(1, '\'').append(text).append(1, '\'');
  return quoted;
}

// The case of one line, or the reason it is not one.
std::string ReadCase(std::string_view line, RatedCase& c) {
  const std::vector<std::string_view> fields = Fields(line);
  if (fields.size() != static_cast<std::size_t>(kFields)) {
    const bool tabs = fields.size() == 1 && line.find('\t') != std::string_view::npos;
    return "needs 3 comma-separated fields (truth, rating X, rating Y), not " +
           std::to_string(fields.size()) + (tabs ? ": its fields are separated by tabs" : "");
  }
  if (fields[0] == "0" || fields[0] == "1") {
    c.truth = fields[0] == "1" ? 1 : 0;
  } else {
    return "the truth must be 0 (actually negative) or 1 (actually positive), not " +
           Quoted(fields[0]);
  }
  for (int k = 1; k <= 2; ++k) {
    int& rating = k == 1 ? c.ratingX : c.ratingY;
    const char* name = k == 1 ? "X" : "Y";
    if (!WholeNumber(fields[k], rating)) {
      return std::string("the rating of ") + name + " must be a whole number, not " +
             Quoted(fields[k]);
    }
    if (rating < 1) {
      return std::string("the rating of ") + name + " must be 1 or more, not " + Quoted(fields[k]);
    }
    if (rating > kLargestRating) {
      return std::string("the rating of ") + name + " must be at most " +
             std::to_string(kLargestRating) + ", not " + Quoted(fields[k]);
    }
  }
  return "";
}

bool Blank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// True when the first field of the line does not read as a whole number.
bool HeaderLine(std::string_view line) {
  int ignored = 0;
  return !WholeNumber(Fields(line).front(), ignored);
}

std::string Hex(unsigned char code) {
  constexpr const char* kDigits = "0123456789ABCDEF";
  return std::string("0x") + kDigits[code / 16] + kDigits[code % 16];
}

enum class LineRead { kLine, kEnd, kFault };

// The next line into `line`, without its line end: LF, CR LF, or a CR alone
// (the line end of old Mac files, as spreadsheets still write them). Reading
// stops at the first byte that makes the line no line of CSV text (a NUL or
// another control character than the tab) or passes kLongestLine; `fault`
// then says which, so that no file, /dev/zero included, is read for ever.
LineRead NextLine(std::istream& in, std::string& line, std::string& fault) {
  line.clear();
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

model::Result<RatingsFile> ReadRatings(std::istream& in) {
  RatingsFile file;
  std::string line;
  std::string fault;
  for (int number = 1;; ++number) {
    const LineRead read = NextLine(in, line, fault);
    if (read == LineRead::kEnd) break;
    if (read == LineRead::kFault) {
      return model::BadInput("", "line " + std::to_string(number) + ": " + fault);
    }
    if (number == 1) {
      if (std::string utf16 = DropByteOrderMark(line); !utf16.empty()) {
        return model::BadInput("", std::move(utf16));
      }
    }
    if (Blank(line)) continue;
    if (number == 1 && HeaderLine(line)) {
      file.header = true;
      continue;
    }
    RatedCase c;
    c.line = number;
    if (std::string reason = ReadCase(line, c); !reason.empty()) {
      return model::BadInput("", "line " + std::to_string(number) + ": " + reason);
    }
    file.cases.push_back(c);
  }
  if (in.bad()) return model::BadInput("", "could not be read to its end");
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
  for (const std::string_view field : Fields(view)) {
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

#include "plan/study_input.h"

#include <array>
#include <fstream>
#include <string_view>
#include <vector>

#include "evaluation/validation.h"
#include "input/number_word.h"

namespace deruvive::plan {
namespace {

constexpr int kLineColumns = 80;
constexpr std::size_t kDataFileLines = 8;
// Longest line kept while reading; anything longer is an error anyway, and
// reading stays bounded whatever the file holds.
constexpr std::size_t kLongestLine = 4096;

// One item of the study: where it came from, for messages, and its words.
struct ItemText {
  std::string source;  // "--x" or "STUDY.DAT line 1"
  std::vector<std::string> words;
  bool given = false;
};

struct Items {
  std::array<ItemText, kDataFileLines + 1> item;  // [1..8] in the order of the file's lines
};

std::vector<std::string> Words(std::string_view text, char separator) {
  std::vector<std::string> words;
  if (separator == ' ') {
    for (const std::string_view w : SplitWords(text)) words.emplace_back(w);
    return words;
  }
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(separator, at);
    words.emplace_back(text.substr(at, end == std::string_view::npos ? end : end - at));
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return words;
}

// Reads the eight lines of a saved file into the items; an error text or "".
std::string ReadDataFile(const std::string& path, Items& items) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open the input data file " + path;
  for (std::size_t line = 1; line <= kDataFileLines; ++line) {
    std::string text;
    char c = 0;
    while (in.get(c) && c != '\n') {
      if (text.size() < kLongestLine) text.push_back(c);
    }
    if (!in && text.empty()) {
      return path + " ends at line " + std::to_string(line - 1) + "; it needs 8 lines";
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    const std::string source = path + " line " + std::to_string(line);
    if (text.size() > static_cast<std::size_t>(kLineColumns) &&
        text.find_first_not_of(' ', kLineColumns) != std::string::npos) {
      return source + ": text beyond column 80";
    }
    items.item[line] = {source, Words(text, ' '), true};
  }
  return "";
}

void TakeFlag(const std::optional<std::string>& text, const char* flag, ItemText& item) {
  if (!text) return;
  item = {flag, Words(*text, ','), true};
}

// The flags that stand for each line, for messages about a missing item.
constexpr std::array<const char*, kDataFileLines + 1> kFlagOfLine{
    "", "--x", "--y", "--r", "--ratio", "--fpf-x", "--fpf-x", "--fpf-y", "--fpf-y"};

std::string Fault(const ItemText& item, ParameterField field, const std::string& rule) {
  return item.source + ": " + Describe(field) + " " + rule;
}

// The numbers of one item, each read as the dialog reads it.
std::string Numbers(const ItemText& item, ParameterField field, std::size_t count,
                    std::vector<float>& values) {
  if (item.words.size() != count) {
    return Fault(item, field,
                 "needs " + std::to_string(count) + " number" + (count == 1 ? "" : "s") + ", not " +
                     std::to_string(item.words.size()));
  }
  values.clear();
  for (const std::string& word : item.words) {
    const NumberWord number = ParseNumberWord(word);
    if (!number.valid) {
      return Fault(item, field,
                   "must be written with digits, an optional leading minus sign and at most one "
                   "decimal point ('" +
                       word + "' is not)");
    }
    values.push_back(number.value);
  }
  return "";
}

std::string RuleFault(const ItemText& item, ParameterField field, ParameterRule rule) {
  return Fault(item, field, Describe(rule));
}

std::string SetPair(const ItemText& item, ParameterField field, float& first, float& second,
                    bool (*valid)(float), ParameterRule rule) {
  std::vector<float> v;
  if (std::string e = Numbers(item, field, 2, v); !e.empty()) return e;
  if (!valid(v[0]) || !valid(v[1])) return RuleFault(item, field, rule);
  first = v[0];
  second = v[1];
  return "";
}

// The FPFs of one condition; the number of categories is one more than their count.
std::string SetScale(const ItemText& item, ParameterField field, RunParameters& p, bool isX) {
  const std::size_t count = item.words.size();
  if (count + 1 < kMinCategories || count + 1 > kMaxCategories) {
    return Fault(item, field,
                 "must be 2 to 9 numbers (3 to 10 categories), not " + std::to_string(count));
  }
  std::vector<float> v;
  if (std::string e = Numbers(item, field, count, v); !e.empty()) return e;
  const int k = static_cast<int>(count) + 1;
  if (isX)
    SetCategoriesX(p, k);
  else
    SetCategoriesY(p, k);
  FpfArray& fpf = isX ? p.fpfX : p.fpfY;
  for (std::size_t i = 0; i < count; ++i) fpf[i + 2] = v[i];
  return "";
}

// Line 5 or 7 of a file: the number of categories, which must agree with line 6 or 8.
std::string CheckCategoryLine(const ItemText& item, ParameterField field, std::size_t fpfCount) {
  std::vector<float> v;
  if (std::string e = Numbers(item, field, 1, v); !e.empty()) return e;
  for (int k = kMinCategories; k <= kMaxCategories; ++k) {
    if (v[0] == static_cast<float>(k)) {
      if (static_cast<std::size_t>(k - 1) == fpfCount) return "";
      return Fault(item, field,
                   "is " + std::to_string(k) + ", which needs " + std::to_string(k - 1) +
                       " false positive fractions, not " + std::to_string(fpfCount));
    }
  }
  return RuleFault(item, field, ParameterRule::kCategoryCount);
}

std::string Assemble(const Items& items, RunParameters& p) {
  for (std::size_t line = 1; line <= kDataFileLines; ++line) {
    if (!items.item[line].given) {
      return std::string("missing ") + Describe(static_cast<ParameterField>(line)) + ": give " +
             kFlagOfLine[line] + " or an input data file";
    }
  }
  const auto& it = items.item;
  std::string e = SetPair(it[1], ParameterField::kCurveX, p.aX, p.bX, IsValidCurveValue,
                          ParameterRule::kFinite);
  if (e.empty()) {
    e = SetPair(it[2], ParameterField::kCurveY, p.aY, p.bY, IsValidCurveValue,
                ParameterRule::kFinite);
  }
  if (e.empty()) {
    e = SetPair(it[3], ParameterField::kCorrelations, p.rNegative, p.rPositive, IsValidCorrelation,
                ParameterRule::kCorrelationRange);
  }
  std::vector<float> ratio;
  if (e.empty()) e = Numbers(it[4], ParameterField::kRatio, 1, ratio);
  if (e.empty() && !IsValidRatio(ratio[0])) {
    e = RuleFault(it[4], ParameterField::kRatio, ParameterRule::kPositive);
  }
  if (e.empty()) SetRatio(p, ratio[0]);
  if (e.empty() && it[5].source != kFlagOfLine[5]) {
    e = CheckCategoryLine(it[5], ParameterField::kCategoriesX, it[6].words.size());
  }
  if (e.empty()) e = SetScale(it[6], ParameterField::kFpfX, p, true);
  if (e.empty() && it[7].source != kFlagOfLine[7]) {
    e = CheckCategoryLine(it[7], ParameterField::kCategoriesY, it[8].words.size());
  }
  if (e.empty()) e = SetScale(it[8], ParameterField::kFpfY, p, false);
  return e;
}

// The remaining rules (the FPFs' range and order), named by the item they concern.
std::string Validate(const Items& items, const RunParameters& p) {
  const ParameterProblem problem = ValidateRunParameters(p);
  if (problem.ok()) return "";
  const ItemText& item = items.item[static_cast<std::size_t>(DataFileLine(problem.field))];
  return RuleFault(item, problem.field, problem.rule);
}

}  // namespace

StudyInput ReadStudy(const StudyFlags& flags) {
  Items items;
  StudyInput result;
  if (!flags.file.empty()) {
    result.error = ReadDataFile(flags.file, items);
    if (!result.ok()) return result;
  }
  TakeFlag(flags.curveX, "--x", items.item[1]);
  TakeFlag(flags.curveY, "--y", items.item[2]);
  TakeFlag(flags.correlations, "--r", items.item[3]);
  TakeFlag(flags.ratio, "--ratio", items.item[4]);
  if (flags.fpfX) {
    TakeFlag(flags.fpfX, "--fpf-x", items.item[6]);
    items.item[5] = {"--fpf-x", {}, true};
  }
  if (flags.fpfY) {
    TakeFlag(flags.fpfY, "--fpf-y", items.item[8]);
    items.item[7] = {"--fpf-y", {}, true};
  }
  result.error = Assemble(items, result.parameters);
  if (result.ok()) result.error = Validate(items, result.parameters);
  return result;
}

}  // namespace deruvive::plan

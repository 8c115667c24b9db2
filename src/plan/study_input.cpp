#include "plan/study_input.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/file_reader.h"
#include "evaluation/validation.h"
#include "input/number_word.h"
#include "output/plan_text.h"

namespace deruvive::plan {
namespace {

constexpr std::size_t kDataFileLines = datafile::kLines;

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

// --- reading the file ---------------------------------------------------------

// Reads the eight lines of a saved file into the items; an error text or "".
std::string ReadDataFile(const std::string& path, Items& items) {
  const std::string name = output::Escaped(path);
  const datafile::FileRead read = datafile::ReadFile(path, name);
  if (!read.ok()) return read.error;
  for (std::size_t line = 1; line <= kDataFileLines; ++line) {
    items.item[line] = {name + " line " + std::to_string(line), Words(read.lines[line - 1], ' '),
                        true};
  }
  return "";
}

// --- the items ----------------------------------------------------------------

void TakeFlag(const std::optional<std::string>& text, const char* flag, ItemText& item) {
  if (!text) return;
  item = {flag, Words(*text, ','), true};
}

// The flags that stand for each line, for messages about a missing item.
constexpr std::array<const char*, kDataFileLines + 1> kFlagOfLine{
    "", "--x", "--y", "--r", "--ratio", "--fpf-x", "--fpf-x", "--fpf-y", "--fpf-y"};

// What is wrong with a study, or nothing: a kBadInput error that names the
// flag or the file line of the item at fault.
using Problem = std::optional<model::PlanError>;

model::PlanError Fault(const ItemText& item, ParameterField field, const std::string& rule) {
  return model::BadInput(item.source, std::string(Describe(field)) + " " + rule);
}

// `needed` ("2 numbers") of the item, and how many it has.
model::PlanError CountFault(const ItemText& item, ParameterField field, const std::string& needed,
                            bool one) {
  return model::BadInput(item.source, needed + (one ? " is" : " are") + " needed for " +
                                          Describe(field) + ", not " +
                                          std::to_string(item.words.size()));
}

model::PlanError FormFault(const ItemText& item, ParameterField field, const std::string& word) {
  if (word.empty()) {
    return Fault(item, field, "has an empty value (two commas in a row, or one at an end)");
  }
  return Fault(item, field,
               "must be written with digits, an optional leading minus sign and at most one "
               "decimal point ('" +
                   output::Escaped(word) + "' is not)");
}

// A value that breaks its rule, named as it was written.
model::PlanError ValueFault(const ItemText& item, ParameterField field, ParameterRule rule,
                            const std::string& word) {
  return Fault(item, field, std::string(Describe(rule)) + ", not " + output::Escaped(word));
}

// The numbers of one item, each read as the dialog reads it and in its order:
// a word that is missing, then a word that is no number, then a word too many.
Problem Numbers(const ItemText& item, ParameterField field, std::size_t count,
                std::vector<float>& values) {
  const std::string needed = std::to_string(count) + " number" + (count == 1 ? "" : "s");
  values.clear();
  for (std::size_t i = 0; i < count; ++i) {
    if (i >= item.words.size()) return CountFault(item, field, needed, count == 1);
    const NumberWord number = ParseNumberWord(item.words[i]);
    if (!number.valid) return FormFault(item, field, item.words[i]);
    values.push_back(number.value);
  }
  if (item.words.size() > count) return CountFault(item, field, needed, count == 1);
  return std::nullopt;
}

// 'A' has no bounds; 'B' is a ratio of standard deviations, above 0.
Problem SetCurve(const ItemText& item, ParameterField field, float& a, float& b) {
  std::vector<float> v;
  if (Problem e = Numbers(item, field, 2, v)) return e;
  if (!IsValidCurveValue(v[0]))
    return ValueFault(item, field, ParameterRule::kFinite, item.words[0]);
  if (!IsValidCurveB(v[1])) {
    return Fault(item, field,
                 "must have a 'B' value greater than 0, not " + item.words[1] +
                     ": 'B' is a ratio of standard deviations");
  }
  a = v[0];
  b = v[1];
  return std::nullopt;
}

Problem SetCorrelations(const ItemText& item, model::ModelValues& m) {
  std::vector<float> v;
  constexpr ParameterField kField = ParameterField::kCorrelations;
  if (Problem e = Numbers(item, kField, 2, v)) return e;
  for (std::size_t i = 0; i < 2; ++i) {
    if (!IsValidCorrelation(v[i])) {
      return ValueFault(item, kField, ParameterRule::kCorrelationRange, item.words[i]);
    }
  }
  m.rNegative = v[0];
  m.rPositive = v[1];
  return std::nullopt;
}

Problem SetRatioItem(const ItemText& item, model::ModelValues& m) {
  std::vector<float> v;
  if (Problem e = Numbers(item, ParameterField::kRatio, 1, v)) return e;
  if (!IsValidRatio(v[0])) {
    return ValueFault(item, ParameterField::kRatio, ParameterRule::kPositive, item.words[0]);
  }
  m.ratio = v[0];
  return std::nullopt;
}

// The FPFs of one condition; the number of categories is one more than their
// count. Each word is read first, so that a word that is no number is named
// as such rather than counted.
Problem SetScale(const ItemText& item, ParameterField field, std::vector<float>& fpfs) {
  const std::size_t count = item.words.size();
  std::vector<float> v;
  for (const std::string& word : item.words) {
    const NumberWord number = ParseNumberWord(word);
    if (!number.valid) return FormFault(item, field, word);
    v.push_back(number.value);
  }
  if (count + 1 < kMinCategories || count + 1 > kMaxCategories) {
    return CountFault(item, field, "2 to 9 numbers (3 to 10 categories)", false);
  }
  fpfs = v;
  return std::nullopt;
}

// Line 5 or 7 of a file: the number of categories, which must agree with line 6 or 8.
Problem CheckCategoryLine(const ItemText& item, ParameterField field, std::size_t fpfCount) {
  std::vector<float> v;
  if (Problem e = Numbers(item, field, 1, v)) return e;
  for (int k = kMinCategories; k <= kMaxCategories; ++k) {
    if (v[0] == static_cast<float>(k)) {
      if (static_cast<std::size_t>(k - 1) == fpfCount) return std::nullopt;
      return Fault(item, field,
                   "is " + std::to_string(k) + ", which needs " + std::to_string(k - 1) +
                       " false positive fractions, not " + std::to_string(fpfCount));
    }
  }
  return ValueFault(item, field, ParameterRule::kCategoryCount, item.words[0]);
}

Problem Assemble(const Items& items, model::ModelValues& m) {
  for (std::size_t line = 1; line <= kDataFileLines; ++line) {
    if (!items.item[line].given) {
      return model::BadInput("", std::string("missing ") +
                                     Describe(static_cast<ParameterField>(line)) + ": give " +
                                     kFlagOfLine[line] + " or an input data file");
    }
  }
  const auto& it = items.item;
  Problem e = SetCurve(it[1], ParameterField::kCurveX, m.x.a, m.x.b);
  if (!e) e = SetCurve(it[2], ParameterField::kCurveY, m.y.a, m.y.b);
  if (!e) e = SetCorrelations(it[3], m);
  if (!e) e = SetRatioItem(it[4], m);
  if (!e && it[5].source != kFlagOfLine[5]) {
    e = CheckCategoryLine(it[5], ParameterField::kCategoriesX, it[6].words.size());
  }
  if (!e) e = SetScale(it[6], ParameterField::kFpfX, m.fpfX);
  if (!e && it[7].source != kFlagOfLine[7]) {
    e = CheckCategoryLine(it[7], ParameterField::kCategoriesY, it[8].words.size());
  }
  if (!e) e = SetScale(it[8], ParameterField::kFpfY, m.fpfY);
  return e;
}

// The remaining rules (the FPFs' range and order) by the model's one
// validator, each named by the item it concerns.
model::Result<model::Model> Validate(const Items& items, const model::ModelValues& values) {
  model::FieldNames names;
  for (std::size_t line = 1; line <= kDataFileLines; ++line) names[line] = items.item[line].source;
  return model::MakeModel(values, names);
}

}  // namespace

model::Result<model::Model> ReadStudy(const StudyFlags& flags) {
  Items items;
  if (flags.fitted) {
    for (std::size_t line = 1; line <= kDataFileLines; ++line) {
      items.item[line] = {flags.fittedSource, Words((*flags.fitted)[line - 1], ' '), true};
    }
  } else if (!flags.file.empty()) {
    // The reader's messages name their file line themselves.
    if (std::string error = ReadDataFile(flags.file, items); !error.empty()) {
      return model::BadInput("", std::move(error));
    }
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
  model::ModelValues values;
  if (Problem problem = Assemble(items, values)) return *std::move(problem);
  return Validate(items, values);
}

}  // namespace deruvive::plan

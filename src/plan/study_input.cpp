#include "plan/study_input.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <utility>
#include <vector>

#include "datafile/file_reader.h"
#include "evaluation/validation.h"
#include "input/number_word.h"
#include "model/clinical_inputs.h"
#include "output/plan_text.h"
#include "plan/grid_options.h"
#include "vocabulary/shortest_decimal.h"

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
std::string ReadDataFile(const std::string& path, const std::optional<std::string>& text,
                         Items& items) {
  const std::string name = output::Escaped(path);
  const datafile::FileRead read =
      text ? datafile::ReadText(*text, name) : datafile::ReadFile(path, name);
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
// What gives each line when it is missing.
constexpr std::array<const char*, kDataFileLines + 1> kFlagsOfLine{"",
                                                                   "--x or --auc-x",
                                                                   "--y or --auc-y",
                                                                   "--r",
                                                                   "--ratio or --prevalence",
                                                                   "--fpf-x or --categories-x",
                                                                   "--fpf-x or --categories-x",
                                                                   "--fpf-y or --categories-y",
                                                                   "--fpf-y or --categories-y"};
// The flags that give a number of categories alone, by their file line.
constexpr std::array<const char*, kDataFileLines + 1> kFlagOfCategories{
    "", "", "", "", "", "--categories-x", "", "--categories-y", ""};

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

// --- the items in the terms of a plan -------------------------------------------

// The values that flags give in other terms than the file's: a curve from
// its area, the ratio from the prevalence, a number of categories whose
// FPFs are placed once the curve and the ratio are known.
struct Derived {
  std::optional<model::Curve> x, y;
  std::optional<float> ratio;
  std::optional<int> categoriesX, categoriesY;
};

// A prevalence the ratio's 32 bits hold with room: from 1 in a million to
// all but 1 in a million cases.
constexpr FractionLimits kPrevalences{0.000001, 0.999999, "from 0.000001 to 0.999999"};

// The one number of `text`, within `limits`.
Problem OneFraction(const std::string& text, const char* flag, const char* what,
                    const FractionLimits& limits, double& value) {
  const Parsed<double> parsed = ParseFractions(text, what, limits);
  if (!parsed.error.empty()) return model::BadInput(flag, parsed.error);
  if (parsed.values.size() != 1) {
    return model::BadInput(
        flag, std::string("give one number, not ") + std::to_string(parsed.values.size()));
  }
  value = parsed.values.front();
  return std::nullopt;
}

// The curve whose area is `areaText`, with 'B' `bText` (1 unless given).
Problem CurveFromArea(const std::optional<std::string>& areaText,
                      const std::optional<std::string>& bText, const char* areaFlag,
                      const char* bFlag, const char* curveFlag,
                      const std::optional<std::string>& curve, std::optional<model::Curve>& into) {
  if (!areaText) {
    if (bText) {
      return model::BadInput(bFlag, std::string("goes with ") + areaFlag + "; with " + curveFlag +
                                        " give 'B' as its second number");
    }
    return std::nullopt;
  }
  if (curve) {
    return model::BadInput(areaFlag, std::string("give either ") + curveFlag + " ('A','B') or " +
                                         areaFlag + " (with " + bFlag + "), not both");
  }
  double area = 0.0;
  if (Problem e =
          OneFraction(*areaText, areaFlag, "an area under the ROC curve", kFractions, area)) {
    return e;
  }
  float b = 1.0f;
  if (bText) {
    const NumberWord word = ParseNumberWord(*bText);
    if (!word.valid) {
      return model::BadInput(bFlag, "'" + output::Escaped(*bText) +
                                        "' is not a number written with digits, an optional "
                                        "leading minus sign and at most one decimal point");
    }
    if (!IsValidCurveB(word.value)) {
      return model::BadInput(bFlag, "'B' must be greater than 0, not " + output::Escaped(*bText) +
                                        ": 'B' is a ratio of standard deviations");
    }
    b = word.value;
  }
  // A in double from the area and B's typed decimal, then held in 32 bits.
  into = model::Curve{static_cast<float>(model::BinormalAOfArea(area, TypedValue(b))), b};
  return std::nullopt;
}

Problem Categories(const std::optional<std::string>& text, const char* flag,
                   std::optional<int>& into) {
  if (!text) return std::nullopt;
  int k = 0;
  for (int candidate = kMinCategories; candidate <= kMaxCategories; ++candidate) {
    if (*text == std::to_string(candidate)) k = candidate;
  }
  if (k == 0) {
    return model::BadInput(
        flag, "'" + output::Escaped(*text) + "' is not a number of categories from 3 to 10");
  }
  into = k;
  return std::nullopt;
}

Problem ReadDerived(const StudyFlags& f, Derived& d) {
  if (Problem e = CurveFromArea(f.areaX, f.bX, "--auc-x", "--b-x", "--x", f.curveX, d.x)) return e;
  if (Problem e = CurveFromArea(f.areaY, f.bY, "--auc-y", "--b-y", "--y", f.curveY, d.y)) return e;
  if (f.prevalence) {
    if (f.ratio) {
      return model::BadInput("--prevalence", "give either --ratio or --prevalence, not both");
    }
    double p = 0.0;
    if (Problem e = OneFraction(*f.prevalence, "--prevalence", "a prevalence", kPrevalences, p)) {
      return e;
    }
    d.ratio = static_cast<float>(model::RatioOfPrevalence(p));
  }
  if (Problem e = Categories(f.categoriesX, "--categories-x", d.categoriesX)) return e;
  return Categories(f.categoriesY, "--categories-y", d.categoriesY);
}

// The shortest decimal that reads back as `value`, without an exponent, so
// that it can be typed.
std::string TypableDecimal(float value) {
  return ShortestFixedText(value);
}

// `fpf` to 4 significant digits, as a decimal that can be typed.
std::string FourDigits(double fpf) {
  const int decimals = std::max(0, 3 - static_cast<int>(std::floor(std::log10(fpf))));
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, fpf);
  std::string s = text;
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s;
}

// The FPFs of `k` categories of `curve` placed by equal shares of all cases,
// each rounded to 4 significant digits and read as a typed FPF is, so that
// the FPFs printed are exactly those used and can be typed back with
// --fpf-x; an error when they are not increasing fractions (a curve and a
// prevalence that put nearly every case at one end).
Problem PlaceFpfs(const model::Curve& curve, float ratio, int k, const char* flag,
                  std::vector<float>& fpfs) {
  const std::vector<double> placed = model::EqualShareFpfs(TypedValue(curve.a), TypedValue(curve.b),
                                                           model::PrevalenceOf(ratio), k);
  fpfs.clear();
  for (const double f : placed) {
    const NumberWord word = f > 0.0 && f < 1.0 ? ParseNumberWord(FourDigits(f)) : NumberWord{};
    if (!word.valid || !IsValidFpf(word.value) || (!fpfs.empty() && !(word.value > fpfs.back()))) {
      return model::BadInput(flag, "the FPFs that give each of the " + std::to_string(k) +
                                       " categories an equal share of all cases are not "
                                       "distinct fractions between 0 and 1 in 4 digits (the "
                                       "curve and the prevalence put nearly every case at one "
                                       "end); give the FPFs instead");
    }
    fpfs.push_back(word.value);
  }
  return std::nullopt;
}

// A number of categories given with the FPFs: they must agree.
Problem CheckCategoriesGiven(const std::optional<int>& k, const char* flag, const char* fpfFlag,
                             std::size_t fpfCount) {
  if (!k || static_cast<std::size_t>(*k - 1) == fpfCount) return std::nullopt;
  return model::BadInput(flag, std::to_string(*k) + " categories need " + std::to_string(*k - 1) +
                                   " FPFs, but " + fpfFlag + " gives " + std::to_string(fpfCount));
}

// Lines 5 and 6 (or 7 and 8): the FPFs given, checked against a number of
// categories, or placed for the number of categories given alone.
Problem SetCategories(const std::array<ItemText, kDataFileLines + 1>& it,
                      const std::optional<int>& k, std::size_t line, ParameterField categoriesField,
                      const model::Curve& curve, float ratio, std::vector<float>& fpfs) {
  const ItemText& count = it[line];
  const ItemText& list = it[line + 1];
  const auto fpfField = static_cast<ParameterField>(line + 1);
  if (count.source == kFlagOfCategories[line]) {
    return PlaceFpfs(curve, ratio, *k, kFlagOfCategories[line], fpfs);
  }
  if (list.source == kFlagOfLine[line + 1]) {
    if (Problem e = CheckCategoriesGiven(k, kFlagOfCategories[line], kFlagOfLine[line + 1],
                                         list.words.size())) {
      return e;
    }
  } else if (Problem e = CheckCategoryLine(count, categoriesField, list.words.size())) {
    return e;
  }
  return SetScale(list, fpfField, fpfs);
}

Problem Assemble(const Items& items, const Derived& d, model::ModelValues& m) {
  for (std::size_t line = 1; line <= kDataFileLines; ++line) {
    if (!items.item[line].given) {
      return model::BadInput("", std::string("missing ") +
                                     Describe(static_cast<ParameterField>(line)) + ": give " +
                                     kFlagsOfLine[line] + ", or an input data file");
    }
  }
  const auto& it = items.item;
  Problem e;
  if (d.x) {
    m.x = *d.x;
  } else {
    e = SetCurve(it[1], ParameterField::kCurveX, m.x.a, m.x.b);
  }
  if (d.y) {
    m.y = *d.y;
  } else if (!e) {
    e = SetCurve(it[2], ParameterField::kCurveY, m.y.a, m.y.b);
  }
  if (d.ratio) m.ratio = *d.ratio;
  if (!e) e = SetCorrelations(it[3], m);
  if (!e && !d.ratio) e = SetRatioItem(it[4], m);
  if (!e)
    e = SetCategories(it, d.categoriesX, 5, ParameterField::kCategoriesX, m.x, m.ratio, m.fpfX);
  if (!e)
    e = SetCategories(it, d.categoriesY, 7, ParameterField::kCategoriesY, m.y, m.ratio, m.fpfY);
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
    if (std::string error = ReadDataFile(flags.file, flags.fileText, items); !error.empty()) {
      return model::BadInput("", std::move(error));
    }
  }
  Derived derived;
  if (Problem problem = ReadDerived(flags, derived)) return *std::move(problem);
  TakeFlag(flags.curveX, "--x", items.item[1]);
  TakeFlag(flags.curveY, "--y", items.item[2]);
  TakeFlag(flags.correlations, "--r", items.item[3]);
  TakeFlag(flags.ratio, "--ratio", items.item[4]);
  if (derived.x) items.item[1] = {"--auc-x", {}, true};
  if (derived.y) items.item[2] = {"--auc-y", {}, true};
  if (derived.ratio) items.item[4] = {"--prevalence", {}, true};
  if (flags.fpfX) {
    TakeFlag(flags.fpfX, "--fpf-x", items.item[6]);
    items.item[5] = {"--fpf-x", {}, true};
  } else if (derived.categoriesX) {
    items.item[5] = items.item[6] = {"--categories-x", {}, true};
  }
  if (flags.fpfY) {
    TakeFlag(flags.fpfY, "--fpf-y", items.item[8]);
    items.item[7] = {"--fpf-y", {}, true};
  } else if (derived.categoriesY) {
    items.item[7] = items.item[8] = {"--categories-y", {}, true};
  }
  model::ModelValues values;
  if (Problem problem = Assemble(items, derived, values)) return *std::move(problem);
  return Validate(items, values);
}

bool FpfsPlaced(const StudyFlags& flags, Condition c) {
  return c == Condition::kX ? flags.categoriesX && !flags.fpfX : flags.categoriesY && !flags.fpfY;
}

std::vector<std::string> PlacementNotes(const StudyFlags& flags, const model::Model& model) {
  std::vector<std::string> notes;
  for (const Condition c : {Condition::kX, Condition::kY}) {
    if (!FpfsPlaced(flags, c)) continue;
    const bool x = c == Condition::kX;
    std::string note = std::string(x ? "--categories-x " : "--categories-y ") +
                       std::to_string(model.categories(c)) + ": the FPFs of condition " +
                       (x ? "X" : "Y") +
                       " placed so that each category holds an equal share of all cases under "
                       "the model: " +
                       (x ? "--fpf-x " : "--fpf-y ");
    const std::vector<float>& fpfs = model.fpf(c);
    for (std::size_t i = 0; i < fpfs.size(); ++i) {
      note += (i == 0 ? "" : ",") + TypableDecimal(fpfs[i]);
    }
    notes.push_back(std::move(note));
  }
  return notes;
}

}  // namespace deruvive::plan

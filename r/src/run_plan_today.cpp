/*
 * Answers the power and size commands: the entry point turns away other commands and any input
 * bytes, then the flags are read in order into plain model and design values. Once all six model
 * flags are seen, these values become a Model and a Design, from which the table is computed. Flag
 * text is split at commas and parsed item by item, and the first item, flag or step that fails
 * ends the run with its error.
 */
#include "run_plan_today.h"

#include <charconv>
#include <optional>
#include <string>
#include <vector>

namespace deruvive {
namespace {

// Keeps empty items, so "1,,2" gives three and "" gives one. The result thus has at least one
// item, which lets the callers below use at(0).
std::vector<std::string> Items(const std::string& word) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = word.find(',', at);
    items.push_back(word.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) return items;
    at = end + 1;
  }
}

PlanError NotANumber(const std::string& flag, const std::string& item) {
  return model::BadInput("--" + flag, "'" + item +
                                          "' is not a number written with digits, an optional "
                                          "leading minus sign and at most one decimal point");
}

// Only the first word is read, and a flag without words counts as one empty item. These values are
// in single precision from the start, while Doubles reads its numbers in double.
Result<std::vector<float>> Floats(const Flag& flag) {
  std::vector<float> values;
  for (const std::string& item : Items(flag.words.empty() ? "" : flag.words[0])) {
    const std::optional<float> v = ReadNumber(item);
    if (!v) return NotANumber(flag.name, item);
    values.push_back(*v);
  }
  return values;
}

Result<std::vector<double>> Doubles(const Flag& flag) {
  std::vector<double> values;
  for (const std::string& item : Items(flag.words.empty() ? "" : flag.words[0])) {
    double v = 0;
    const auto [end, fault] = std::from_chars(item.data(), item.data() + item.size(), v);
    // Parsing must reach the end of the item: "0.1x" gives 0.1 but stops before the x, so it is
    // refused.
    if (fault != std::errc() || end != item.data() + item.size()) {
      return NotANumber(flag.name, item);
    }
    values.push_back(v);
  }
  return values;
}

Result<std::vector<int>> Sizes(const Flag& flag) {
  std::vector<int> values;
  for (const std::string& item : Items(flag.words.empty() ? "" : flag.words[0])) {
    int v = 0;
    const auto [end, fault] = std::from_chars(item.data(), item.data() + item.size(), v);
    // "50.5" stops at the point and is refused, as is a number too large for int, which from_chars
    // reports in fault.
    if (fault != std::errc() || end != item.data() + item.size()) {
      return model::BadInput("--sizes",
                             "'" + item + "' is not a whole number of cases from 1 to 1000000");
    }
    values.push_back(v);
  }
  return values;
}

template <class T, class Named>
Result<std::vector<T>> Names(const Flag& flag, Named named) {
  std::vector<T> values;
  for (const std::string& item : Items(flag.words.empty() ? "" : flag.words[0])) {
    const std::optional<T> v = named(item);
    if (!v) return model::BadInput("--" + flag.name, "'" + item + "' is not known");
    values.push_back(*v);
  }
  return values;
}

// Returns from the function it is used in when the expression fails, so that function must return
// a Result. The braces let it be used repeatedly in one scope.
#define TAKE(target, expression)            \
  {                                         \
    auto taken = (expression);              \
    if (!taken.ok()) return taken.error();  \
    target = std::move(taken).value();      \
  }

Result<Outcome> Run(std::string_view command, const Flags& flags) {
  ModelValues m;
  DesignValues d;
  // Indexed in the order of kModelFlags below; the two must change together.
  bool haveModel[6] = {};
  for (const Flag& f : flags) {
    std::vector<float> v;
    if (f.name == "x" || f.name == "y" || f.name == "r" || f.name == "ratio") {
      TAKE(v, Floats(f));
      // The count is checked before v[1] is read: x, y and r are pairs, and ratio is one number.
      const std::size_t needed = f.name == "ratio" ? 1 : 2;
      if (v.size() != needed) return model::BadInput("--" + f.name, "give " + std::to_string(needed) + " numbers");
      if (f.name == "x") { m.x = {v[0], v[1]}; haveModel[0] = true; }
      if (f.name == "y") { m.y = {v[0], v[1]}; haveModel[1] = true; }
      if (f.name == "r") { m.rNegative = v[0]; m.rPositive = v[1]; haveModel[2] = true; }
      if (f.name == "ratio") { m.ratio = v[0]; haveModel[3] = true; }
    } else if (f.name == "fpf-x") {
      TAKE(m.fpfX, Floats(f));
      haveModel[4] = true;
    } else if (f.name == "fpf-y") {
      TAKE(m.fpfY, Floats(f));
      haveModel[5] = true;
    } else if (f.name == "tests") {
      if (!f.words.empty() && f.words[0] == "all") continue;
      TAKE(d.testKinds, Names<TestKind>(f, TestKindNamed));
    } else if (f.name == "method") {
      if (!f.words.empty() && f.words[0] == "both") {
        d.methods = {Method::kApprox, Method::kExact};
        continue;
      }
      TAKE(d.methods, Names<Method>(f, MethodNamed));
    } else if (f.name == "alternative") {
      std::vector<Alternative> a;
      TAKE(a, Names<Alternative>(f, AlternativeNamed));
      d.alternative = a.at(0);
    } else if (f.name == "tpf-fpf") {
      TAKE(d.tpfFpfs, Doubles(f));
    } else if (f.name == "alpha") {
      TAKE(d.alphas, Doubles(f));
    } else if (f.name == "power") {
      TAKE(d.targets, Doubles(f));
    } else if (f.name == "margin") {
      std::vector<double> margin;
      TAKE(margin, Doubles(f));
      d.margin = margin.at(0);
    } else if (f.name == "sizes" && command == "power") {
      TAKE(d.negativeCases, Sizes(f));
    } else {
      // A sizes flag given to the size command also ends here, as the branch above takes it for
      // power alone.
      return model::BadInput("--" + f.name, "is not yet an option of this package's " +
                                                std::string(command));
    }
  }
  static const char* const kModelFlags[6] = {"--x", "--y", "--r", "--ratio", "--fpf-x", "--fpf-y"};
  // Goes through the flags in a fixed order, so with y and ratio both absent the error names --y.
  for (int i = 0; i < 6; ++i) {
    if (!haveModel[i]) return model::BadInput(kModelFlags[i], "missing");
  }
  // Empty means the flag was not given, since a parsed list holds at least one number.
  if (d.tpfFpfs.empty()) d.tpfFpfs = {0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  Outcome outcome;
  Result<Model> made = MakeModel(m);
  if (!made.ok()) return made.error();
  Result<Design> design = MakeDesign(d, &outcome.notes);
  if (!design.ok()) return design.error();
  // RunPlan lets only power and size through, so anything but power is size here.
  Result<ResultTable> table = command == "power" ? Power(made.value(), design.value())
                                                 : Size(made.value(), design.value());
  if (!table.ok()) return table.error();
  outcome.table = std::move(table).value();
  return outcome;
}

}  // namespace

Result<Outcome> RunPlan(std::string_view command, const Flags& flags, std::string_view input) {
  if (command != "power" && command != "size") {
    return model::BadInput("", "the command " + std::string(command) + " is not yet in this package");
  }
  if (!input.empty()) return model::BadInput("", "a study file is not yet read by this package");
  return Run(command, flags);
}

}  // namespace deruvive

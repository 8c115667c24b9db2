/*
 * Turns a command's option texts into a checked request and gathers the notes, warnings and exit
 * status around its run. PrepareRequest handles what can be settled without a study. With totals
 * given, ApplyTotals has to follow once the model's ratio is known, because until then the design
 * holds totals where it should hold negative cases. ApplyTotals and DescribeStudy both add to the
 * request's notes, so WriteNotes belongs after them. Errors travel as model::PlanError values,
 * usually naming the flag at fault, until Failed prints one and wraps it in an Ending, which
 * ExitStatus turns into a number.
 */
#include "plan/command_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <set>
#include <utility>

#include "model/clinical_inputs.h"
#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "plan/grid_options.h"
#include "plan/large_sample_warning.h"

namespace deruvive::plan {
namespace {

// The largest total of --total-sizes: its negative cases are checked against
// the largest size once the ratio is known.
constexpr int kLargestTotal = 1000000000;

// The values of a parsed list, or its error named by `flag`.
template <class T>
bool Take(const Parsed<T>& parsed, std::vector<T>& into, std::optional<model::PlanError>& error,
          const char* flag) {
  // On an error `into` keeps what it held, and the false result stops the caller's chain of || at
  // this flag.
  if (!parsed.error.empty()) {
    error = model::BadInput(flag, parsed.error);
    return false;
  }
  into = parsed.values;
  return true;
}

// The values a margin takes: a difference of two areas or two TPFs.
constexpr FractionLimits kMargins{0.0, 1.0 - std::numeric_limits<double>::epsilon() / 2.0,
                                  "from 0 to below 1"};

// The margin of a margin alternative into `v`, and the tests it applies to:
// the area and TPF tests, which is what "all" (the default) means with a
// margin; the bivariate test, which has no natural scale for one, named
// with a margin, is an error, as are a margin without such an alternative
// and such an alternative without a margin.
std::optional<model::PlanError> TakeMargin(const Options& o, model::DesignValues& v) {
  // Leaving here keeps v.testKinds as parsed: the bivariate test is dropped only under an
  // alternative that takes a margin.
  if (!HasMargin(v.alternative)) {
    if (o.margin.empty()) return std::nullopt;
    return model::BadInput("--margin",
                           "a margin is used only with --alternative non-inferior "
                           "or equivalent");
  }
  const std::string alternative = Name(v.alternative);
  if (o.margin.empty()) {
    return model::BadInput("--alternative", alternative +
                                                " needs --margin D, the difference on the natural "
                                                "scale, e.g. --margin 0.05");
  }
  // The parser reads a list, so a single value is enforced apart, by the count below, which
  // front() relies on. The upper limit of kMargins, 1 - 2^-53, is the largest double below 1.
  const Parsed<double> margin = ParseFractions(o.margin, "a margin", kMargins);
  if (!margin.error.empty()) return model::BadInput("--margin", margin.error);
  if (margin.values.size() != 1) return model::BadInput("--margin", "give one margin");
  v.margin = margin.values.front();
  // The kept tests stay in the order they were parsed. Whether the bivariate test was asked for by
  // name is read from the option's text, since the parsed list no longer tells "all" from the same
  // tests written out: "all" drops it silently, a list naming it is refused.
  std::vector<TestKind> kinds;
  for (const TestKind kind : v.testKinds) {
    if (kind != TestKind::kBivariate) {
      kinds.push_back(kind);
    } else if (o.tests != "all") {
      return model::BadInput("--tests", "the bivariate test has no margin: with --alternative " +
                                            alternative + " use --tests area, tpf or area,tpf");
    }
  }
  v.testKinds = kinds;
  return std::nullopt;
}

}  // namespace

// Returns "" when the request may run, else the message to show. Factors of 3, 1 and 4 give a
// product of 12 and a breakdown of the form "3 tests x 1 level x 4 sizes", each count worded by
// its factor's `one` or `many`.
std::string LargeRequestError(const std::vector<Factor>& factors, std::int64_t limit,
                              const char* counted, bool large) {
  // With `large` no limit applies, so the product is not even formed.
  if (large) return "";
  // The product saturates rather than wraps: any count past the limit is refused.
  std::int64_t product = 1;
  std::string how;
  for (const Factor& f : factors) {
    const auto count = static_cast<std::int64_t>(f.count);
    // The division asks whether the multiplication would overflow before doing it, since signed
    // overflow is undefined. The test for 0 comes first to keep the division defined; a factor of
    // 0 makes the product 0, even after it has saturated. Once at the maximum, a factor of 1 or
    // more leaves it there.
    product = count != 0 && product > std::numeric_limits<std::int64_t>::max() / count
                  ? std::numeric_limits<std::int64_t>::max()
                  : product * count;
    how += (how.empty() ? "" : " x ") + std::to_string(f.count) + " " +
           (f.count == 1 ? f.one : f.many);
  }
  // The limit itself is still allowed.
  if (product <= limit) return "";
  return "the request gives " + std::to_string(product) + " " + counted + " (" + how +
         "), more than " + std::to_string(limit) + ": give --large to run it";
}

// The match is exact, case included: "CSV" is refused.
model::Result<output::Format> ParseFormat(const std::string& text) {
  if (text == "text") return output::Format::kText;
  if (text == "csv") return output::Format::kCsv;
  if (text == "json") return output::Format::kJson;
  return model::BadInput("--format", "'" + text + "' is not a format: use text, csv or json");
}

// `withTargets` says whether the command takes target powers; without it o.targets is not read and
// v.targets keeps its initial value.
model::Result<Prepared> PrepareRequest(const Options& o, bool withTargets) {
  model::DesignValues v;
  std::optional<model::PlanError> error;
  std::vector<Alternative> alternative;
  std::vector<int> totals;
  // Tested before either list is parsed, so that giving both is reported as such even when one of
  // them is malformed.
  if (!o.sizes.empty() && !o.totalSizes.empty()) {
    return model::BadInput("--total-sizes",
                           "give either --sizes (actually negative cases) or --total-sizes (all "
                           "cases), not both");
  }
  // The || operators run from left to right and stop at the first Take that fails, so the error
  // returned is that of the first bad flag in this order, and `error` is set whenever the branch
  // is entered. An empty --sizes or --total-sizes is skipped rather than parsed, which leaves its
  // list as it was.
  if (!Take(ParseFractions(o.tpfFpfs, "an FPF", kTestLevels), v.tpfFpfs, error, "--tpf-fpf") ||
      !Take(ParseTestKinds(o.tests), v.testKinds, error, "--tests") ||
      !Take(ParseFractions(o.alphas, "an alpha level", kTestLevels), v.alphas, error, "--alpha") ||
      !Take(ParseMethods(o.method), v.methods, error, "--method") ||
      !Take(ParseAlternative(o.alternative), alternative, error, "--alternative") ||
      (!o.sizes.empty() && !Take(ParseSizes(o.sizes), v.negativeCases, error, "--sizes")) ||
      (!o.totalSizes.empty() &&
       !Take(ParseSizes(o.totalSizes, kLargestTotal, "a whole number of cases in all"), totals,
             error, "--total-sizes")) ||
      (withTargets && !Take(ParseFractions(o.targets, "a target power", kTargetPowers), v.targets,
                            error, "--power"))) {
    return *error;
  }
  v.alternative = alternative.front();
  // Needs the alternative and the tests already in `v`, and must come before MakeDesign, which is
  // to see the tests left after the bivariate one is dropped.
  if (std::optional<model::PlanError> e = TakeMargin(o, v); e) return *e;
  Prepared p;
  p.design =
      model::MakeDesign(v, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"}, p.notes);
  model::Result<output::Format> format = ParseFormat(o.format);
  if (!format.ok()) return format.error();
  p.format = format.value();
  // Copies the totals before the next statement moves them away; in the other order the design
  // would not get them.
  if (!totals.empty()) p.design.negativeCases = totals;  // counted as sizes until ApplyTotals
  p.totals = std::move(totals);
  if (o.names) {
    model::Result<output::ConditionNames> names = ParseNames(*o.names);
    if (!names.ok()) return names.error();
    p.names = names.value();
  }
  return p;
}

// Pilot ratings win over a study file when both are set.
std::string SourceOf(const Options& o) {
  if (!o.pilot.ratings.empty()) return "fit of " + ShownRatingsName(o.pilot.ratings);
  return o.study.file;
}

// Adds advice to an error about a study file whose content looks like ratings, the likely sign of
// a file given to the wrong argument. The error comes back unchanged when there is no file or when
// the study was fitted.
model::PlanError WithRatingsHint(model::PlanError error, const StudyFlags& study) {
  if (study.file.empty() || study.fitted) return error;
  // Text already in memory, as Embed supplies it, is examined directly; only without it is the
  // file's name used.
  if (!(study.fileText ? TextLooksLikeRatings(*study.fileText) : LooksLikeRatings(study.file))) {
    return error;
  }
  const std::string shown = output::Escaped(study.file);
  const std::string word = ShellWord(study.file);
  error.message += "; " + shown + " looks like a ratings file: use deruvive-plan fit " + word +
                   ", or --pilot " + word;
  return error;
}

namespace {

// A name without its blanks at either end.
std::string Trimmed(const std::string& text) {
  // Only spaces are removed. In "  CT " the first other character is at 2 and the last at 3, so 3
  // - 2 + 1 = 2 characters are kept. A tab at an end stays and is then refused by NameFault as a
  // control character.
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

constexpr std::size_t kLongestName = 40;

// What is wrong with one name, or "".
std::string NameFault(const std::string& name) {
  if (name.empty()) return "a name is empty";
  if (name.size() > kLongestName) {
    return "'" + output::Escaped(name) + "' is longer than " + std::to_string(kLongestName) +
           " characters";
  }
  for (const char c : name) {
    // Where char is signed, the bytes of a UTF-8 letter outside ASCII are negative and would pass
    // for values below 0x20; as unsigned char they are 0x80 or more and are accepted.
    const auto code = static_cast<unsigned char>(c);
    if (code < 0x20 || code == 0x7F) {
      return "'" + output::Escaped(name) + "' holds a control character";
    }
  }
  return "";
}

// The first few of a list of items, and how many it holds in all.
struct Examples {
  static constexpr std::size_t kShown = 5;
  std::vector<std::string> shown;
  std::size_t count = 0;

  void Add(std::string item) {
    // `count` rises for each item while only the first kShown are stored, so a very long list
    // costs five strings. After 8 items Text lists five and ends with "and 3 more".
    if (count++ < kShown) shown.push_back(std::move(item));
  }
  // "a, b, c and 3 more".
  std::string Text() const {
    std::string list;
    for (std::size_t i = 0; i < shown.size(); ++i) list += (i == 0 ? "" : ", ") + shown[i];
    if (count > shown.size()) list += " and " + std::to_string(count - shown.size()) + " more";
    return list;
  }
};

}  // namespace

model::Result<output::ConditionNames> ParseNames(const std::string& text) {
  // Exactly one comma is required, the second search starting just past the first. "CT," gets
  // through here and is refused in CheckedNames for its empty second name.
  const std::size_t comma = text.find(',');
  if (comma == std::string::npos || text.find(',', comma + 1) != std::string::npos) {
    return model::BadInput("--names", "'" + output::Escaped(text) +
                                          "' is not two names separated by one comma, as in "
                                          "\"CT,MRI\"");
  }
  return CheckedNames(text.substr(0, comma), text.substr(comma + 1), "--names");
}

model::Result<output::ConditionNames> CheckedNames(const std::string& x, const std::string& y,
                                                   const std::string& field) {
  output::ConditionNames names{Trimmed(x), Trimmed(y)};
  // X is checked before Y, so when both names are faulty the message is about X.
  for (const std::string* name : {&names.x, &names.y}) {
    if (std::string fault = NameFault(*name); !fault.empty()) {
      return model::BadInput(field, std::move(fault));
    }
  }
  // Compared after trimming, so "CT, CT" is refused; case counts, so "CT,ct" is accepted.
  if (names.x == names.y) {
    return model::BadInput(field, "the two conditions need different names, not '" +
                                      output::Escaped(names.x) + "' twice");
  }
  return names;
}

// Replaces the totals standing in design.negativeCases by the negative cases of the study chosen
// for each, in the order given and without repeats. On an error `prepared` is left unchanged, as
// notes and sizes are stored only after the loop. Meant to be called once per request:
// prepared.totals is not cleared, so another call would add the notes again.
std::optional<model::PlanError> ApplyTotals(Prepared& prepared, const model::Model& model,
                                            Method counting) {
  if (prepared.totals.empty()) return std::nullopt;
  std::vector<int> negatives;
  std::set<int> seen;  // so that a million totals take no longer than sorting them
  Examples replaced;
  Examples repeated;
  for (const int total : prepared.totals) {
    const model::StudySize s = model::StudyOfTotal(model, counting, total);
    // A size of 0 stands for no study found within the largest size searched.
    if (s.negativeCases == 0) {
      return model::BadInput(
          "--total-sizes",
          std::to_string(total) + " cases in all need more than " +
              std::to_string(model::kLargestSearchedSize) +
              " actually negative cases at the ratio " +
              output::Shortest(static_cast<double>(model.ratio()), Method::kApprox));
    }
    // One count is widened before the addition, since the sum of two ints can overflow. At a ratio
    // of 1 both groups are equal, so a total of 101 cannot be met; by the rule in the note below
    // it becomes 51 + 51 and is listed as "101 by 102".
    const std::int64_t met = static_cast<std::int64_t>(s.negativeCases) + s.positiveCases;
    if (met != total) replaced.Add(std::to_string(total) + " by " + std::to_string(met));
    // Comes after the test for a replaced total, so one total can appear in both notes. With 101
    // and 102 at a ratio of 1, both give 51 negative cases: the first is kept, the second is
    // listed as repeated. The number listed is the total met, not the one asked for.
    if (!seen.insert(s.negativeCases).second) {
      repeated.Add(std::to_string(met));
      continue;
    }
    negatives.push_back(s.negativeCases);
  }
  if (replaced.count > 0) {
    prepared.notes.push_back(
        "--total-sizes: no study at the ratio " +
        output::Shortest(static_cast<double>(model.ratio()), Method::kApprox) + " has exactly " +
        (replaced.count == 1 ? "this total" : "these totals") +
        " (its positive cases are the negative cases x the ratio, rounded half up); the nearest "
        "total used, the larger of two equally near: " +
        replaced.Text());
  }
  if (repeated.count > 0) {
    prepared.notes.push_back("--total-sizes: totals that give the same study are used once: " +
                             repeated.Text());
  }
  prepared.design.negativeCases = std::move(negatives);
  return std::nullopt;
}

// Besides returning the description, appends the notes on the study's placement to `prepared`.
StudyDescription DescribeStudy(const Options& o, Prepared& prepared, const model::Model& model,
                               const std::optional<output::ConditionNames>& ratingsNames) {
  for (std::string& note : PlacementNotes(o.study, model))
    prepared.notes.push_back(std::move(note));
  // Names given with --names come first, then those that came with the ratings, then the defaults
  // of ConditionNames.
  const output::ConditionNames names =
      prepared.names ? *prepared.names : ratingsNames.value_or(output::ConditionNames{});
  return {names, {FpfsPlaced(o.study, Condition::kX), FpfsPlaced(o.study, Condition::kY)}};
}

void WriteNotes(const Prepared& prepared, std::ostream& err) {
  for (const std::string& note : prepared.notes) err << "deruvive-plan: note: " << note << "\n";
}

namespace {

// What the loss of significance of the report's 32-bit inversion means for
// the approximate method's numbers, or "" when they are not affected.
std::string ApproxCovarianceWarning(const planning::PowerModel& powerModel) {
  // Two separate signs are combined: the status of the inversion and whether its covariance is
  // positive definite. Either one alone is enough for a warning.
  const Evaluation& e = powerModel.evaluation();
  const bool positiveDefinite = powerModel.approxCovariancePositiveDefinite();
  const bool lost = e.inversion.status == CoreStatus::kLossOfSignificance;
  if (positiveDefinite && !lost) return "";
  // The step is counted from 0 and shown from 1, so a stored 2 reads "step 3". Without a loss the
  // text starts empty and the next branch supplies the subject of the sentence.
  std::string warning =
      lost ? "loss of significance in the inversion of the information matrix at step " +
                 std::to_string(e.inversion.step + 1) + ": "
           : "";
  // A covariance that is not positive definite is the graver case, as it leaves no approximate
  // result at all, so it decides the wording even when significance was lost too.
  if (!positiveDefinite) {
    warning += std::string(lost ? "it" : "the inversion of the information matrix") +
               " gives a covariance of the curve parameters that is not positive definite, so the "
               "approximate method gives no power and no size (shown as not computable)";
  } else {
    // Reached only with a loss of significance, so `warning` already holds the opening clause that
    // "that inverse" refers to.
    warning +=
        "the approximate method's powers and sizes, which rest on that inverse in 32-bit "
        "arithmetic, may be inaccurate";
  }
  return warning +
         "; use --method exact, which inverts each study's information in double precision";
}

}  // namespace

std::vector<std::string> Warnings(const planning::PowerModel& powerModel,
                                  const std::vector<Method>& methods) {
  const Evaluation& e = powerModel.evaluation();
  std::vector<std::string> warnings;
  // Reported whatever the methods are, unlike the covariance warning below, which is added only
  // when the approximate method is among those asked for.
  if (e.categoryTables.bivariateNormalFailures > 0) {
    warnings.push_back(std::to_string(e.categoryTables.bivariateNormalFailures) +
                       " bivariate normal probabilities could not be computed (a correlation of "
                       "magnitude 0.999999 or more)");
  }
  bool approx = false;
  for (const Method m : methods) approx = approx || m == Method::kApprox;
  if (const std::string w = ApproxCovarianceWarning(powerModel); approx && !w.empty()) {
    warnings.push_back(w);
  }
  return warnings;
}

namespace {

// The limits are compared strictly and written as floats, so a ratio of exactly 0.1f or 10 and a
// correlation of exactly 0.95f or -0.95f give no warning.
constexpr float kFewestPositivePerNegative = 0.1f;
constexpr float kMostPositivePerNegative = 10.0f;
constexpr float kLargestPlausibleCorrelation = 0.95f;

// The value as it was written (0.3f as 0.3).
std::string Typed(float value) {
  return output::Shortest(static_cast<double>(value), Method::kApprox);
}

std::string AreaWarning(const std::string& condition, float area, float a) {
  return "the area under the ROC curve of condition " + condition + " is " +
         FormatFNarrowest(area, 4) + ", below .5 ('A' is " + Typed(a) +
         "): the condition would rate actually negative cases as more likely positive than "
         "actually positive ones; check the sign of 'A'";
}

// The sign of `r` picks the wording: 0.97 gives "alike", -0.97 "in opposite order". The callers
// pass only magnitudes above the limit, so 0 does not arise.
std::string CorrelationWarning(const char* cases, float r) {
  return std::string("the correlation of the actually ") + cases + " cases, " + Typed(r) +
         ", is above 0.95 in magnitude: the two conditions would rate those cases almost " +
         (r > 0.0f ? "alike" : "in opposite order") +
         "; check it, since the power depends strongly on it";
}

}  // namespace

// These are warnings, not errors: nothing here stops the run. The areas are read from the
// evaluation the power model already holds, the ratio and correlations from its model.
std::vector<std::string> ImplausibleInputs(const planning::PowerModel& powerModel,
                                           const output::ConditionNames& names) {
  const model::Model& m = powerModel.model();
  const PowerAccumulators& results = powerModel.evaluation().powerAccumulators;
  std::vector<std::string> warnings;
  const std::string ratio =
      "the ratio of actually positive to actually negative cases, " + Typed(m.ratio()) + ", is ";
  // A ratio of 0.05 means 20 negative cases for each positive one, hence "more than ten times".
  if (m.ratio() < kFewestPositivePerNegative) {
    warnings.push_back(ratio +
                       "below 0.1: the study would have more than ten times as many actually "
                       "negative cases as actually positive ones");
  } else if (m.ratio() > kMostPositivePerNegative) {
    warnings.push_back(ratio +
                       "above 10: the study would have more than ten times as many actually "
                       "positive cases as actually negative ones");
  }
  if (results.areaX < 0.5f) warnings.push_back(AreaWarning(names.x, results.areaX, m.x().a));
  if (results.areaY < 0.5f) warnings.push_back(AreaWarning(names.y, results.areaY, m.y().a));
  // The magnitude is tested, as a correlation near -1 is as implausible as one near 1.
  if (std::fabs(m.rNegative()) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("negative", m.rNegative()));
  }
  if (std::fabs(m.rPositive()) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("positive", m.rPositive()));
  }
  return warnings;
}

// The doubts about the inputs come first, then those about the arithmetic.
std::vector<std::string> StudyWarnings(const planning::PowerModel& powerModel,
                                       const std::vector<Method>& methods,
                                       const output::ConditionNames& names) {
  std::vector<std::string> warnings = ImplausibleInputs(powerModel, names);
  for (std::string& w : Warnings(powerModel, methods)) warnings.push_back(std::move(w));
  return warnings;
}

Ending Finish(std::ostream& out, std::ostream& err) {
  // Text may still sit in the stream's buffer, and a full disk may show only when it is written
  // out. Testing the stream before the flush would miss that, so this has to follow the last write
  // of results.
  out.flush();
  if (out) return {};
  return Failed(err,
                model::NoResult(std::string("cannot write the results: ") + std::strerror(errno)));
}

// Gives 0 for a result, 2 for bad input and 1 for any other error; the kind of the error alone
// separates the last two.
int ExitStatus(const Ending& ending) {
  constexpr int kResult = 0;
  constexpr int kNoResult = 1;
  constexpr int kBadInput = 2;
  // A signal outranks an error. The sum follows the shells' convention: an interrupt, signal 2,
  // gives 130.
  if (ending.signal != 0) return 128 + ending.signal;
  if (!ending.error) return kResult;
  return ending.error->kind == model::PlanError::Kind::kBadInput ? kBadInput : kNoResult;
}

// Does nothing for a command run on its own. For an embedded one it checks that the argument
// parsed as the file is the name the caller gave, then puts the caller's text in the file's place.
std::optional<model::PlanError> Embed(const Embedding& embedding, StudyFlags& study,
                                      PilotFlags& pilot, bool ratingsArgument) {
  if (!embedding.embedded) return std::nullopt;
  const std::string& argument = ratingsArgument ? pilot.ratings : study.file;
  if (argument != embedding.fileName) {
    return model::BadInput("", "'" + output::Escaped(argument) +
                                   "' was read as the file to read: a switch takes no words, "
                                   "and the file is named apart");
  }
  // Both flags get the text, whichever of them held the argument.
  study.fileText = embedding.input;
  pilot.ratingsText = embedding.input;
  return std::nullopt;
}

// Prints the error and returns it as the command's ending. With a prefix, the prefix and the whole
// description become the message and the field is emptied, so that the caller holds the same words
// as were printed; the kind is kept because ExitStatus depends on it.
Ending Failed(std::ostream& err, model::PlanError error, const char* prefix) {
  err << "deruvive-plan: " << prefix << model::Describe(error) << "\n";
  // The error as written, for a program that embeds the command.
  if (*prefix != '\0') error = {error.kind, "", prefix + model::Describe(error)};
  return {std::move(error), 0, std::nullopt};
}

// Rows without a found size are left out, so the list can be shorter than `rows` and its positions
// need not match theirs. Equal sizes are kept as often as they occur.
std::vector<int> FoundSizes(const std::vector<planning::SizeRow>& rows) {
  std::vector<int> sizes;
  for (const planning::SizeRow& row : rows) {
    if (row.result.outcome == planning::SizeResult::Outcome::kFound) {
      sizes.push_back(row.result.negativeCases);
    }
  }
  return sizes;
}

}  // namespace deruvive::plan

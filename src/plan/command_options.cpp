#include "plan/command_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "plan/grid_options.h"
#include "plan/large_sample_warning.h"
#include "plan/option_checks.h"

namespace deruvive::plan {
namespace {

// The values of a parsed list, or its error named by `flag`.
template <class T>
bool Take(const Parsed<T>& parsed, std::vector<T>& into, std::optional<model::PlanError>& error,
          const char* flag) {
  if (!parsed.error.empty()) {
    error = model::BadInput(flag, parsed.error);
    return false;
  }
  into = parsed.values;
  return true;
}

}  // namespace

const char* const kFooter = R"(
Examples:
  deruvive-plan power STUDY.DAT
  deruvive-plan power STUDY.DAT --sizes 20:400:20 --alpha 0.05 --plot power.png
  deruvive-plan size STUDY.DAT --plot size.png --x-axis total --width 1050 --dpi 300
  deruvive-plan size STUDY.DAT --power 0.8,0.9 --tests bivariate,area
  deruvive-plan power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 \
      --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --method both --format csv
  deruvive-plan fit PILOT.CSV --save STUDY.DAT
  deruvive-plan size --pilot PILOT.CSV --power 0.8,0.9
  deruvive-plan simulate STUDY.DAT --sizes 50,100,200 --replicates 1000 --seed 7

STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line. --pilot RATINGS in place of STUDY fits
the pilot first (a one-line summary on standard error) and plans from the
model that fit --save would save; --columns, --reverse, --merge-x/-y and
--categories-x/-y say how to read the pilot, as they do for fit. Every number of every option is written
as the dialog reads numbers: digits, an optional leading minus sign and at
most one decimal point (no plus sign, no exponent); counts are digits only.
Alpha levels and TPF-test FPFs are from 0.000001 to below 1, target powers
above 0 and at most 0.999999; a value repeated in a list is used once.
Exit status: 0 results, 1 the model gives none, 2 bad input; a simulation
stopped by a signal, 128 + its number (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP);
a pipe whose reader has gone (| head) ends the program by SIGPIPE, status 141,
as for other Unix tools. Each subcommand's --help has its own options.)";

void AddStudyOptions(CLI::App& app, Options& o) {
  app.add_option("STUDY", o.study.file, "input data file saved by deruvive (8 lines)")
      ->check(NonEmpty());
  app.add_option("--x", o.study.curveX, "'A' and 'B' (above 0) of condition X, e.g. 1.5,0.8")
      ->check(NonEmpty());
  app.add_option("--y", o.study.curveY, "'A' and 'B' of condition Y, e.g. 1.2,1.1")
      ->check(NonEmpty());
  app.add_option("--r", o.study.correlations,
                 "correlations of the actually negative and positive cases, e.g. 0.3,0.5")
      ->check(NonEmpty());
  app.add_option("--ratio", o.study.ratio, "actually positive per actually negative case, e.g. 1")
      ->check(NonEmpty());
  app.add_option("--fpf-x", o.study.fpfX,
                 "the 2 to 9 increasing FPFs of condition X (3 to 10 categories), e.g. 0.1,0.3,0.6")
      ->check(NonEmpty());
  app.add_option("--fpf-y", o.study.fpfY, "the FPFs of condition Y, e.g. 0.2,0.5")
      ->check(NonEmpty());
  app.add_option("--pilot", o.pilot.ratings,
                 "fit the model to a pilot's ratings file, as fit does ('-': standard input), and "
                 "plan from the fitted model; --x, --y, --r, --ratio, --fpf-x and --fpf-y "
                 "override its fitted values")
      ->check(NonEmpty());
  AddRatingsOptions(app, o.pilot, "with --pilot: ");
}

void AddGridOptions(CLI::App& app, Options& o) {
  app.add_option("--tests", o.tests, "bivariate, area, tpf or all, comma-separated")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--tpf-fpf", o.tpfFpfs,
                 "FPFs at which the TPF test compares the curves, each from 0.000001 to below 1")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--alpha", o.alphas, "alpha levels, each from 0.000001 to below 1")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--alternative", o.alternative,
                 "two-sided, y-greater or y-less (area and TPF tests; the bivariate test is "
                 "two-sided)")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--method", o.method,
                 "approx (the report's arithmetic), exact (double precision, exact "
                 "distributions) or both")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--format", o.format, "text, csv or json")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--plot", o.plot, "write a plot of power against size to FILE (.svg, .png, .pdf)")
      ->check(NonEmpty());
  app.add_option_function<std::string>(
      "--title", [&o](const std::string& title) { o.plotFlags.title = title; },
      "the plot's title ('' for none; default: what it shows and the study file's name)");
  app.add_option("--x-axis", o.plotFlags.xAxis,
                 "what the plot's size axis counts: negative (actually negative cases) or total "
                 "(all cases)")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--width", o.plotFlags.width,
                 "the plot's width: pixels for .png, points (1/72 inch) for .svg and .pdf "
                 "(default: 3.5 inches a column of panels)")
      ->transform(WholeNumberIn(1, kMostPlotPixels));
  app.add_option("--height", o.plotFlags.height,
                 "the plot's height, in the units of --width (default: as the panels need)")
      ->transform(WholeNumberIn(1, kMostPlotPixels));
  app.add_option("--dpi", o.plotFlags.dpi,
                 "pixels per inch of a .png plot, " + std::to_string(kLeastDpi) + " to " +
                     std::to_string(kMostDpi) + " (default: " + std::to_string(kDefaultDpi) + ")")
      ->transform(WholeNumberIn(kLeastDpi, kMostDpi));
  app.add_flag("--large", o.large,
               "run a request of more than 10000000 result rows, or of more than 10000000000 "
               "simulated studies, which is otherwise refused");
}

std::string LargeRequestError(const std::vector<Factor>& factors, std::int64_t limit,
                              const char* counted, bool large) {
  if (large) return "";
  // The product saturates rather than wraps: any count past the limit is refused.
  std::int64_t product = 1;
  std::string how;
  for (const Factor& f : factors) {
    const auto count = static_cast<std::int64_t>(f.count);
    product = count != 0 && product > std::numeric_limits<std::int64_t>::max() / count
                  ? std::numeric_limits<std::int64_t>::max()
                  : product * count;
    how += (how.empty() ? "" : " x ") + std::to_string(f.count) + " " +
           (f.count == 1 ? f.one : f.many);
  }
  if (product <= limit) return "";
  return "the request gives " + std::to_string(product) + " " + counted + " (" + how +
         "), more than " + std::to_string(limit) + ": give --large to run it";
}

model::Result<output::Format> ParseFormat(const std::string& text) {
  if (text == "text") return output::Format::kText;
  if (text == "csv") return output::Format::kCsv;
  if (text == "json") return output::Format::kJson;
  return model::BadInput("--format", "'" + text + "' is not a format: use text, csv or json");
}

model::Result<Prepared> PrepareRequest(const Options& o, bool withTargets) {
  model::DesignValues v;
  std::optional<model::PlanError> error;
  std::vector<Alternative> alternative;
  if (!Take(ParseFractions(o.tpfFpfs, "an FPF", kTestLevels), v.tpfFpfs, error, "--tpf-fpf") ||
      !Take(ParseTestKinds(o.tests), v.testKinds, error, "--tests") ||
      !Take(ParseFractions(o.alphas, "an alpha level", kTestLevels), v.alphas, error, "--alpha") ||
      !Take(ParseMethods(o.method), v.methods, error, "--method") ||
      !Take(ParseAlternative(o.alternative), alternative, error, "--alternative") ||
      (!o.sizes.empty() && !Take(ParseSizes(o.sizes), v.negativeCases, error, "--sizes")) ||
      (withTargets && !Take(ParseFractions(o.targets, "a target power", kTargetPowers), v.targets,
                            error, "--power"))) {
    return *error;
  }
  v.alternative = alternative.front();
  Prepared p;
  p.design =
      model::MakeDesign(v, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"}, p.notes);
  model::Result<output::Format> format = ParseFormat(o.format);
  if (!format.ok()) return format.error();
  p.format = format.value();
  return p;
}

std::string SourceOf(const Options& o) {
  if (!o.pilot.ratings.empty()) return "fit of " + ShownRatingsName(o.pilot.ratings);
  return o.study.file;
}

model::PlanError WithRatingsHint(model::PlanError error, const StudyFlags& study) {
  if (study.file.empty() || study.fitted || !LooksLikeRatings(study.file)) return error;
  const std::string shown = output::Escaped(study.file);
  const std::string word = ShellWord(study.file);
  error.message += "; " + shown + " looks like a ratings file: use deruvive-plan fit " + word +
                   ", or --pilot " + word;
  return error;
}

void WriteNotes(const Prepared& prepared, std::ostream& err) {
  for (const std::string& note : prepared.notes) err << "deruvive-plan: note: " << note << "\n";
}

namespace {

// What the loss of significance of the report's 32-bit inversion means for
// the approximate method's numbers, or "" when they are not affected.
std::string ApproxCovarianceWarning(const planning::PowerModel& powerModel) {
  const Evaluation& e = powerModel.evaluation();
  const bool positiveDefinite = powerModel.approxCovariancePositiveDefinite();
  const bool lost = e.inversion.status == CoreStatus::kLossOfSignificance;
  if (positiveDefinite && !lost) return "";
  std::string warning =
      lost ? "loss of significance in the inversion of the information matrix at step " +
                 std::to_string(e.inversion.step + 1) + ": "
           : "";
  if (!positiveDefinite) {
    warning += std::string(lost ? "it" : "the inversion of the information matrix") +
               " gives a covariance of the curve parameters that is not positive definite, so the "
               "approximate method gives no power and no size (shown as not computable)";
  } else {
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

constexpr float kFewestPositivePerNegative = 0.1f;
constexpr float kMostPositivePerNegative = 10.0f;
constexpr float kLargestPlausibleCorrelation = 0.95f;

// The value as it was written (0.3f as 0.3).
std::string Typed(float value) {
  return output::Shortest(static_cast<double>(value), Method::kApprox);
}

std::string AreaWarning(const char* condition, float area, float a) {
  return std::string("the area under the ROC curve of condition ") + condition + " is " +
         FormatFNarrowest(area, 4) + ", below .5 ('A' is " + Typed(a) +
         "): the condition would rate actually negative cases as more likely positive than "
         "actually positive ones; check the sign of 'A'";
}

std::string CorrelationWarning(const char* cases, float r) {
  return std::string("the correlation of the actually ") + cases + " cases, " + Typed(r) +
         ", is above 0.95 in magnitude: the two conditions would rate those cases almost " +
         (r > 0.0f ? "alike" : "in opposite order") +
         "; check it, since the power depends strongly on it";
}

}  // namespace

std::vector<std::string> ImplausibleInputs(const planning::PowerModel& powerModel) {
  const model::Model& m = powerModel.model();
  const PowerAccumulators& results = powerModel.evaluation().powerAccumulators;
  std::vector<std::string> warnings;
  const std::string ratio =
      "the ratio of actually positive to actually negative cases, " + Typed(m.ratio()) + ", is ";
  if (m.ratio() < kFewestPositivePerNegative) {
    warnings.push_back(ratio +
                       "below 0.1: the study would have more than ten times as many actually "
                       "negative cases as actually positive ones");
  } else if (m.ratio() > kMostPositivePerNegative) {
    warnings.push_back(ratio +
                       "above 10: the study would have more than ten times as many actually "
                       "positive cases as actually negative ones");
  }
  if (results.areaX < 0.5f) warnings.push_back(AreaWarning("X", results.areaX, m.x().a));
  if (results.areaY < 0.5f) warnings.push_back(AreaWarning("Y", results.areaY, m.y().a));
  if (std::fabs(m.rNegative()) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("negative", m.rNegative()));
  }
  if (std::fabs(m.rPositive()) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("positive", m.rPositive()));
  }
  return warnings;
}

std::vector<std::string> StudyWarnings(const planning::PowerModel& powerModel,
                                       const std::vector<Method>& methods) {
  std::vector<std::string> warnings = ImplausibleInputs(powerModel);
  for (std::string& w : Warnings(powerModel, methods)) warnings.push_back(std::move(w));
  return warnings;
}

Ending Finish(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return {};
  return Failed(err,
                model::NoResult(std::string("cannot write the results: ") + std::strerror(errno)));
}

int ExitStatus(const Ending& ending) {
  constexpr int kResult = 0;
  constexpr int kNoResult = 1;
  constexpr int kBadInput = 2;
  if (ending.signal != 0) return 128 + ending.signal;
  if (!ending.error) return kResult;
  return ending.error->kind == model::PlanError::Kind::kBadInput ? kBadInput : kNoResult;
}

Ending Failed(std::ostream& err, model::PlanError error, const char* prefix) {
  err << "deruvive-plan: " << prefix << model::Describe(error) << "\n";
  return {std::move(error), 0};
}

}  // namespace deruvive::plan

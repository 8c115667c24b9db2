#include "plan/command_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <utility>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "plan/grid_options.h"
#include "plan/option_checks.h"

namespace deruvive::plan {
namespace {

template <class T>
bool Take(const Parsed<T>& parsed, std::vector<T>& into, std::string& error, const char* flag) {
  if (!parsed.error.empty()) {
    error = std::string(flag) + ": " + parsed.error;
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
  deruvive-plan size STUDY.DAT --power 0.8,0.9 --tests bivariate,area
  deruvive-plan power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 \
      --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --method both --format csv
  deruvive-plan fit PILOT.CSV --save STUDY.DAT
  deruvive-plan simulate STUDY.DAT --sizes 50,100,200 --replicates 1000 --seed 7

STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line. Every number of every option is written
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

namespace {

// The shortest text of a value, for the notes.
std::string Shortest(double value) {
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string TestName(const Test& test) {
  return Name(test.kind);
}

std::pair<TestKind, float> TestKey(const Test& test) {
  return {test.kind, test.fpf};
}

// Each list without its repeated values, each repeat noted.
void DropRepeatedValues(Prepared& p) {
  planning::PlanRequest& r = p.request;
  const auto itself = [](auto value) { return value; };
  DropRepeats(r.tests, "--tests", TestKey, TestName, p.notes);
  DropRepeats(r.alphas, "--alpha", itself, Shortest, p.notes);
  DropRepeats(
      r.negativeCases, "--sizes", itself, [](int n) { return std::to_string(n); }, p.notes);
  DropRepeats(r.targets, "--power", itself, Shortest, p.notes);
}

}  // namespace

Prepared PrepareRequest(const Options& o, bool withTargets) {
  Prepared p;
  planning::PlanRequest& r = p.request;
  std::vector<double> fpfs;
  if (!Take(ParseFractions(o.tpfFpfs, "an FPF", kTestLevels), fpfs, p.error, "--tpf-fpf")) {
    return p;
  }
  // The TPF test is evaluated at the FPF held in 32 bits.
  DropRepeats(
      fpfs, "--tpf-fpf", [](double f) { return static_cast<float>(f); }, Shortest, p.notes);
  std::vector<float> tpfFpfs;
  tpfFpfs.reserve(fpfs.size());
  for (const double f : fpfs) tpfFpfs.push_back(static_cast<float>(f));
  if (!Take(ParseTests(o.tests, tpfFpfs), r.tests, p.error, "--tests")) return p;
  if (!Take(ParseFractions(o.alphas, "an alpha level", kTestLevels), r.alphas, p.error,
            "--alpha")) {
    return p;
  }
  if (!Take(ParseMethods(o.method), r.methods, p.error, "--method")) return p;
  std::vector<Alternative> alternative;
  if (!Take(ParseAlternative(o.alternative), alternative, p.error, "--alternative")) return p;
  r.alternative = alternative.front();
  if (!o.sizes.empty() && !Take(ParseSizes(o.sizes), r.negativeCases, p.error, "--sizes")) {
    return p;
  }
  if (withTargets && !Take(ParseFractions(o.targets, "a target power", kTargetPowers), r.targets,
                           p.error, "--power")) {
    return p;
  }
  DropRepeatedValues(p);
  if (o.format == "text") {
    p.format = output::Format::kText;
  } else if (o.format == "csv") {
    p.format = output::Format::kCsv;
  } else if (o.format == "json") {
    p.format = output::Format::kJson;
  } else {
    p.error = "--format: '" + o.format + "' is not a format: use text, csv or json";
  }
  return p;
}

void WriteNotes(const Prepared& prepared, std::ostream& err) {
  for (const std::string& note : prepared.notes) err << "deruvive-plan: note: " << note << "\n";
}

namespace {

// What the loss of significance of the report's 32-bit inversion means for
// the approximate method's numbers, or "" when they are not affected.
std::string ApproxCovarianceWarning(const Evaluation& e) {
  const bool positiveDefinite = planning::ApproxCovariancePositiveDefinite(e);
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

std::vector<std::string> Warnings(const Evaluation& e, const std::vector<Method>& methods) {
  std::vector<std::string> warnings;
  if (e.categoryTables.bivariateNormalFailures > 0) {
    warnings.push_back(std::to_string(e.categoryTables.bivariateNormalFailures) +
                       " bivariate normal probabilities could not be computed (MDBNOR, IER = 129)");
  }
  bool approx = false;
  for (const Method m : methods) approx = approx || m == Method::kApprox;
  if (const std::string w = ApproxCovarianceWarning(e); approx && !w.empty()) {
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

std::vector<std::string> ImplausibleInputs(const Evaluation& e) {
  const RunParameters& p = e.parameters;
  std::vector<std::string> warnings;
  const std::string ratio =
      "the ratio of actually positive to actually negative cases, " + Typed(p.ratio) + ", is ";
  if (p.ratio < kFewestPositivePerNegative) {
    warnings.push_back(ratio +
                       "below 0.1: the study would have more than ten times as many actually "
                       "negative cases as actually positive ones");
  } else if (p.ratio > kMostPositivePerNegative) {
    warnings.push_back(ratio +
                       "above 10: the study would have more than ten times as many actually "
                       "positive cases as actually negative ones");
  }
  if (e.powerAccumulators.areaX < 0.5f) {
    warnings.push_back(AreaWarning("X", e.powerAccumulators.areaX, p.aX));
  }
  if (e.powerAccumulators.areaY < 0.5f) {
    warnings.push_back(AreaWarning("Y", e.powerAccumulators.areaY, p.aY));
  }
  if (std::fabs(p.rNegative) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("negative", p.rNegative));
  }
  if (std::fabs(p.rPositive) > kLargestPlausibleCorrelation) {
    warnings.push_back(CorrelationWarning("positive", p.rPositive));
  }
  return warnings;
}

std::vector<std::string> StudyWarnings(const Evaluation& e, const std::vector<Method>& methods) {
  std::vector<std::string> warnings = ImplausibleInputs(e);
  for (std::string& w : Warnings(e, methods)) warnings.push_back(std::move(w));
  return warnings;
}

int Finish(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return kResult;
  err << "deruvive-plan: cannot write the results: " << std::strerror(errno) << "\n";
  return kNoResult;
}

}  // namespace deruvive::plan

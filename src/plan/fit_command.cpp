// deruvive-plan fit: the maximum-likelihood fit of the rating model to the
// ratings of a pilot study, and the input data file of the fitted model.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/file_writer.h"
#include "datafile/saved_lines.h"
#include "files/safe_save.h"
#include "fit/fit.h"
#include "fit/fit_advice.h"
#include "fit/fit_summary.h"
#include "fit/ratings.h"
#include "output/fit_output.h"
#include "output/plan_text.h"
#include "plan/command_options.h"
#include "plan/grid_options.h"
#include "plan/large_sample_warning.h"
#include "plan/option_checks.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

struct FitFlags {
  std::string ratings;
  int categoriesX = 0, categoriesY = 0;
  bool reverse = false;
  std::vector<std::string> mergeX, mergeY;
  std::string tpfFpfs = "0.02,0.05,0.10,0.15,0.20,0.25";
  std::string alternative;  // non-inferior or equivalent, with --margin
  std::string margin;
  std::string format = "text";
  std::string save;
  bool force = false;
  int maxIterations = fit::FitOptions{}.maxIterations;
};

const char* const kFitFooter = R"(
RATINGS is a CSV file with one case per line: its truth (0 = actually
negative, 1 = actually positive), its rating under condition X and its rating
under condition Y, e.g.
  truth,x,y
  0,1,2
  1,5,4
A header line is allowed. Ratings are whole numbers from 1, and a higher
rating means more likely actually positive; give --reverse if rating 1 is the
most likely positive. Each condition has as many categories as its largest
rating (3 to 10) unless --categories-x or --categories-y says more; a rating
that no case used is merged with its neighbour, with a warning.

From a pilot file to a study size:
  deruvive-plan fit pilot.csv --save STUDY.DAT
  deruvive-plan size STUDY.DAT --power 0.8
  deruvive-plan power STUDY.DAT --plot power.svg

Lines end in LF, CR LF or CR; a UTF-8 byte-order mark is skipped. Option
values are written with digits, an optional leading minus sign and at most
one decimal point (no plus sign, no exponent); counts are digits only.
Exit status: 0 a fit, 1 ratings the model cannot be fitted to, 2 bad input;
a pipe whose reader has gone ends the program by SIGPIPE, status 141.)";

void AddFitOptions(CLI::App& app, FitFlags& o) {
  app.add_option("RATINGS", o.ratings, "CSV file of truth,rating X,rating Y, one case a line")
      ->required()
      ->check(NonEmpty());
  app.add_option("--categories-x", o.categoriesX,
                 "number of categories of X, 3 to 10 (default: the largest rating seen)")
      ->transform(WholeNumberIn(3, 10));
  app.add_option("--categories-y", o.categoriesY, "the same for Y")
      ->transform(WholeNumberIn(3, 10));
  app.add_flag("--reverse", o.reverse,
               "the ratings run the other way: rating 1 is the most likely actually positive");
  app.add_option("--merge-x", o.mergeX,
                 "merge consecutive ratings of X into one category, e.g. 1,2 or 8-10 (repeatable)")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all()
      ->check(NonEmpty());
  app.add_option("--merge-y", o.mergeY, "the same for Y")
      ->expected(1)
      ->allow_extra_args(false)
      ->take_all()
      ->check(NonEmpty());
  app.add_option("--tpf-fpf", o.tpfFpfs,
                 "FPFs at which the TPF test compares the fitted curves, each from 0.000001 to "
                 "below 1")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--alternative", o.alternative,
                 "non-inferior (of Y, by --margin) or equivalent (within --margin): the area and "
                 "TPF tests against the margin besides the two-sided tests, e.g. "
                 "--alternative non-inferior --margin 0.05")
      ->check(NonEmpty());
  app.add_option("--margin", o.margin,
                 "the margin D on the natural scale (the area, or the TPF at each --tpf-fpf), "
                 "from 0 to below 1")
      ->check(NonEmpty());
  app.add_option("--format", o.format, "text, csv or json")
      ->capture_default_str()
      ->check(NonEmpty());
  app.add_option("--save", o.save,
                 "write the fitted model as an input data file (8 lines) that deruvive and "
                 "deruvive-plan power|size read")
      ->check(NonEmpty());
  app.add_flag("--force", o.force, "let --save replace an existing file");
  app.add_option("--max-iterations", o.maxIterations, "iteration limit of the fit, 1 to 1000000")
      ->capture_default_str()
      ->transform(WholeNumberIn(1, 1000000));
}

// --- the options --------------------------------------------------------------

std::string ExistsMessage(const std::string& path) {
  return path + " exists; give --force to replace it";
}

struct Request {
  fit::TableOptions table;
  std::vector<double> tpfFpfs;
  fit::MarginRequest margin;
  output::Format format = output::Format::kText;
  std::string error;
  std::vector<std::string> notes;  // repeated FPFs dropped
};

std::string CheckCategories(int k, const char* flag) {
  if (k == 0 || (k >= 3 && k <= 10)) return "";
  return std::string(flag) + ": " + std::to_string(k) + " is not 3 to 10 categories";
}

// No rating is merged twice, and the ratings run to at most 1000000: merges
// that name more ratings in all are refused as they are read, before their
// lists (4 MB for each --merge-x 1-1000000) take the memory of many flags.
constexpr std::size_t kMostMergedRatings = 1000000;

std::string ParseMerges(const std::vector<std::string>& texts, const char* flag,
                        std::vector<fit::RatingGroup>& groups) {
  std::size_t named = 0;
  for (const std::string& text : texts) {
    fit::RatingGroup group;
    if (std::string e = fit::ParseRatingGroup(text, group); !e.empty()) {
      return std::string(flag) + ": " + e;
    }
    named += group.size();
    if (named > kMostMergedRatings) {
      return std::string(flag) + ": the merges name more than " +
             std::to_string(kMostMergedRatings) + " ratings in all, so one of them is merged twice";
    }
    groups.push_back(group);
  }
  return "";
}

// The margin tests of --alternative non-inferior or equivalent with --margin;
// the two-sided tests are always given.
std::string ParseMargin(const FitFlags& o, fit::MarginRequest& margin) {
  if (o.alternative.empty()) {
    return o.margin.empty() ? ""
                            : "--margin: a margin is used only with --alternative non-inferior "
                              "or equivalent";
  }
  const std::optional<Alternative> alternative = AlternativeNamed(o.alternative);
  if (!alternative || !HasMargin(*alternative)) {
    return "--alternative: '" + o.alternative +
           "' is not an alternative of fit: use non-inferior or equivalent (with --margin); the "
           "two-sided tests are always given";
  }
  if (o.margin.empty()) {
    return "--alternative: " + o.alternative +
           " needs --margin D, the difference on the natural scale, e.g. --margin 0.05";
  }
  const Parsed<double> value = ParseFractions(
      o.margin, "a margin",
      {0.0, 1.0 - std::numeric_limits<double>::epsilon() / 2.0, "from 0 to below 1"});
  if (!value.error.empty()) return "--margin: " + value.error;
  if (value.values.size() != 1) return "--margin: give one margin";
  margin = {*alternative, value.values.front()};
  return "";
}

Request Prepare(const FitFlags& o) {
  Request r;
  r.table.categoriesX = o.categoriesX;
  r.table.categoriesY = o.categoriesY;
  r.table.reverse = o.reverse;
  r.error = CheckCategories(o.categoriesX, "--categories-x");
  if (r.error.empty()) r.error = CheckCategories(o.categoriesY, "--categories-y");
  if (r.error.empty()) r.error = ParseMerges(o.mergeX, "--merge-x", r.table.mergeX);
  if (r.error.empty()) r.error = ParseMerges(o.mergeY, "--merge-y", r.table.mergeY);
  if (r.error.empty()) {
    const Parsed<double> fpfs = ParseFractions(o.tpfFpfs, "an FPF", kTestLevels);
    r.error = fpfs.error.empty() ? "" : "--tpf-fpf: " + fpfs.error;
    r.tpfFpfs = fpfs.values;
    DropRepeats(
        r.tpfFpfs, "--tpf-fpf", [](double f) { return f; },
        [](double f) { return output::Shortest(f, Method::kExact); }, r.notes);
  }
  if (r.error.empty()) r.error = ParseMargin(o, r.margin);
  if (r.error.empty()) {
    const model::Result<output::Format> format = ParseFormat(o.format);
    if (format.ok()) {
      r.format = format.value();
    } else {
      r.error = model::Describe(format.error());
    }
  }
  if (r.error.empty() && o.maxIterations < 1) r.error = "--max-iterations: must be 1 or more";
  if (r.error.empty() && !o.save.empty() && !o.force) {
    std::error_code ignored;
    if (std::filesystem::symlink_status(o.save, ignored).type() !=
        std::filesystem::file_type::not_found) {
      r.error = "--save: " + ExistsMessage(o.save);
    }
  }
  return r;
}

// --- the input data file --------------------------------------------------------

std::vector<float> AsFloats(const std::vector<double>& values) {
  std::vector<float> rounded;
  rounded.reserve(values.size());
  for (const double v : values) rounded.push_back(static_cast<float>(v));
  return rounded;
}

bool Unsaved(const datafile::SavedLine& line) {
  return line.fault == datafile::SavedLine::kUnsavedValue;
}

// The fitted model as the input data file holds it: the eight lines, as the
// dialog writes them, and the Model that deruvive and deruvive-plan read from
// them, made by MakeModel (the model's one set of rules) from the values the
// lines read back as.
struct FittedFile {
  datafile::Lines lines;
  model::Model model;
};

// The fitted file, or why there is none (kNoResult): first a value that
// cannot be saved so that it reads back, in the order of the lines, then a
// line too wide to be read, then a value read back that the model's rules
// refuse.
model::Result<FittedFile> FittedStudyFile(const fit::FitResult& f, const fit::FitSummary& s) {
  const exact::ModelParameters& e = f.estimates;
  const datafile::SavedLine curveX =
      datafile::CurveLine(static_cast<float>(e.aX), static_cast<float>(e.bX));
  const datafile::SavedLine curveY =
      datafile::CurveLine(static_cast<float>(e.aY), static_cast<float>(e.bY));
  const datafile::SavedLine correlations =
      datafile::CorrelationLine(static_cast<float>(e.rNegative), static_cast<float>(e.rPositive));
  const datafile::SavedLine ratio = datafile::RatioLine(static_cast<float>(s.ratio));
  const datafile::SavedLine fpfX = datafile::FpfLine(AsFloats(s.fpfX));
  const datafile::SavedLine fpfY = datafile::FpfLine(AsFloats(s.fpfY));
  if (Unsaved(curveX) || Unsaved(curveY)) {
    return model::NoResult("the fitted A and B cannot be written to the input data file");
  }
  if (Unsaved(correlations)) {
    return model::NoResult(
        "a fitted correlation is too close to 1 for the input data file (below 0.999999)");
  }
  if (Unsaved(ratio)) {
    return model::NoResult(
        "the ratio of actually positive to actually negative cases cannot be written");
  }
  if (Unsaved(fpfX) || Unsaved(fpfY)) {
    return model::NoResult(
        "the FPFs of the fitted cutoffs cannot be written with increasing values (an FPF "
        "below 1E-9, or two cutoffs too close): merge categories");
  }
  for (const datafile::SavedLine* line : {&curveX, &curveY, &correlations, &ratio, &fpfX, &fpfY}) {
    if (!line->ok()) return model::NoResult("a line of the input data file exceeds 80 columns");
  }
  model::ModelValues values;
  values.x = {curveX.values[0], curveX.values[1]};
  values.y = {curveY.values[0], curveY.values[1]};
  values.rNegative = correlations.values[0];
  values.rPositive = correlations.values[1];
  values.ratio = ratio.values[0];
  values.fpfX = fpfX.values;
  values.fpfY = fpfY.values;
  model::Result<model::Model> made = model::MakeModel(values);
  if (!made.ok()) return model::NoResult("the fitted model: " + made.error().message);
  return FittedFile{{curveX.text, curveY.text, correlations.text, ratio.text,
                     datafile::CategoryLine(e.categoriesX), fpfX.text,
                     datafile::CategoryLine(e.categoriesY), fpfY.text},
                    std::move(made).value()};
}

// --- the run ------------------------------------------------------------------

std::string Hint(fit::FitOutcome outcome) {
  switch (outcome) {
    case fit::FitOutcome::kNotConverged:
      return "A higher --max-iterations, or merging sparsely used ratings with --merge-x or "
             "--merge-y, may help.";
    case fit::FitOutcome::kConverged:
      return "";
    default:
      break;
  }
  return "Merging sparsely used ratings (--merge-x, --merge-y) or rating more cases may give a "
         "fit.";
}

Ending BadFitInput(std::ostream& err, std::string message) {
  return Failed(err, model::BadInput("", std::move(message)), "fit: ");
}

Ending NoFit(std::ostream& err, std::string message) {
  return Failed(err, model::NoResult(std::move(message)), "fit: ");
}

// The message of a fit that gave no estimate, with the options that may help.
std::string FitFailure(const FitFlags& o, const fit::RatingsTable& table,
                       const fit::FitResult& result) {
  // The fit numbers the model's categories, which are not the ratings once
  // they are reversed or merged.
  const bool renumbered =
      o.reverse || !o.mergeX.empty() || !o.mergeY.empty() || !table.merges.empty();
  if (result.outcome == fit::FitOutcome::kNoInteriorMaximum && result.emptied.Any()) {
    return fit::EmptiedCategoriesAdvice(table, result.emptied);
  }
  return result.message + ".\n" +
         (renumbered ? "(Categories count from 1, the least likely positive, after reversing "
                       "and merging.)\n"
                     : "") +
         Hint(result.outcome);
}

// A fitted area below 0.5 rates the actually negative cases above the
// actually positive ones: most often a scale read the wrong way round. One
// warning line per condition, or none.
std::vector<std::string> AreaWarnings(const fit::FitSummary& summary, bool reverse) {
  std::vector<std::string> warnings;
  for (const fit::ReportedEstimate& e : summary.estimates) {
    if ((e.name != "areaX" && e.name != "areaY") || !(e.estimate < 0.5)) continue;
    char area[16];
    std::snprintf(area, sizeof area, "%.4f", e.estimate);
    warnings.push_back(
        std::string("the fitted area under the curve of ") + (e.name == "areaX" ? "X" : "Y") +
        " is " + area +
        ", below 0.5: its ratings rate the actually negative cases higher than the actually "
        "positive ones, as a scale read the wrong way round would; if rating 1 means " +
        (reverse ? "least" : "most") + " likely actually positive, fit again " +
        (reverse ? "without --reverse" : "with --reverse"));
  }
  return warnings;
}

// What became of the input data file of --save.
struct Saved {
  bool taken = false;  // the name exists and --force was not given: nothing was written
  std::string error;   // why it could not be written, or ""
};

// Writes the input data file of --save whole or not at all: a failed or
// interrupted save leaves an old file as it was and no new one.
Saved SaveStudy(const FitFlags& o, const fit::FitResult& result, const fit::FitSummary& summary) {
  const model::Result<FittedFile> file = FittedStudyFile(result, summary);
  if (!file.ok()) return {false, file.error().message};
  const files::SaveResult saved = datafile::SaveFile(
      o.save, file.value().lines, o.force ? files::Existing::kReplace : files::Existing::kKeep);
  switch (saved.kind) {
    case files::SaveResult::kSaved:
      return {};
    case files::SaveResult::kExists:
      return {true, ""};
    case files::SaveResult::kFailed:
      break;
  }
  return {false, "cannot write the input data file " + o.save + ": " + saved.reason};
}

// The fitted study as the simulate command takes it: the saved file, or the
// values the file would hold, as flags.
std::vector<std::string> FittedStudyWords(const fit::FitResult& result,
                                          const fit::FitSummary& summary,
                                          const std::string& saved) {
  if (!saved.empty()) return {saved};
  const model::Result<FittedFile> file = FittedStudyFile(result, summary);
  if (!file.ok()) return {};
  std::vector<std::string> lines;
  for (const std::string& line : file.value().lines) {
    std::istringstream words(line);
    std::string joined;
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : ",") + word;
    lines.push_back(joined);
  }
  return {"--x",     lines[0], "--y",     lines[1], "--r",     lines[2],
          "--ratio", lines[3], "--fpf-x", lines[5], "--fpf-y", lines[7]};
}

// The large-sample check of the fitted model at the pilot's own numbers of cases.
PilotCheck PilotCheckOf(const FitFlags& o, const fit::RatingsTable& table,
                        const fit::FitResult& result, const fit::FitSummary& summary,
                        const std::string& saved) {
  PilotCheck pilot;
  pilot.verdict =
      planning::CheckLargeSample(result.estimates, table.negativeCases, table.positiveCases);
  pilot.negativeCases = table.negativeCases;
  pilot.positiveCases = table.positiveCases;
  const exact::CellCounts& c = table.counts;
  const bool byX = pilot.verdict.missCondition == Condition::kX;
  const auto& kind = pilot.verdict.missKind == CaseKind::kNegative ? c.negative : c.positive;
  const int k = pilot.verdict.missCategoryIndex;
  double observed = 0;
  for (int other = 0; other < (byX ? c.categoriesY : c.categoriesX); ++other) {
    observed += byX ? kind[k][other] : kind[other][k];
  }
  pilot.observedInMissed = static_cast<int>(observed);
  pilot.rNegative = result.estimates.rNegative;
  pilot.rPositive = result.estimates.rPositive;
  pilot.study = FittedStudyWords(result, summary, saved);
  pilot.testWords = {"--tests", "bivariate,area,tpf"};
  if (o.tpfFpfs != FitFlags{}.tpfFpfs)
    pilot.testWords.insert(pilot.testWords.end(), {"--tpf-fpf", o.tpfFpfs});
  return pilot;
}

Ending Run(const FitFlags& o, std::ostream& out, std::ostream& err) {
  const Request request = Prepare(o);
  if (!request.error.empty()) return BadFitInput(err, request.error);
  const std::string name = output::Escaped(o.ratings);
  std::error_code ignored;
  if (std::filesystem::is_directory(o.ratings, ignored)) {
    return BadFitInput(err, name + " is a folder, not a ratings file");
  }
  std::ifstream in(o.ratings, std::ios::binary);
  if (!in) {
    return BadFitInput(err, "cannot open the ratings file " + name + ": " + std::strerror(errno));
  }
  const model::Result<fit::RatingsFile> file = fit::ReadRatings(in);
  if (!file.ok()) return BadFitInput(err, name + " " + model::Describe(file.error()));
  const model::Result<fit::RatingsTable> tabulated =
      fit::TabulateRatings(file.value().cases, request.table);
  if (!tabulated.ok()) return Failed(err, tabulated.error(), "fit: ");
  const fit::RatingsTable& table = tabulated.value();
  for (const std::string& merge : table.merges) err << "deruvive-plan: warning: " << merge << "\n";
  fit::FitOptions fitOptions;
  fitOptions.maxIterations = o.maxIterations;
  const fit::FitResult result = fit::FitCellCounts(table.counts, fitOptions);
  if (result.outcome != fit::FitOutcome::kConverged) {
    return NoFit(err, FitFailure(o, table, result));
  }
  const fit::FitSummary summary =
      fit::Summarise(result, table.counts, request.tpfFpfs, request.margin);
  for (const std::string& warning : AreaWarnings(summary, o.reverse)) {
    err << "deruvive-plan: warning: " << warning << "\n";
  }
  output::FitContext context{DERUVIVE_VERSION,    o.ratings, table.scaleX,
                             table.scaleY,        o.reverse, table.negativeCases,
                             table.positiveCases, "",        {}};
  const Saved saved = o.save.empty() ? Saved{} : SaveStudy(o, result, summary);
  // Another run took the name since it was checked: refused as that check refuses it.
  if (saved.taken) return BadFitInput(err, "--save: " + ExistsMessage(o.save));
  if (!o.save.empty() && saved.error.empty()) context.saved = o.save;
  for (const std::string& note : request.notes) err << "deruvive-plan: note: " << note << "\n";
  if (const auto w = ThinPilotWarning(PilotCheckOf(o, table, result, summary, context.saved))) {
    context.warnings.push_back(*w);
    if (request.format != output::Format::kJson) err << "deruvive-plan: warning: " << *w << "\n";
  }
  output::WriteFitResults(out, request.format, context, result, summary);
  Ending written = Finish(out, err);
  if (!saved.error.empty()) return NoFit(err, "--save: " + saved.error);
  return written;
}

}  // namespace

Subcommand AddFitCommand(CLI::App& command) {
  auto options = std::make_shared<FitFlags>();
  Subcommand fit;
  fit.app = command.add_subcommand("fit", "fit the model to the ratings of a pilot study");
  AddFitOptions(*fit.app, *options);
  fit.app->footer(kFitFooter);
  fit.run = [options](std::ostream& out, std::ostream& err) { return Run(*options, out, err); };
  return fit;
}

}  // namespace deruvive::plan

/*
 * Turns a file of pilot ratings into a study that the planning commands can use. The ratings are
 * read and tabulated, a model is fitted to the cell counts, and the estimates are rounded to the
 * lines of an input data file, from which the model is built again. TakePilot runs that path for
 * the --pilot option: it checks the flags, prints the notes and warnings gathered on the way, and
 * stores the lines in the study. Other functions here word the failures, judge whether a pilot is
 * too thin, and guess whether a file holds ratings.
 */
#include "plan/pilot.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <utility>

#include "datafile/file_reader.h"
#include "datafile/file_writer.h"
#include "fit/fit_advice.h"
#include "output/fit_output.h"
#include "output/plan_text.h"
#include "plan/large_sample_warning.h"

namespace deruvive::plan {
namespace {

std::string CheckCategories(int k, const char* flag) {
  // 0 stands for a number not given and passes; 2 or 11 is refused.
  if (k == 0 || (k >= 3 && k <= 10)) return "";
  return std::string(flag) + ": " + std::to_string(k) + " is not 3 to 10 categories";
}

// No rating is merged twice, and the ratings run to at most 1000000: merges
// that name more ratings in all are refused as they are read, before their
// lists (4 MB for each --merge-x 1-1000000) take the memory of many flags.
constexpr std::size_t kMostMergedRatings = 1000000;

// Returns "" or the first fault, with the groups before it already in `groups`. The total is kept
// for one flag at a time, so --merge-x and --merge-y each have the full limit.
std::string ParseMerges(const std::vector<std::string>& texts, const char* flag,
                        std::vector<fit::RatingGroup>& groups) {
  std::size_t named = 0;
  for (const std::string& text : texts) {
    fit::RatingGroup group;
    if (std::string e = fit::ParseRatingGroup(text, group); !e.empty()) {
      return std::string(flag) + ": " + e;
    }
    named += group.size();
    // With ratings from 1 to 1000000, naming more than that many must repeat one: 1-600000 and
    // 400001-1000000 name 1200001 or fewer but over the limit. The test comes before the group is
    // stored. A repeat within a smaller total is not noticed here.
    if (named > kMostMergedRatings) {
      return std::string(flag) + ": the merges name more than " +
             std::to_string(kMostMergedRatings) + " ratings in all, so one of them is merged twice";
    }
    groups.push_back(group);
  }
  return "";
}

// Strips spaces and tabs only; a text of nothing else gives "", which ParseColumns treats as a
// missing name.
std::string TrimmedName(const std::string& text) {
  const std::size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// "CT,MRI" as the header names of the columns of X and Y.
model::Result<fit::ColumnChoice> ParseColumns(const std::string& text) {
  // Without --columns the choice stays empty, and ReadRatings is given no names to look for.
  if (text.empty()) return fit::ColumnChoice{};
  const std::size_t comma = text.find(',');
  fit::ColumnChoice choice;
  // Exactly one comma is wanted. With none or several the choice stays empty and falls into the
  // refusal below, as do "CT," and ",MRI", where one name is blank.
  if (comma != std::string::npos && text.find(',', comma + 1) == std::string::npos) {
    choice = {TrimmedName(text.substr(0, comma)), TrimmedName(text.substr(comma + 1))};
  }
  if (choice.x.empty() || choice.y.empty()) {
    return model::BadInput("--columns", "'" + output::Escaped(text) +
                                            "' is not two column names separated by one "
                                            "comma, as in --columns CT,MRI");
  }
  return choice;
}

std::string Hint(fit::FitOutcome outcome) {
  switch (outcome) {
    case fit::FitOutcome::kNotConverged:
      return "A higher --max-iterations, or merging sparsely used ratings with --merge-x or "
             "--merge-y, may help.";
    case fit::FitOutcome::kConverged:
      return "";
    // The outcomes not named above share the advice after the switch.
    default:
      break;
  }
  return "Merging sparsely used ratings (--merge-x, --merge-y) or rating more cases may give a "
         "fit.";
}

// The lines of the input data file are made from single-precision values, so the FPFs are rounded
// before they are written.
std::vector<float> AsFloats(const std::vector<double>& values) {
  std::vector<float> rounded;
  rounded.reserve(values.size());
  for (const double v : values) rounded.push_back(static_cast<float>(v));
  return rounded;
}

// The FPFs of the pilot's TPF tests, which --pilot does not print: the fit
// command's default.
constexpr std::array<double, 6> kPilotTestFpfs{0.02, 0.05, 0.10, 0.15, 0.20, 0.25};

bool Unsaved(const datafile::SavedLine& line) {
  // Only this fault has its own messages in FittedStudyFile; any other is left to the check of
  // ok() there.
  return line.fault == datafile::SavedLine::kUnsavedValue;
}

}  // namespace

std::string ShownRatingsName(const std::string& ratings) {
  return ratings == "-" ? "standard input" : output::Escaped(ratings);
}

// Checks the flags before it opens or reads anything, so a mistyped flag uses up no standard
// input. Then it reads the cases and sorts them into the table; a failure at any step returns at
// once.
model::Result<PilotTable> ReadPilot(const PilotFlags& o, std::istream& standardInput) {
  fit::TableOptions options;
  options.categoriesX = o.categoriesX;
  options.categoriesY = o.categoriesY;
  options.reverse = o.reverse;
  std::string error = CheckCategories(o.categoriesX, "--categories-x");
  // Each check runs only if those before it passed, so the first fault is the one reported.
  if (error.empty()) error = CheckCategories(o.categoriesY, "--categories-y");
  if (error.empty()) error = ParseMerges(o.mergeX, "--merge-x", options.mergeX);
  if (error.empty()) error = ParseMerges(o.mergeY, "--merge-y", options.mergeY);
  // The texts already begin with their flag, so the field is left empty.
  if (!error.empty()) return model::BadInput("", std::move(error));
  if (o.maxIterations < 1) return model::BadInput("--max-iterations", "must be 1 or more");
  const model::Result<fit::ColumnChoice> columns = ParseColumns(o.columns);
  if (!columns.ok()) return columns.error();
  const std::string name = ShownRatingsName(o.ratings);
  std::ifstream file;
  // Declared out here, as `file` is, because `in` refers to one of them until the reading is done.
  std::istringstream given(o.ratingsText.value_or(""));
  if (o.ratings != "-" && !o.ratingsText) {
    std::error_code ignored;
    // On Linux a folder can be opened as a stream and fails only when read, which would give a
    // puzzling message. The error code keeps a path that cannot be examined from throwing; opening
    // it then reports the fault.
    if (std::filesystem::is_directory(o.ratings, ignored)) {
      return model::BadInput("", name + " is a folder, not a ratings file");
    }
    file.open(o.ratings, std::ios::binary);
    if (!file) {
      return model::BadInput("",
                             "cannot open the ratings file " + name + ": " + std::strerror(errno));
    }
  }
  // Text already in memory comes first, whatever the name; then "-" means standard input, and
  // anything else the file opened above.
  std::istream& in = o.ratingsText ? given : o.ratings == "-" ? standardInput : file;
  model::Result<fit::RatingsFile> read = fit::ReadRatings(in, columns.value());
  if (!read.ok()) {
    const model::PlanError& e = read.error();
    // A fault of the file is named by the file; one of --columns by the flag.
    if (!e.field.empty()) return e;
    std::string hint;
    // The ratings could not be read, so the same input is tried as an input data file to see
    // whether the wrong kind of file was given.
    const bool studyFile = o.ratingsText ? datafile::ReadText(*o.ratingsText, name).ok()
                                         : datafile::ReadFile(o.ratings, name).ok();
    // Standard input has been used up by now and cannot be tried again, so it gets no such hint.
    if ((o.ratings != "-" || o.ratingsText) && studyFile) {
      hint = "; " + name +
             " looks like an input data file, which power, size and simulate take "
             "as STUDY";
    }
    return model::BadInput("", name + " " + e.message + hint);
  }
  model::Result<fit::RatingsTable> tabulated = fit::TabulateRatings(read.value().cases, options);
  if (!tabulated.ok()) return tabulated.error();
  return PilotTable{std::move(read).value(), std::move(tabulated).value()};
}

std::string FitFailure(const PilotFlags& o, const fit::RatingsTable& table,
                       const fit::FitResult& result) {
  // The fit numbers the model's categories, which are not the ratings once
  // they are reversed or merged.
  const bool renumbered =
      o.reverse || !o.mergeX.empty() || !o.mergeY.empty() || !table.merges.empty();
  // Categories that the fit emptied have advice of their own, worded with the table, and it
  // replaces the general message and hint.
  if (result.outcome == fit::FitOutcome::kNoInteriorMaximum && result.emptied.Any()) {
    return fit::EmptiedCategoriesAdvice(table, result.emptied);
  }
  return result.message + ".\n" +
         (renumbered ? "(Categories count from 1, the least likely positive, after reversing "
                       "and merging.)\n"
                     : "") +
         Hint(result.outcome);
}

std::vector<std::string> AreaWarnings(const fit::FitSummary& summary, bool reverse) {
  std::vector<std::string> warnings;
  for (const fit::ReportedEstimate& e : summary.estimates) {
    // An area of exactly 0.5 gives no warning, and written this way the test passes over a NaN as
    // well.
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

// Rounds each estimate to single precision, makes the file's lines, and builds the model from the
// values the lines carry rather than from the fit's doubles. The model and the lines therefore
// describe the same study.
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
  // The values that cannot be saved are looked for first, each with its own message.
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
  // By now the unsaved values are ruled out, and a fault that remains is reported as a line that
  // is too long. A new kind of fault in SavedLine would need its own test before this loop.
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
  // Lines that can each be written may still not make a valid model together, so MakeModel has the
  // last word.
  if (!made.ok()) return model::NoResult("the fitted model: " + made.error().message);
  // FittedStudyWords picks lines from this list by position, so their order must not change
  // without it.
  return FittedFile{{curveX.text, curveY.text, correlations.text, ratio.text,
                     datafile::CategoryLine(e.categoriesX), fpfX.text,
                     datafile::CategoryLine(e.categoriesY), fpfY.text},
                    std::move(made).value()};
}

namespace {

bool StreamLooksLikeRatings(std::istream& in) {
  // A file whose first line reads as the columns of ratings, though a later
  // line may be at fault: every fault of a case is "line N, column ..." or
  // "line N, K fields ...", and the first line's own "line N: ...".
  const model::Result<fit::RatingsFile> read = fit::ReadRatings(in);
  // A file that reads without a fault must still show a header or at least one case; one with
  // neither is no sign of ratings.
  if (read.ok()) return !read.value().cases.empty() || read.value().layout.header;
  const std::string& message = read.error().message;
  const std::size_t comma = message.find(", ");
  return message.rfind("line ", 0) == 0 && comma != std::string::npos &&
         message.find_first_not_of("0123456789", 5) == comma &&
         message.compare(comma, 8, ", field ") != 0;
}

}  // namespace

bool LooksLikeRatings(const std::string& path) {
  // Only a regular file is opened again: a pipe has been read, and a FIFO
  // with no writer would wait for one.
  std::error_code ignored;
  // With the error code, a path that does not exist gives false instead of an exception.
  if (!std::filesystem::is_regular_file(path, ignored)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  return StreamLooksLikeRatings(in);
}

bool TextLooksLikeRatings(const std::string& text) {
  std::istringstream in(text);
  return StreamLooksLikeRatings(in);
}

// Gives the fitted study as flags for a command line, or no words at all when its lines cannot be
// made.
std::vector<std::string> FittedStudyWords(const fit::FitResult& result,
                                          const fit::FitSummary& summary) {
  const model::Result<FittedFile> file = FittedStudyFile(result, summary);
  if (!file.ok()) return {};
  std::vector<std::string> lines;
  for (const std::string& line : file.value().lines) {
    std::istringstream words(line);
    std::string joined;
    // The stream splits the line at blanks and the parts are joined by commas: "1.2  0.8" becomes
    // "1.2,0.8", as the flags take their lists.
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : ",") + word;
    lines.push_back(joined);
  }
  // Positions follow the list in FittedStudyFile. The two category lines, 4 and 6, are left out,
  // since the FPFs are given outright.
  return {"--x",     lines[0], "--y",     lines[1], "--r",     lines[2],
          "--ratio", lines[3], "--fpf-x", lines[5], "--fpf-y", lines[7]};
}

// Gathers what ThinPilotWarning needs. The verdict is taken at the pilot's own numbers of cases,
// and the count and correlations are filled in whether or not it turns out optimistic.
PilotCheck PilotCheckOf(const fit::RatingsTable& table, const fit::FitResult& result,
                        std::vector<std::string> study, std::vector<std::string> testWords) {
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
  // The cells are indexed by X first, then Y. For category index 2 of X this adds row 2 over all
  // categories of Y; for Y it adds column 2 over all categories of X.
  for (int other = 0; other < (byX ? c.categoriesY : c.categoriesX); ++other) {
    observed += byX ? kind[k][other] : kind[other][k];
  }
  // The cells hold whole numbers of cases, so the sum is exact and the cast drops nothing.
  pilot.observedInMissed = static_cast<int>(observed);
  pilot.rNegative = result.estimates.rNegative;
  pilot.rPositive = result.estimates.rPositive;
  pilot.study = std::move(study);
  pilot.testWords = std::move(testWords);
  return pilot;
}

namespace {

// The words that give the same pilot and fit again.
std::vector<std::string> PilotWords(const PilotFlags& o) {
  // Options at their defaults are left out. An option added to PilotFlags that changes the fit
  // must be added here, or the suggested command would fit something else, and to
  // StrayRatingsOption too.
  std::vector<std::string> words{"--pilot", o.ratings};
  if (!o.columns.empty()) words.insert(words.end(), {"--columns", o.columns});
  if (o.categoriesX > 0)
    words.insert(words.end(), {"--categories-x", std::to_string(o.categoriesX)});
  if (o.categoriesY > 0)
    words.insert(words.end(), {"--categories-y", std::to_string(o.categoriesY)});
  if (o.reverse) words.emplace_back("--reverse");
  for (const std::string& m : o.mergeX) words.insert(words.end(), {"--merge-x", m});
  for (const std::string& m : o.mergeY) words.insert(words.end(), {"--merge-y", m});
  if (o.maxIterations != fit::FitOptions{}.maxIterations) {
    words.insert(words.end(), {"--max-iterations", std::to_string(o.maxIterations)});
  }
  return words;
}

// The option of the fit given without --pilot, or nullptr.
const char* StrayRatingsOption(const PilotFlags& o) {
  // An option counts as given when it differs from its default, and the first one found is
  // reported. A --max-iterations typed with the default number therefore passes.
  if (!o.columns.empty()) return "--columns";
  if (o.categoriesX != 0) return "--categories-x";
  if (o.categoriesY != 0) return "--categories-y";
  if (o.reverse) return "--reverse";
  if (!o.mergeX.empty()) return "--merge-x";
  if (!o.mergeY.empty()) return "--merge-y";
  if (o.maxIterations != fit::FitOptions{}.maxIterations) return "--max-iterations";
  return nullptr;
}

std::string Fixed4(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// The one line that says what the fit found: the numbers of cases, the
// log-likelihood and the estimates of the model (areas apart).
std::string FitSummaryLine(const std::string& name, const fit::RatingsTable& table,
                           const fit::FitResult& result, const fit::FitSummary& summary) {
  std::string line = "pilot: " + name + " fitted, " +
                     std::to_string(table.negativeCases + table.positiveCases) + " cases (" +
                     std::to_string(table.negativeCases) + " actually negative, " +
                     std::to_string(table.positiveCases) + " actually positive): log-likelihood " +
                     Fixed4(result.logLikelihood) + " after " + std::to_string(result.iterations) +
                     (result.iterations == 1 ? " iteration;" : " iterations;");
  // Areas are collected apart and added last, wherever they stand among the estimates.
  std::string areas;
  for (const fit::ReportedEstimate& e : summary.estimates) {
    // Cutoffs are left out of the line; names are matched by how they begin, so "cutoffX1" would
    // be skipped.
    if (e.name.rfind("cutoff", 0) == 0) continue;
    if (e.name.rfind("area", 0) == 0) {
      // The semicolon goes before the first area only, as in "; areaX 0.8500 areaY 0.9000".
      areas += (areas.empty() ? ";" : "") + (" " + e.name + " ") + Fixed4(e.estimate);
      continue;
    }
    line += " " + e.name + " " + Fixed4(e.estimate);
  }
  return line + areas;
}

// The number of categories of a pilot's scale given as `text` (3 to 10), or
// the error of `flag`.
std::optional<model::PlanError> PilotCategories(const std::optional<std::string>& text,
                                                const char* flag, int& categories) {
  if (!text) return std::nullopt;
  for (int k = 3; k <= 10; ++k) {
    // Comparing with the number's own spelling refuses "03", "+3" and "3.0" without parsing.
    // `categories` keeps its value when no text is given or the text is refused.
    if (*text == std::to_string(k)) {
      categories = k;
      return std::nullopt;
    }
  }
  return model::BadInput(flag,
                         "'" + output::Escaped(*text) + "' is not a whole number from 3 to 10");
}

}  // namespace

// Runs the whole path from ratings to file lines. Notes and warnings are collected in the order
// they arise for the caller to print; on a failure only the error comes back and the messages so
// far are dropped.
model::Result<FittedPilot> FitPilotStudy(const PilotFlags& o, std::istream& standardInput) {
  const model::Result<PilotTable> read = ReadPilot(o, standardInput);
  if (!read.ok()) return read.error();
  // These refer into `read`, which must stay in scope until the end.
  const fit::RatingsFile& file = read.value().file;
  const fit::RatingsTable& table = read.value().table;
  const std::string name = ShownRatingsName(o.ratings);
  FittedPilot pilot;
  pilot.nameX = file.nameX;
  pilot.nameY = file.nameY;
  pilot.messages.push_back("note: " + name + " read as " + output::ReadingText(file.layout));
  if (file.layout.droppedRows > 0) {
    pilot.messages.push_back("note: " + name + ": dropped " + output::DroppedText(file.layout));
  }
  for (const std::string& merge : table.merges) pilot.messages.push_back("warning: " + merge);
  fit::FitOptions fitOptions;
  fitOptions.maxIterations = o.maxIterations;
  const fit::FitResult result = fit::FitCellCounts(table.counts, fitOptions);
  // Any outcome but convergence ends here, so the summary, the lines and the thin-pilot check
  // below work on a converged fit.
  if (result.outcome != fit::FitOutcome::kConverged) {
    return model::NoResult(name + ": " + FitFailure(o, table, result));
  }
  const fit::FitSummary summary = fit::Summarise(result, table.counts, kPilotTestFpfs);
  pilot.messages.push_back(FitSummaryLine(name, table, result, summary));
  for (const std::string& w : AreaWarnings(summary, o.reverse)) {
    pilot.messages.push_back("warning: " + w);
  }
  const model::Result<FittedFile> fitted = FittedStudyFile(result, summary);
  if (!fitted.ok()) return model::NoResult(name + ": " + fitted.error().message);
  pilot.lines = fitted.value().lines;
  pilot.fit = result;
  // The suggested command names the ratings and fit options again, not the fitted values, and asks
  // for all three tests.
  if (const auto w = ThinPilotWarning(
          PilotCheckOf(table, result, PilotWords(o), {"--tests", "bivariate,area,tpf"}))) {
    pilot.messages.push_back("warning: " + *w);
  }
  return pilot;
}

// Returns an error or nothing, and nothing also when no pilot was asked for, in which case the
// study is left untouched. The lines, words and names are stored only once the fit has succeeded.
std::optional<model::PlanError> TakePilot(const PilotFlags& o, StudyFlags& study,
                                          std::optional<output::ConditionNames>& names,
                                          std::ostream& err, std::istream& standardInput,
                                          fit::FitResult* fittedResult) {
  if (o.ratings.empty()) {
    // Without --pilot the fit's options would have no effect, so one given alone is refused rather
    // than ignored.
    if (const char* flag = StrayRatingsOption(o)) {
      return model::BadInput(flag, "is an option of the pilot's fit, which needs --pilot RATINGS");
    }
    return std::nullopt;
  }
  if (!study.file.empty()) {
    return model::BadInput("--pilot", "give either a STUDY file or --pilot RATINGS, not both");
  }
  // With --pilot, --categories-x and -y are the pilot's scales, as for fit,
  // not the categories of a study whose FPFs are placed.
  PilotFlags flags = o;
  if (auto e = PilotCategories(study.categoriesX, "--categories-x", flags.categoriesX)) return e;
  if (auto e = PilotCategories(study.categoriesY, "--categories-y", flags.categoriesY)) return e;
  // The numbers now live in `flags`. Left in the study, they would be taken for the categories of
  // a planned study and would appear twice in a suggested command, once from pilotWords and once
  // from StudyWords.
  study.categoriesX.reset();
  study.categoriesY.reset();
  model::Result<FittedPilot> fitted = FitPilotStudy(flags, standardInput);
  if (!fitted.ok()) return fitted.error();
  for (const std::string& message : fitted.value().messages) {
    err << "deruvive-plan: " << message << "\n";
  }
  study.fitted = fitted.value().lines;
  // A caller that does not need the fit itself passes a null pointer.
  if (fittedResult != nullptr) *fittedResult = fitted.value().fit;
  study.fittedSource = "--pilot " + ShownRatingsName(o.ratings);
  // Built from `flags` and not from `o`, as only `flags` has the numbers of categories taken over
  // from the study.
  study.pilotWords = PilotWords(flags);
  names = output::ConditionNames{fitted.value().nameX, fitted.value().nameY};
  return std::nullopt;
}

}  // namespace deruvive::plan

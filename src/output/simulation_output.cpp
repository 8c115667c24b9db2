/*
 * Writes the results of simulated studies, for one run or for a run per scenario, as text, CSV or
 * JSON. Two sources feed it: the tallies per size in the report, parallel to its list of sizes,
 * give the tables of fits, and the flat vector of rows gives the power of each test. Text groups
 * neighbouring rows into one table per test, while CSV and JSON pass the rows on as a result
 * table. The scenario writer cuts the same row vector by `firstRow` for text, and for JSON adds up
 * the progress of the reports. An interrupted run is still written, with its unfinished parts
 * marked.
 */
#include "output/simulation_output.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <utility>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/table_writers.h"

namespace deruvive::output {

using results::Proportion;
using results::SimulatedRow;
using simulation::kFitOutcomeCount;
using simulation::SizeTally;

namespace {

// Stands for a value that does not exist, such as a mean over no fits. Each output tests for it:
// proportions print "*****", the mean steps print "-" and JSON gets null.
constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

// --- numbers -------------------------------------------------------------------

// A proportion with `decimals` decimals and no 0 before the point, as the
// report prints its power; "*****" when there is none.
std::string ProportionField(double value, int decimals) {
  if (std::isnan(value)) return "*****";
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // Only a zero at the very start is dropped: 0.183 becomes ".183", while 1.000 and 10.5 keep all
  // their digits.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return s;
}

nlohmann::json JsonNumber(double value) {
  // JSON has no NaN, so a missing number is written as null.
  if (std::isnan(value)) return nullptr;
  return value;
}

// --- labels ------------------------------------------------------------------------

int NotFitted(const SizeTally& size) {
  // Counts against the studies done, not those asked for, so the missing studies of an interrupted
  // size are not taken for failed fits. With 400 of 1000 done and 396 converged, the result is 4.
  return size.studies - size.outcomes[static_cast<std::size_t>(fit::FitOutcome::kConverged)];
}

double MeanIterations(const SizeTally& size) {
  const int converged = size.outcomes[static_cast<std::size_t>(fit::FitOutcome::kConverged)];
  // The cast keeps the fraction: 4520 iterations over 1000 fits give 4.52, printed as "4.5".
  // Without a converged fit there is nothing to divide by.
  return converged > 0 ? static_cast<double>(size.convergedIterations) / converged : kNotComputable;
}

std::string PartialNote(const SimulationReport& r) {
  return "PARTIAL RESULTS: the run was interrupted after " + std::to_string(r.result.studiesDone) +
         " of its " + std::to_string(r.result.studiesRequested) +
         " studies; rows marked \"partial\" rest on fewer studies than asked for, and sizes not "
         "reached are left out.";
}

// The simulated studies' cases in all, negative and positive.
std::int64_t TotalCases(const SimulatedRow& row) {
  // One operand is widened before the addition, so the sum is formed in 64 bits and cannot
  // overflow an int.
  return static_cast<std::int64_t>(row.negativeCases) + row.positiveCases;
}

// --- text ------------------------------------------------------------------------

void WriteTextHeading(std::ostream& out, const SimulationReport& r) {
  // Put before everything else; `WriteText` repeats it at the foot when at least one study was
  // done.
  if (!r.result.complete) out << PartialNote(r) << "\n\n";
  WriteStudyHeading(out, r.context);
  out << "SIMULATION: " << r.replicates << " STUDIES PER SIZE, SEED " << r.seed << ", SEEDING "
      << static_cast<int>(r.seeding) << "\n";
  if (r.identicalCurves) {
    out << "IDENTICAL CURVES: Y HAS THE CURVE OF X, SO EVERY REJECTION IS A TYPE I ERROR\n";
  }
}

std::string OutcomeList(const SizeTally& size) {
  std::string list;
  for (int k = 0; k < kFitOutcomeCount; ++k) {
    const auto outcome = static_cast<fit::FitOutcome>(k);
    // Lists only the failures that occurred, each count followed by its description and separated
    // by commas. The cast relies on the outcomes being numbered from 0 in the order of the tally.
    if (outcome == fit::FitOutcome::kConverged || size.outcomes[k] == 0) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(size.outcomes[k]) + " " +
            fit::Describe(outcome);
  }
  return list;
}

// Each size's studies, those in which an empty category was merged, those
// fitted, and why the others were not; MEAN STEPS is over the fits that
// converged.
void WriteFitTable(std::ostream& out, const SimulationReport& r) {
  out << "\nFITS OF THE SIMULATED STUDIES\n"
         " NEGATIVE  POSITIVE     TOTAL   STUDIES    MERGED    FITTED  NOT FITTED  MEAN STEPS  WHY "
         "NOT FITTED\n";
  for (std::size_t s = 0; s < r.sizes.size(); ++s) {
    const SizeTally& size = r.result.sizes[s];
    // A size that an interrupted run never reached has no studies and gets no line.
    if (size.studies == 0) continue;
    const double steps = MeanIterations(size);
    // The widths 9, 10, 10, 10, 10, 10, 12 and 12 repeat those of the heading written above, so
    // the two must change together. The reasons and the "partial" mark follow the last column and
    // need no width.
    std::string line =
        output::Padded(std::to_string(r.sizes[s].negativeCases), 9) +
        output::Padded(std::to_string(r.sizes[s].positiveCases), 10) +
        output::Padded(std::to_string(static_cast<std::int64_t>(r.sizes[s].negativeCases) +
                                      r.sizes[s].positiveCases),
                       10) +
        output::Padded(std::to_string(size.studies), 10) +
        output::Padded(std::to_string(size.merged), 10) +
        output::Padded(std::to_string(size.studies - NotFitted(size)), 10) +
        output::Padded(std::to_string(NotFitted(size)), 12) +
        output::Padded(std::isnan(steps) ? "-" : ProportionField(steps, 1), 12);
    const std::string why = OutcomeList(size);
    if (!why.empty()) line += "  " + why;
    if (size.studies < r.replicates) line += "  partial";
    out << line << "\n";
  }
}

// The columns of a test's table, their widths and the groups over them.
constexpr std::array<std::size_t, 13> kColumnWidths{9, 10, 8, 7, 8, 7, 8, 7, 13, 10, 7, 7, 13};

std::string Centred(const std::string& text, std::size_t width) {
  // Text that fills the width or exceeds it is returned whole; this also keeps the unsigned
  // subtraction below from wrapping.
  if (text.size() >= width) return text;
  // An odd space goes to the left: "PREDICTED", 9 characters in a width of 14, gets 3 spaces
  // before it and 2 after.
  const std::size_t left = (width - text.size() + 1) / 2;
  return std::string(left, ' ') + text + std::string(width - text.size() - left, ' ');
}

std::string TableHeader() {
  // Adds up the widths of the columns from `first` up to but not including `end`.
  const auto span = [](std::size_t first, std::size_t end) {
    std::size_t width = 0;
    for (std::size_t c = first; c < end; ++c) width += kColumnWidths[c];
    return width;
  };
  // The first four columns take 34 characters and have no group title. The one extra space is
  // taken back from the width of "PREDICTED", 15 - 1 = 14, so the next group still starts at 34 +
  // 15 = 49.
  std::string header = std::string(span(0, 4) + 1, ' ') + Centred("PREDICTED", span(4, 6) - 1) +
                       Centred("SIMULATED: ALL STUDIES", span(6, 10)) +
                       Centred("TESTED ONLY", span(10, 13));
  while (!header.empty() && header.back() == ' ') header.pop_back();
  header += "\n";
  // The order must match `kColumnWidths` and the fields in `WriteRowLine`. The last three names
  // repeat because they belong to the "TESTED ONLY" group.
  const std::array<const char*, 13> names{"NEGATIVE", "POSITIVE", "TOTAL",   "ALPHA",    "APPROX",
                                          "EXACT",    "POWER",    "S.E.",    "95% C.I.", "UNTESTED",
                                          "POWER",    "S.E.",     "95% C.I."};
  for (std::size_t c = 0; c < names.size(); ++c)
    header += output::Padded(names[c], kColumnWidths[c]);
  return header + "\n";
}

// ".183-.271": the bounds of the interval as the power is printed.
std::string IntervalField(const Proportion& p) {
  // One mark stands for the whole interval when there is no lower bound, rather than a mark for
  // each end.
  if (std::isnan(p.lower)) return "*****";
  return ProportionField(p.lower, 3) + "-" + ProportionField(p.upper, 3);
}

void WriteRowLine(std::ostream& out, const SimulatedRow& row) {
  // The same rejections are set against two counts of studies. With 180 rejections in 1000
  // studies, of which 900 were tested, the power is .180 over all studies and .200 over those
  // tested.
  const Proportion all = results::Estimate(row.rejections, row.studies);
  const Proportion tested = results::Estimate(row.rejections, row.tested);
  const std::array<std::string, 13> fields{std::to_string(row.negativeCases),
                                           std::to_string(row.positiveCases),
                                           std::to_string(TotalCases(row)),
                                           output::Shortest(row.alpha, Method::kExact),
                                           output::PowerField(row.approxPower, Method::kApprox),
                                           output::PowerField(row.exactPower, Method::kExact),
                                           ProportionField(all.value, 3),
                                           ProportionField(all.standardError, 4),
                                           IntervalField(all),
                                           std::to_string(row.studies - row.tested),
                                           ProportionField(tested.value, 3),
                                           ProportionField(tested.standardError, 4),
                                           IntervalField(tested)};
  std::string line;
  for (std::size_t c = 0; c < fields.size(); ++c) line += Column(fields[c], kColumnWidths[c]);
  // Marks a row whose size did not get all its studies; the partial note explains the word.
  if (!row.complete) line += "  partial";
  out << line << "\n";
}

// One table per test: the rows of each alpha in turn, sizes within.
void WriteTestTable(std::ostream& out, const SimulationReport& r,
                    const std::vector<SimulatedRow>& rows, std::size_t first, std::size_t end) {
  // The title is taken from this row and stands for the whole range, so the range must hold a
  // single test and cannot be empty.
  const SimulatedRow& head = rows[first];
  out << "\n"
      << (r.identicalCurves ? "SIZE OF THE " : "POWER OF THE ") << output::TestTitle(head.test)
      << " (" << output::AlternativeTitle(head.alternative, r.context.names)
      << output::MarginTitle(r.context.design) << ")\n"
      << TableHeader();
  for (std::size_t i = first; i < end; ++i) {
    // A blank line separates the alphas, which works because rows of equal alpha lie together. The
    // check on `first` avoids a blank line under the header and a comparison with the previous
    // test's row.
    if (i > first && rows[i].alpha != rows[i - 1].alpha) out << "\n";
    WriteRowLine(out, rows[i]);
  }
}

// The sizes at which the approximate prediction is for another count of
// positive cases than the simulated studies have.
void WriteApproxCountNote(std::ostream& out, const std::vector<SimulatedRow>& rows) {
  std::vector<int> noted;  // negative cases, each size once (rows repeat them per test and alpha)
  std::string sizes;
  for (const SimulatedRow& row : rows) {
    // Skips rows whose two counts agree and sizes already listed. A size is recognised by its
    // negative cases alone. An added entry reads like "49 rather than 50 at 100 negative cases".
    if (row.approxPositiveCases == row.positiveCases ||
        std::find(noted.begin(), noted.end(), row.negativeCases) != noted.end()) {
      continue;
    }
    noted.push_back(row.negativeCases);
    sizes += (sizes.empty() ? "" : ", ") + std::to_string(row.approxPositiveCases) +
             " rather than " + std::to_string(row.positiveCases) + " at " +
             std::to_string(row.negativeCases) + " negative cases";
  }
  // If the counts agree at every size, there is no difference to explain and the note is left out.
  if (sizes.empty()) return;
  out << "\n"
      << Wrapped(
             "APPROX is the report's arithmetic, whose count of positive cases comes "
             "from the ratio held as a 32-bit float, just below the ratio typed: it "
             "predicts the power of a study with " +
                 sizes + ". EXACT and the simulated studies use the ratio as typed.",
             79);
}

bool SameTest(const SimulatedRow& a, const SimulatedRow& b) {
  // The FPF is part of the identity, so TPF tests at two different FPFs get a table each.
  return a.test.kind == b.test.kind && a.test.fpf == b.test.fpf;
}

void WriteText(std::ostream& out, const SimulationReport& r,
               const std::vector<SimulatedRow>& rows) {
  WriteTextHeading(out, r);
  // Without any study the tables would be headers with no lines, so the text ends after the
  // heading.
  if (r.result.studiesDone == 0) {
    out << "\nNo study was simulated.\n";
    return;
  }
  WriteFitTable(out, r);
  std::size_t first = 0;
  // Only neighbouring rows are grouped, so the rows of a test must be stored together; split up,
  // they would give several tables with the same title. Since `end` starts one past `first`, each
  // pass uses up at least one row and the loop ends.
  while (first < rows.size()) {
    std::size_t end = first + 1;
    while (end < rows.size() && SameTest(rows[end], rows[first])) ++end;
    WriteTestTable(out, r, rows, first, end);
    first = end;
  }
  out << "\nS.E.: the Monte Carlo standard error sqrt(p (1 - p) / n) of a simulated power p\n"
         "from n studies. 95% C.I.: the Clopper-Pearson interval, which covers the true\n"
         "power in at least 95% of runs, also where p is 0 or 1 and the S.E. is 0.\n"
         "UNTESTED: studies that were not fitted, or whose statistic could not be\n"
         "computed; ALL STUDIES counts them as not rejecting, TESTED ONLY leaves them out.\n"
         "MERGED: studies in which no case used some category, fitted with that category\n"
         "merged with its neighbour.\n";
  WriteApproxCountNote(out, rows);
  if (!r.result.complete) out << "\n" << PartialNote(r) << "\n";
}

// --- JSON ------------------------------------------------------------------------

nlohmann::json FitsJson(const SimulationReport& r) {
  nlohmann::json fits = nlohmann::json::array();
  for (std::size_t s = 0; s < r.sizes.size(); ++s) {
    const SizeTally& size = r.result.sizes[s];
    if (size.studies == 0) continue;
    nlohmann::json outcomes = nlohmann::json::object();
    // Unlike the text, this writes every outcome, with converged and zero counts included, so each
    // size has the same set of keys.
    for (int k = 0; k < kFitOutcomeCount; ++k) {
      outcomes[OutcomeKey(static_cast<fit::FitOutcome>(k))] = size.outcomes[k];
    }
    fits.push_back({{"negativeCases", r.sizes[s].negativeCases},
                    {"positiveCases", r.sizes[s].positiveCases},
                    {"totalCases", static_cast<std::int64_t>(r.sizes[s].negativeCases) +
                                       r.sizes[s].positiveCases},
                    {"studies", size.studies},
                    {"complete", size.studies == r.replicates},
                    {"merged", size.merged},
                    {"notFitted", NotFitted(size)},
                    {"outcomes", outcomes},
                    {"meanIterations", JsonNumber(MeanIterations(size))}});
  }
  return fits;
}

// The envelope of a simulation's JSON: the program, the inputs, the
// warnings and the run's `simulation` object, for one run or its scenarios.
nlohmann::json SimulationEnvelope(const SimulationReport& r, bool complete, std::int64_t done,
                                  std::int64_t requested) {
  // Progress comes in as arguments because a run over scenarios passes totals, while the seed,
  // inputs and warnings are read from a single report.
  nlohmann::json j = {{"program", "deruvive-plan"},
                      {"version", r.context.version},
                      {"command", r.context.command},
                      {"inputs", StudyInputsJson(r.context)},
                      {"warnings", r.context.warnings}};
  j["simulation"] = {{"seed", r.seed},
                     {"seeding", static_cast<int>(r.seeding)},
                     {"replicatesPerSize", r.replicates},
                     {"identicalCurves", r.identicalCurves},
                     {"complete", complete},
                     {"studiesDone", done},
                     {"studiesRequested", requested}};
  return j;
}

void WriteJson(std::ostream& out, const SimulationReport& r,
               const results::SharedRows<SimulatedRow>& rows) {
  nlohmann::json j =
      SimulationEnvelope(r, r.result.complete, r.result.studiesDone, r.result.studiesRequested);
  // The tallies per size are not part of the row table, so they are added to the envelope beside
  // it.
  j["fits"] = FitsJson(r);
  WriteJsonTable(out, std::move(j), results::SimulationTable(rows, MarginOf(r.context.design)));
}

}  // namespace

const char* OutcomeKey(fit::FitOutcome outcome) {
  // These strings are the keys of the "outcomes" object in JSON, so changing one changes the
  // output format. A value outside the enumerators falls through to "unknown".
  switch (outcome) {
    case fit::FitOutcome::kConverged:
      return "converged";
    case fit::FitOutcome::kNotConverged:
      return "not_converged";
    case fit::FitOutcome::kNoInteriorMaximum:
      return "no_interior_maximum";
    case fit::FitOutcome::kEmptyCategory:
      return "empty_category";
    case fit::FitOutcome::kOneTruthClass:
      return "one_truth_class";
    case fit::FitOutcome::kTooFewCases:
      return "too_few_cases";
    case fit::FitOutcome::kNotPositiveDefinite:
      return "not_positive_definite";
    case fit::FitOutcome::kInvalidCounts:
      return "invalid_counts";
  }
  return "unknown";
}

void WriteSimulationResults(std::ostream& out, Format format, const SimulationReport& report,
                            const results::SharedRows<SimulatedRow>& rows) {
  switch (format) {
    case Format::kCsv:
      // CSV receives only the rows and the margin; the tallies of fits and the run's settings
      // appear in the text and JSON.
      return WriteCsvTable(out, results::SimulationTable(rows, MarginOf(report.context.design)));
    case Format::kJson:
      return WriteJson(out, report, rows);
    case Format::kText:
      break;
  }
  WriteText(out, report, *rows);
}

void WriteSimulationScenarios(std::ostream& out, Format format,
                              const std::vector<SimulationReport>& reports,
                              const std::vector<std::string>& labels,
                              const std::shared_ptr<const results::ScenarioRows>& scenarios,
                              const results::SharedRows<SimulatedRow>& rows) {
  if (format == Format::kText) {
    // Runs over the reports, not the labels, since an interrupted run can have fewer reports. The
    // heading still counts all scenarios, so two reports of five labels print "1 OF 5" and "2 OF
    // 5".
    for (std::size_t s = 0; s < reports.size(); ++s) {
      out << (s == 0 ? "" : "\n") << "SCENARIO " << s + 1 << " OF " << labels.size() << ": "
          << labels[s] << "\n";
      // The end of one scenario is the start of the next, so `firstRow` must hold an entry after
      // the last report's.
      const auto first = static_cast<std::ptrdiff_t>(scenarios->firstRow[s]);
      const auto last = static_cast<std::ptrdiff_t>(scenarios->firstRow[s + 1]);
      WriteText(out, reports[s],
                std::vector<SimulatedRow>(rows->begin() + first, rows->begin() + last));
    }
    return;
  }
  const results::ResultTable table =
      results::WithScenarioColumns(results::SimulationTable(rows), scenarios);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  // JSON needs at least one report: the seed, seeding, replicates, inputs and warnings of the
  // envelope are all taken from the first.
  const SimulationReport& r = reports.front();
  bool complete = true;
  std::int64_t done = 0;
  std::int64_t requested = 0;
  nlohmann::json fits = nlohmann::json::array();
  for (std::size_t s = 0; s < reports.size(); ++s) {
    // One interrupted scenario makes the whole run incomplete, while the counts of studies add up
    // across the reports.
    complete = complete && reports[s].result.complete;
    done += reports[s].result.studiesDone;
    requested += reports[s].result.studiesRequested;
    // The same sizes can occur in several scenarios, so each scenario's fits are kept under its
    // label.
    fits.push_back({{"scenario", labels[s]}, {"fits", FitsJson(reports[s])}});
  }
  // A scenario without a report also makes the run incomplete. With three labels and two finished
  // reports of 5000 studies, done and requested are both 10000, yet `complete` is false.
  nlohmann::json j =
      SimulationEnvelope(r, complete && reports.size() == labels.size(), done, requested);
  nlohmann::json varied = nlohmann::json::array();
  for (const model::Quantity q : scenarios->quantities) {
    varied.push_back({{"name", model::Name(q)}, {"key", model::JsonKey(q)}});
  }
  // "count" is the number of scenarios asked for and "simulated" the number with a report, so a
  // reader can tell how many are absent.
  j["scenarios"] = {{"count", labels.size()}, {"simulated", reports.size()}, {"varied", varied}};
  j["fits"] = std::move(fits);
  WriteJsonTable(out, std::move(j), table);
}

}  // namespace deruvive::output

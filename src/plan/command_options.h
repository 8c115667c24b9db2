// What the planning command's subcommands share: the options of the study
// and of the grid, their parsing into a design, the warnings of a model, the
// final check that the results were written, and the one place the exit
// status is chosen.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/design.h"
#include "model/plan_error.h"
#include "output/plan_output.h"
#include "plan/pilot.h"
#include "plan/plan_command.h"
#include "plan/plot_figure.h"
#include "plan/study_input.h"
#include "planning/planning.h"

namespace deruvive::plan {

// How a command ended. An error was written on standard error where it arose.
struct Ending {
  std::optional<model::PlanError> error;
  int signal = 0;                    // the signal that stopped a simulation, or 0
  std::optional<std::string> saved;  // fit --save's text, kept for the embedding program
};

// The planner's exit status, chosen here and nowhere else: 0 for results, 2
// for bad input, 1 when the model gives no result (or the results cannot be
// written, or memory runs out), 128 + the signal's number when a signal
// stopped a simulation.
int ExitStatus(const Ending& ending);

// Writes `error` as one line, "deruvive-plan: " + `prefix` + Describe(error),
// and returns the ending it makes.
Ending Failed(std::ostream& err, model::PlanError error, const char* prefix = "");

// Everything the options of `power`, `size` and `simulate` hold, as typed.
struct Options {
  StudyFlags study;
  PilotFlags pilot;  // --pilot RATINGS and the options of its fit
  std::string tests = "all";
  std::string tpfFpfs = "0.02,0.05,0.10,0.15,0.20,0.25";
  std::string alphas = "0.01,0.05,0.10";
  std::string sizes;                 // default: the report's twelve
  std::string totalSizes;            // in place of sizes: totals of cases
  std::optional<std::string> names;  // "CT,MRI"
  std::string targets = "0.8";
  std::string method = "approx";
  std::string alternative = "two-sided";
  std::string margin;  // of --alternative non-inferior or equivalent
  std::string format = "text";
  std::string plot;
  PlotFlags plotFlags;  // --title, --x-axis, --width, --height, --dpi
  bool large = false;   // --large: past the limits below
  // --vary NAME=LIST, each as typed, in the order given.
  std::vector<std::string> vary;
  // size --check: simulated studies per size found (0: no check), their
  // seed, and the worker threads (0: every core).
  int check = 0;
  std::string seed = "1";
  int threads = 0;
  // --assurance: models drawn from the pilot's fit (0: none); with --seed
  // and --threads as --check takes them.
  int assurance = 0;
};

// Past these a request needs --large: its output would take more memory than
// most machines have, or its simulation longer than anyone would wait.
inline constexpr std::int64_t kMostRows = 10'000'000;
inline constexpr std::int64_t kMostStudies = 10'000'000'000;

// One factor of a count and what it counts: {8, "test", "tests"}.
struct Factor {
  std::size_t count = 0;
  const char* one = "";
  const char* many = "";
};

// "" when `large` is given or the product of `factors` is at most `limit`;
// else the message that refuses the request with its count, e.g. "the request
// gives 24000000 result rows (8 tests x 3 alpha levels x 1 method x 1000000
// sizes), more than 10000000: give --large to run it".
std::string LargeRequestError(const std::vector<Factor>& factors, std::int64_t limit,
                              const char* counted, bool large);

struct Prepared {
  model::Design design;
  output::Format format = output::Format::kText;
  // Repeated values dropped from the lists, for standard error.
  std::vector<std::string> notes;
  // The totals of --total-sizes, to become numbers of negative cases once
  // the model's ratio is known (ApplyTotals), and until then the design's
  // sizes, so that a request is counted alike; empty with --sizes.
  std::vector<int> totals;
  std::optional<output::ConditionNames> names;  // of --names
};

// "CT,MRI" as the names of the two conditions, or the error of --names.
model::Result<output::ConditionNames> ParseNames(const std::string& text);

// `x` and `y`, without blanks at either end, as the names of the two
// conditions: each 1 to 40 characters with no control character, the two
// different; or the kBadInput error named by `field` (a flag, or the line of
// a ratings file whose header gave them).
model::Result<output::ConditionNames> CheckedNames(const std::string& x, const std::string& y,
                                                   const std::string& field);

// The design's sizes from `prepared.totals`, when given: for each total the
// study of model::StudyOfTotal, its positive cases counted by `counting`;
// a note for the totals no study meets (and the nearest total used), and
// for totals that give the same study (used once). A total that needs more
// than the largest size is the kBadInput error of --total-sizes.
std::optional<model::PlanError> ApplyTotals(Prepared& prepared, const model::Model& model,
                                            Method counting);

// What a result says of its study besides the model.
struct StudyDescription {
  output::ConditionNames names;
  std::array<bool, 2> fpfsPlaced{};  // X, Y: placed by the equal-shares rule
};

// The names and the placed FPFs of the study; a note of each placement is
// added to the prepared notes. The names are those of --names, else
// `ratingsNames` (the columns of a pilot's ratings file, checked by
// CheckedNames), else X and Y.
StudyDescription DescribeStudy(
    const Options& o, Prepared& prepared, const model::Model& model,
    const std::optional<output::ConditionNames>& ratingsNames = std::nullopt);

// The design of the options, or the kBadInput error that names the flag at fault.
model::Result<Prepared> PrepareRequest(const Options& o, bool withTargets);

// "text", "csv" or "json" as a format, or the error of --format.
model::Result<output::Format> ParseFormat(const std::string& text);

// Where the study's values come from, as results name it: the input data
// file, "fit of RATINGS" for --pilot, or "" when every value came from flags.
std::string SourceOf(const Options& o);

// `error` of reading a STUDY file, with the hint that names the command for a
// ratings file when the file is one.
model::PlanError WithRatingsHint(model::PlanError error, const StudyFlags& study);

// Writes each note of `prepared` as a line of `err`.
void WriteNotes(const Prepared& prepared, std::ostream& err);

// Failed bivariate normal probabilities, and, when `methods` include the
// approximate one, what a loss of significance in the report's inversion (or
// a covariance block that is not positive definite) means for its numbers,
// as sentences.
std::vector<std::string> Warnings(const planning::PowerModel& powerModel,
                                  const std::vector<Method>& methods);

// Assumed values that are valid but seldom what a study means, one sentence
// each with the value: a ratio below 0.1 or above 10, an area under a curve
// below .5, a correlation above 0.95 in magnitude.
// Each condition is named as `names` name it.
std::vector<std::string> ImplausibleInputs(const planning::PowerModel& powerModel,
                                           const output::ConditionNames& names = {});

// ImplausibleInputs, then Warnings: everything a result should carry.
std::vector<std::string> StudyWarnings(const planning::PowerModel& powerModel,
                                       const std::vector<Method>& methods,
                                       const output::ConditionNames& names = {});

// Flushes `out`: the results' ending, or the kNoResult error (written on
// `err`) that they could not be written.
Ending Finish(std::ostream& out, std::ostream& err);

// The file texts of `embedding` given to the study and pilot flags; the
// error that a word was taken for the command's file argument (a switch
// given a word), as an embedding program names the file apart. The argument
// is `pilot.ratings` when `ratingsArgument` (fit), else the STUDY.
std::optional<model::PlanError> Embed(const Embedding& embedding, StudyFlags& study,
                                      PilotFlags& pilot, bool ratingsArgument = false);

// The runs of power and size (`sizeCommand`, plan_command_run.cpp), fit
// (fit_command.cpp), simulate (simulate_command.cpp) and detectable
// (detectable_command.cpp), of options as their flags gave them, with what
// the embedding program gives in place of the process's own; fit's `saved`
// is --save's text when the embedding keeps it (Embedding::keepsSaved).
struct FitFlags;
struct SimulateFlags;
Ending RunPlanning(const Options& given, bool sizeCommand, std::ostream& out, std::ostream& err);
Ending RunFit(const FitFlags& o, std::ostream& out, std::ostream& err, const Embedding& embedding);
Ending RunSimulate(const Options& grid, const SimulateFlags& flags, std::ostream& out,
                   std::ostream& err, const Embedding& embedding);
Ending RunDetectable(const Options& grid, const std::string& solveFor, std::ostream& out,
                     std::ostream& err);

// The sizes that the size searches of `rows` found, whose power is printed.
std::vector<int> FoundSizes(const std::vector<planning::SizeRow>& rows);

// Past this a detectable request needs --large: each row is a search of
// some tens of model evaluations.
inline constexpr std::int64_t kMostDetectableRows = 100'000;

}  // namespace deruvive::plan

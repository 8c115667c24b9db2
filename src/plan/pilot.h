// A pilot study's ratings read, tabulated and fitted, as the fit command and
// the --pilot option of power, size and simulate do it: one set of options,
// one reading, one fit, one input data file of the fitted model.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "datafile/saved_lines.h"
#include "fit/fit.h"
#include "fit/fit_summary.h"
#include "fit/ratings.h"
#include "model/model.h"
#include "model/plan_error.h"
#include "output/plan_output.h"
#include "plan/study_input.h"

namespace deruvive::plan {

// The options that say how to read and fit the ratings, as typed.
struct PilotFlags {
  std::string ratings;  // the ratings file, or "-" for standard input
  // The text of `ratings`, when the caller read it (the library's callers
  // do): read in place of the file or of standard input.
  std::optional<std::string> ratingsText;
  std::string columns;  // "CT,MRI": the header's columns of X and Y, or ""
  int categoriesX = 0, categoriesY = 0;
  bool reverse = false;
  std::vector<std::string> mergeX, mergeY;
  int maxIterations = fit::FitOptions{}.maxIterations;
};

// The ratings file as messages show it: its name, or "standard input" for "-".
std::string ShownRatingsName(const std::string& ratings);

// The ratings read and tabulated, with what the reader found.
struct PilotTable {
  fit::RatingsFile file;
  fit::RatingsTable table;
};

// Reads (from `standardInput` for "-") and tabulates the ratings; a kBadInput
// error names the flag or the file and its line, a kNoResult one says why
// the ratings cannot be tabulated.
model::Result<PilotTable> ReadPilot(const PilotFlags& o, std::istream& standardInput);

// The message of a fit that gave no estimate, with the options that may help.
std::string FitFailure(const PilotFlags& o, const fit::RatingsTable& table,
                       const fit::FitResult& result);

// One warning per fitted area below 0.5: most often a scale read the wrong
// way round.
std::vector<std::string> AreaWarnings(const fit::FitSummary& summary, bool reverse);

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
model::Result<FittedFile> FittedStudyFile(const fit::FitResult& f, const fit::FitSummary& s);

// The fitted study as the simulate command takes it: the values the input
// data file of the fit would hold, as flags (none when it cannot be saved).
std::vector<std::string> FittedStudyWords(const fit::FitResult& result,
                                          const fit::FitSummary& summary);

// The large-sample check of the fitted model at the pilot's own numbers of
// cases, with the words of the study and tests for the simulate command.
struct PilotCheck;
PilotCheck PilotCheckOf(const fit::RatingsTable& table, const fit::FitResult& result,
                        std::vector<std::string> study, std::vector<std::string> testWords);

// The fit of --pilot as the planning commands take it.
struct FittedPilot {
  datafile::Lines lines;  // of the input data file that fit --save would write
  std::string nameX = "X", nameY = "Y";
  fit::FitResult fit;  // its estimates and their covariance, for --assurance
  // For standard error, in order: how the file was read, the rows dropped,
  // the merges, the fit's one-line summary and its warnings.
  std::vector<std::string> messages;
};

model::Result<FittedPilot> FitPilotStudy(const PilotFlags& o, std::istream& standardInput);

// With --pilot: the pilot fitted, its messages written on `err`, `study`
// given the fitted model's lines and `names` the conditions' names; an error
// when the fit gives none, a STUDY file is given too, or an option of the
// fit is given without --pilot. With --pilot, the study's --categories-x/-y
// are taken as the pilot's scales and cleared from `study`; `fitted`, when
// given, the fit itself.
std::optional<model::PlanError> TakePilot(const PilotFlags& o, StudyFlags& study,
                                          std::optional<output::ConditionNames>& names,
                                          std::ostream& err, std::istream& standardInput,
                                          fit::FitResult* fitted = nullptr);

// Whether the file at `path` reads as a ratings file (and so is no input data
// file): for the hint that names the command that takes it.
bool LooksLikeRatings(const std::string& path);
// The same of a file's text.
bool TextLooksLikeRatings(const std::string& text);

}  // namespace deruvive::plan

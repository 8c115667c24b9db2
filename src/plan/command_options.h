// What the planning command's subcommands share: the options of the study
// and of the grid, their parsing into a request, the warnings of an
// evaluation and the final check that the results were written.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "output/plan_output.h"
#include "plan/study_input.h"
#include "planning/planning.h"

namespace deruvive::plan {

inline constexpr int kResult = 0;
inline constexpr int kNoResult = 1;
inline constexpr int kBadInput = 2;

// Everything the options of `power`, `size` and `simulate` hold, as typed.
struct Options {
  StudyFlags study;
  std::string tests = "all";
  std::string tpfFpfs = "0.02,0.05,0.10,0.15,0.20,0.25";
  std::string alphas = "0.01,0.05,0.10";
  std::string sizes;  // default: the report's twelve
  std::string targets = "0.8";
  std::string method = "approx";
  std::string alternative = "two-sided";
  std::string format = "text";
  std::string plot;
  bool large = false;  // --large: past the limits below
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

// The examples and notes at the end of every --help.
extern const char* const kFooter;

void AddStudyOptions(CLI::App& app, Options& o);
void AddGridOptions(CLI::App& app, Options& o);

struct Prepared {
  planning::PlanRequest request;
  output::Format format = output::Format::kText;
  std::string error;
  // Repeated values dropped from the lists, for standard error.
  std::vector<std::string> notes;
};

// The request of the options, or the message that names the flag at fault.
Prepared PrepareRequest(const Options& o, bool withTargets);

// Writes each note of `prepared` as a line of `err`.
void WriteNotes(const Prepared& prepared, std::ostream& err);

// Failed bivariate normal probabilities, and, when `methods` include the
// approximate one, what a loss of significance in the report's inversion (or
// a covariance block that is not positive definite) means for its numbers,
// as sentences.
std::vector<std::string> Warnings(const Evaluation& e, const std::vector<Method>& methods);

// Assumed values that are valid but seldom what a study means, one sentence
// each with the value: a ratio below 0.1 or above 10, an area under a curve
// below .5, a correlation above 0.95 in magnitude.
std::vector<std::string> ImplausibleInputs(const Evaluation& e);

// ImplausibleInputs, then Warnings: everything a result should carry.
std::vector<std::string> StudyWarnings(const Evaluation& e, const std::vector<Method>& methods);

// Flushes `out`: kResult, or kNoResult with a message on `err` when the
// results could not be written.
int Finish(std::ostream& out, std::ostream& err);

// A subcommand registered on the command: its parsed flag and what runs it.
struct Subcommand {
  CLI::App* app = nullptr;
  std::function<int(std::ostream& out, std::ostream& err)> run;
};

// `fit` (fit_command.cpp) and `simulate` (simulate_command.cpp).
Subcommand AddFitCommand(CLI::App& command);
Subcommand AddSimulateCommand(CLI::App& command);

}  // namespace deruvive::plan

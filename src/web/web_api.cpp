// The page's module: the planner's power, fit and simulation as C functions
// for JavaScript (ccall), over files that the page writes into the module's
// file system (FS.writeFile: a saved input data file, a ratings CSV), with
// the results as the planning command writes them on standard output.
//
// Each call returns the command's exit status (0 results, 1 no result, 2 bad
// input) and keeps the results' text, or the error's one line, until the
// next call: deruvive_output() and deruvive_message(). This file is the
// module's only state; it is a program of its own, as deruvive-plan is, and
// the one place where an error becomes a status.
//
// The command's warnings and notes (on its standard error) are made by the
// command's own layer and are not here yet; nor is the command's grid: each
// call plans the command's default grid (the report's tests, alpha levels and
// sizes), the methods asked for.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "fit/fit_summary.h"
#include "fit/ratings.h"
#include "model/design.h"
#include "output/fit_output.h"
#include "output/plan_output.h"
#include "output/simulation_output.h"
#include "plan/study_input.h"
#include "planning/planning.h"
#include "results/result_table.h"
#include "results/simulated_rows.h"
#include "simulation/simulation.h"

namespace {

namespace model = deruvive::model;
namespace output = deruvive::output;
namespace planning = deruvive::planning;
namespace fit = deruvive::fit;
namespace simulation = deruvive::simulation;
namespace results = deruvive::results;
using deruvive::Method;

std::string lastOutput;
std::string lastMessage;

constexpr int kResults = 0;
constexpr int kNoResult = 1;
constexpr int kBadInput = 2;

int Failed(const model::PlanError& error) {
  lastMessage = "deruvive-plan: " + model::Describe(error);
  return error.kind == model::PlanError::Kind::kBadInput ? kBadInput : kNoResult;
}

int Done(const std::ostringstream& out) {
  lastOutput = out.str();
  return kResults;
}

// 1 approx, 2 exact, 3 both; anything else is approx.
std::vector<Method> MethodsOf(int methods) {
  if (methods == 2) return {Method::kExact};
  if (methods == 3) return {Method::kApprox, Method::kExact};
  return {Method::kApprox};
}

// 0 text, 1 CSV, 2 JSON.
output::Format FormatOf(int format) {
  if (format == 1) return output::Format::kCsv;
  if (format == 2) return output::Format::kJson;
  return output::Format::kText;
}

model::Design DefaultDesign(std::vector<Method> methods) {
  model::DesignValues values;
  values.tpfFpfs = {0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  values.methods = std::move(methods);
  std::vector<std::string> notes;
  return model::MakeDesign(values, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"},
                           notes);
}

bool WithExact(const std::vector<Method>& methods) {
  for (const Method m : methods) {
    if (m == Method::kExact) return true;
  }
  return false;
}

model::Result<model::Model> StudyAt(const char* path) {
  deruvive::plan::StudyFlags flags;
  flags.file = path;
  return deruvive::plan::ReadStudy(flags);
}

}  // namespace

// The page's progress bar: Module.onProgress(done, total), when the page set it.
EM_JS(void, deruvive_report_progress, (double done, double total), {
  if (Module["onProgress"]) Module["onProgress"](done, total);
});

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* deruvive_output() {
  return lastOutput.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* deruvive_message() {
  return lastMessage.c_str();
}

// `deruvive-plan power STUDY --method M --format F`.
EMSCRIPTEN_KEEPALIVE int deruvive_power(const char* studyPath, int methods, int format) {
  lastOutput.clear();
  lastMessage.clear();
  const model::Design design = DefaultDesign(MethodsOf(methods));
  const model::Result<model::Model> study = StudyAt(studyPath);
  if (!study.ok()) return Failed(study.error());
  const model::Result<planning::PowerModel> made =
      planning::PowerModel::Make(study.value(), WithExact(design.methods));
  if (!made.ok()) return Failed(made.error());
  const output::PlanContext context{"power",       DERUVIVE_VERSION, studyPath,
                                    study.value(), design,           {}};
  std::ostringstream out;
  output::WritePowerResults(out, FormatOf(format), context,
                            results::Share(planning::PowerGrid(made.value(), design)));
  return Done(out);
}

// `deruvive-plan fit RATINGS --format F`.
EMSCRIPTEN_KEEPALIVE int deruvive_fit(const char* ratingsPath, int format) {
  lastOutput.clear();
  lastMessage.clear();
  std::ifstream in(ratingsPath, std::ios::binary);
  if (!in) return Failed(model::BadInput("", std::string("cannot open ") + ratingsPath));
  const model::Result<fit::RatingsFile> file = fit::ReadRatings(in);
  if (!file.ok()) return Failed(file.error());
  const model::Result<fit::RatingsTable> tabulated =
      fit::TabulateRatings(file.value().cases, fit::TableOptions{});
  if (!tabulated.ok()) return Failed(tabulated.error());
  const fit::RatingsTable& table = tabulated.value();
  const fit::FitResult result = fit::FitCellCounts(table.counts);
  if (result.outcome != fit::FitOutcome::kConverged) {
    return Failed(
        model::NoResult(std::string("the fit did not converge: ") + fit::Describe(result.outcome)));
  }
  const std::vector<double> tpfFpfs{0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  const fit::FitSummary summary = fit::Summarise(result, table.counts, tpfFpfs);
  output::FitContext context{DERUVIVE_VERSION,    ratingsPath, table.scaleX,
                             table.scaleY,        false,       table.negativeCases,
                             table.positiveCases, "",          {},
                             file.value().layout};
  std::ostringstream out;
  output::WriteFitResults(out, FormatOf(format), context, result, summary);
  return Done(out);
}

// `deruvive-plan simulate STUDY --replicates R --seed S --format F`, on the
// calling thread (the page's Web Worker), its progress to Module.onProgress.
EMSCRIPTEN_KEEPALIVE int deruvive_simulate(const char* studyPath, int replicates, double seed,
                                           int format) {
  lastOutput.clear();
  lastMessage.clear();
  model::Design design = DefaultDesign({Method::kApprox, Method::kExact});
  const model::Result<model::Model> study = StudyAt(studyPath);
  if (!study.ok()) return Failed(study.error());
  const model::Result<planning::PowerModel> made = planning::PowerModel::Make(study.value(), true);
  if (!made.ok()) return Failed(made.error());
  simulation::SimulationRequest request;
  request.model = model::ToExact(study.value());
  for (const int n : design.negativeCases) {
    request.sizes.push_back({n, model::StudyOf(study.value(), Method::kExact, n).positiveCases});
  }
  request.tests = design.tests;
  request.alphas = design.alphas;
  request.alternative = design.alternative;
  request.replicates = replicates;
  request.seed = static_cast<std::uint64_t>(seed);
  simulation::Execution execution;
  execution.progress = [](std::int64_t done, std::int64_t total) {
    deruvive_report_progress(static_cast<double>(done), static_cast<double>(total));
  };
  output::SimulationReport report{
      {"simulate", DERUVIVE_VERSION, studyPath, study.value(), design, {}},
      request.seed,
      replicates,
      false,
      request.sizes,
      simulation::Simulate(request, execution),
      request.seeding};
  const auto rows =
      results::Share(results::SimulatedRows(made.value(), design, replicates, report.result));
  std::ostringstream out;
  output::WriteSimulationResults(out, FormatOf(format), report, rows);
  return Done(out);
}

}  // extern "C"

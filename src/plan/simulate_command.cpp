// deruvive-plan simulate: the predicted power checked by simulated studies,
// each drawn from the assumed model, fitted by maximum likelihood and tested,
// on every core. Ctrl-C (SIGINT), SIGTERM (as `timeout` and `kill` send it)
// and SIGHUP (a closed terminal) stop the run: the studies done so far are
// reported, marked as partial, with the exit status 128 + the signal's number
// that shells report for a process the signal ended (130, 143, 129).
#include <unistd.h>

#include <array>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "output/simulation_output.h"
#include "plan/command_options.h"
#include "plan/flag_table.h"
#include "plan/plot_figure.h"
#include "plan/scenario_command.h"
#include "plan/scenarios.h"
#include "simulation/simulation.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

// The signals that stop a run cleanly.
constexpr std::array<int, 3> kStopSignals{SIGINT, SIGTERM, SIGHUP};

// Set by the signal handler, read by the workers and the command: the only
// state a signal handler may share, lock-free atomics. `stopSignal` is the
// first signal that arrived, 0 while none has.
std::atomic<bool> interruptRequested{false};
std::atomic<int> stopSignal{0};
static_assert(std::atomic<bool>::is_always_lock_free);
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void RequestStop(int signal) {
  int none = 0;
  stopSignal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  interruptRequested.store(true, std::memory_order_relaxed);
}

// Installs the handler for the life of the command, so that a signal that
// comes while the results are written does not cut them short either; the
// first signal asks for a clean stop, and (SA_RESETHAND) a second one of the
// same kind ends the process at once.
class InterruptGuard {
 public:
  InterruptGuard() {
    interruptRequested.store(false);
    stopSignal.store(0);
    struct sigaction action {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND;
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
      sigaction(kStopSignals[i], &action, &previous_[i]);
    }
  }
  ~InterruptGuard() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
      sigaction(kStopSignals[i], &previous_[i], nullptr);
    }
  }
  InterruptGuard(const InterruptGuard&) = delete;
  InterruptGuard& operator=(const InterruptGuard&) = delete;

 private:
  std::array<struct sigaction, kStopSignals.size()> previous_{};
};

// "Ctrl-C (SIGINT)", "SIGTERM", "SIGHUP".
const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "Ctrl-C (SIGINT)";
    case SIGTERM:
      return "SIGTERM";
    case SIGHUP:
      return "SIGHUP";
    default:
      break;
  }
  return "a signal";
}

struct SimulateOptions {
  Options grid;
  SimulateFlags flags;    // --replicates, --seed, --seeding, --threads, --identical-curves
  bool embedded = false;  // no signal handlers, no progress bar (Embedding)
  // The embedding program's stop flag and progress (Embedding), when embedded.
  const std::atomic<bool>* stop = nullptr;
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

// How often the progress is told: the bar is redrawn five times a second.
constexpr std::chrono::milliseconds kProgressInterval{200};

// Where one simulation lies in the run, for the progress of a run of
// several (the scenarios of --vary): the studies of the run before it, and
// the studies of the whole run (0: the simulation's own).
struct RunShare {
  std::int64_t before = 0;
  std::int64_t total = 0;
};

int DefaultThreads() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

bool ParseSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return !text.empty() && ec == std::errc() && ptr == end;
}

std::string Clock(double seconds) {
  const long total = std::lround(seconds);
  char text[32];
  std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  return text;
}

// A one-line bar on standard error, redrawn in place.
class ProgressBar {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err), start_(std::chrono::steady_clock::now()) {}

  void Draw(std::int64_t done, std::int64_t total) {
    constexpr int kWidth = 30;
    const double fraction = total > 0 ? static_cast<double>(done) / static_cast<double>(total) : 1;
    const int filled = static_cast<int>(fraction * kWidth);
    const double elapsed =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    const std::string left =
        done > 0 ? Clock(elapsed * static_cast<double>(total - done) / static_cast<double>(done))
                 : "-:--";
    err_ << "\rsimulating [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kWidth - filled), '.') << "] " << done << " of "
         << total << " studies, " << left << " left " << std::flush;
  }
  void Clear() { err_ << "\r" << std::string(79, ' ') << "\r" << std::flush; }

 private:
  std::ostream& err_;
  std::chrono::steady_clock::time_point start_;
};

simulation::SimulationRequest SimulationRequestOf(const model::Model& study,
                                                  const model::Design& plan,
                                                  const SimulateOptions& o, std::uint64_t seed) {
  // The studies are drawn with the exact method's counts, from the ratio as
  // typed, as the model they are drawn from holds the typed values.
  simulation::SimulationRequest request = simulation::RequestOf(study, plan.negativeCases, plan);
  request.replicates = o.flags.replicates;
  request.seed = seed;
  request.seeding = static_cast<simulation::Seeding>(o.flags.seeding);
  return request;
}

simulation::SimulationResult RunSimulation(const simulation::SimulationRequest& request,
                                           int threads, const SimulateOptions& o, std::ostream& err,
                                           RunShare share = {}) {
  const bool showProgress = !o.embedded && isatty(STDERR_FILENO) == 1;
  ProgressBar bar(err);
  simulation::Execution execution;
  execution.threads = threads;
  execution.stop = o.embedded && o.stop != nullptr ? o.stop : &interruptRequested;
  if (showProgress) {
    execution.progress = [&bar](std::int64_t done, std::int64_t total) { bar.Draw(done, total); };
    execution.progressInterval = kProgressInterval;
  } else if (o.embedded && o.progress) {
    execution.progress = [&o, share](std::int64_t done, std::int64_t total) {
      o.progress(share.before + done, share.total > 0 ? share.total : total);
    };
    execution.progressInterval = kProgressInterval;
  }
  simulation::SimulationResult result = simulation::Simulate(request, execution);
  if (showProgress) bar.Clear();
  return result;
}

// "" or the message that refuses, without --large, a run of more studies than
// kMostStudies or more result rows than kMostRows.
std::string SizeOfRunError(const model::Design& r, const SimulateOptions& o) {
  const Factor sizes{r.negativeCases.size(), "size", "sizes"};
  std::string error = LargeRequestError(
      {sizes, {static_cast<std::size_t>(o.flags.replicates), "study per size", "studies per size"}},
      kMostStudies, "simulated studies", o.grid.large);
  if (!error.empty()) return error;
  return LargeRequestError(
      {{r.tests.size(), "test", "tests"}, {r.alphas.size(), "alpha level", "alpha levels"}, sizes},
      kMostRows, "result rows", o.grid.large);
}

// The line that says which signal stopped a run, and how much of it was done.
void WriteInterruption(const simulation::SimulationResult& result, std::ostream& err) {
  const int signal = stopSignal.load(std::memory_order_relaxed);
  err << "deruvive-plan: interrupted by " << SignalName(signal) << ": " << result.studiesDone
      << " of " << result.studiesRequested << " studies simulated; the results are partial\n";
}

// A run that the embedding program stopped: no result, and none written, for
// its caller takes what is written as the whole table.
model::PlanError Interrupted(std::int64_t done, std::int64_t requested) {
  return model::NoResult("interrupted: " + std::to_string(done) + " of " +
                         std::to_string(requested) + " studies simulated; no results are returned");
}

// simulate over the scenarios of --vary: each scenario's studies are drawn
// from the same seed, as a run of that scenario's model alone draws them, so
// that any scenario can be checked, or extended, by itself. A signal ends
// the scenario under way and the run: the scenarios done, and the part done
// of that one, are reported.
Ending RunScenarios(SimulateOptions& o, Prepared& prepared, std::uint64_t seed, std::ostream& out,
                    std::ostream& err) {
  model::Result<Scenarios> scenarios = ParseScenarios(o.grid.vary, prepared.notes);
  if (!scenarios.ok()) return Failed(err, scenarios.error());
  model::Design& design = prepared.design;
  const std::size_t count = scenarios.value().count();
  if (std::string error = LargeRequestError(
          {{count, "scenario", "scenarios"},
           {design.negativeCases.size(), "size", "sizes"},
           {static_cast<std::size_t>(o.flags.replicates), "study per size", "studies per size"}},
          kMostStudies, "simulated studies", o.grid.large);
      !error.empty()) {
    return Failed(err, model::BadInput("", std::move(error)));
  }
  if (!o.grid.plot.empty()) {
    return Failed(err, model::BadInput("--plot",
                                       "simulate with --vary draws no plot: run a "
                                       "scenario by itself to plot it"));
  }
  if (auto e = TotalsError(o.grid, scenarios.value())) return Failed(err, *e);
  std::optional<output::ConditionNames> names;  // the pilot's
  if (auto e = TakePilot(o.grid.pilot, o.grid.study, names, err, std::cin)) return Failed(err, *e);
  const model::Result<model::Model> read = ReadStudy(o.grid.study);
  if (!read.ok()) return Failed(err, WithRatingsHint(read.error(), o.grid.study));
  if (auto e = ApplyTotals(prepared, read.value(), Method::kExact)) return Failed(err, *e);
  const StudyDescription described = DescribeStudy(o.grid, prepared, read.value(), names);
  const model::Result<std::vector<model::Model>> models =
      ScenarioModels(ScenarioBaseOf(o.grid.study, read.value()), scenarios.value());
  if (!models.ok()) return Failed(err, models.error());
  WriteNotes(prepared, err);
  design.methods = {Method::kApprox, Method::kExact};
  auto rows = std::make_shared<results::ScenarioRows>();
  for (const VariedQuantity& v : scenarios.value().varied) rows->quantities.push_back(v.quantity);
  std::vector<std::string> labels;
  for (std::size_t s = 0; s < count; ++s) labels.push_back(scenarios.value().LabelOf(s));
  std::vector<output::SimulationReport> reports;
  std::vector<results::SimulatedRow> simulated;
  std::vector<std::vector<std::string>> warnings;
  for (std::size_t s = 0; s < count; ++s) {
    const model::Model& scenario = models.value()[s];
    const model::Model study =
        o.flags.identicalCurves ? model::WithCurveY(scenario, scenario.x()) : scenario;
    const model::Result<planning::PowerModel> made = planning::PowerModel::Make(study, true);
    if (!made.ok()) {
      const std::string prefix = "--vary scenario " + labels[s] + ": ";
      return Failed(err, made.error(), prefix.c_str());
    }
    output::SimulationReport report{{"simulate",
                                     DERUVIVE_VERSION,
                                     SourceOf(o.grid),
                                     study,
                                     design,
                                     {},
                                     described.names,
                                     described.fpfsPlaced},
                                    seed,
                                    o.flags.replicates,
                                    o.flags.identicalCurves,
                                    {},
                                    {}};
    warnings.push_back(StudyWarnings(made.value(), design.methods, described.names));
    const simulation::SimulationRequest request = SimulationRequestOf(study, design, o, seed);
    report.sizes = request.sizes;
    report.seeding = request.seeding;
    const std::int64_t perScenario = static_cast<std::int64_t>(request.sizes.size()) *
                                     static_cast<std::int64_t>(o.flags.replicates);
    const RunShare share{static_cast<std::int64_t>(s) * perScenario,
                         static_cast<std::int64_t>(count) * perScenario};
    report.result = RunSimulation(request, o.flags.threads > 0 ? o.flags.threads : DefaultThreads(),
                                  o, err, share);
    if (o.embedded && !report.result.complete) {
      return Failed(err, Interrupted(share.before + report.result.studiesDone, share.total));
    }
    const std::vector<results::SimulatedRow> done =
        results::SimulatedRows(made.value(), design, o.flags.replicates, report.result);
    simulated.insert(simulated.end(), done.begin(), done.end());
    rows->firstRow.push_back(rows->firstRow.empty() ? 0 : rows->firstRow.back());
    rows->firstRow.back() = simulated.size();
    std::vector<double> values;
    for (const model::Setting& setting : scenarios.value().SettingsOf(s)) {
      values.push_back(setting.decimal);
    }
    rows->values.push_back(std::move(values));
    reports.push_back(std::move(report));
    if (!reports.back().result.complete) break;
  }
  rows->firstRow.insert(rows->firstRow.begin(), 0);
  reports.front().context.warnings = ScenarioWarnings(warnings, labels);
  if (prepared.format != output::Format::kJson) {
    WriteScenarioWarnings(reports.front().context.warnings, err);
  }
  output::WriteSimulationScenarios(out, prepared.format, reports, labels, rows,
                                   results::Share(std::move(simulated)));
  Ending ending = Finish(out, err);
  if (!reports.back().result.complete) {
    WriteInterruption(reports.back().result, err);
    err << "deruvive-plan: " << reports.size() << " of " << count
        << " scenarios simulated (the last in part)\n";
    ending.signal = stopSignal.load(std::memory_order_relaxed);
  }
  return ending;
}

Ending Run(const SimulateOptions& given, std::ostream& out, std::ostream& err) {
  SimulateOptions o = given;  // with the fitted study of --pilot
  std::optional<InterruptGuard> guard;
  if (!o.embedded) guard.emplace();
  model::Result<Prepared> prepared = PrepareRequest(o.grid, false);
  if (!prepared.ok()) return Failed(err, prepared.error());
  std::uint64_t seed = 0;
  if (!ParseSeed(o.flags.seed, seed)) {
    return Failed(err, model::BadInput("--seed", "'" + o.flags.seed +
                                                     "' is not a whole number from 0 to "
                                                     "18446744073709551615"));
  }
  model::Design& design = prepared.value().design;
  if (std::string error = SizeOfRunError(design, o); !error.empty()) {
    return Failed(err, model::BadInput("", std::move(error)));
  }
  if (!o.grid.vary.empty()) return RunScenarios(o, prepared.value(), seed, out, err);
  if (std::string error = PlotFormatError(o.grid.plot); !error.empty()) {
    return Failed(err, model::BadInput("", std::move(error)));
  }
  const model::Result<PlotRequest> plotRequest = MakePlotRequest(o.grid.plot, o.grid.plotFlags);
  if (!plotRequest.ok()) return Failed(err, plotRequest.error());
  std::optional<output::ConditionNames> names;  // the pilot's
  if (auto e = TakePilot(o.grid.pilot, o.grid.study, names, err, std::cin)) return Failed(err, *e);
  const model::Result<model::Model> read = ReadStudy(o.grid.study);
  if (!read.ok()) return Failed(err, WithRatingsHint(read.error(), o.grid.study));
  // The studies are drawn with the exact method's counts, so totals are met with them.
  if (auto e = ApplyTotals(prepared.value(), read.value(), Method::kExact)) return Failed(err, *e);
  const StudyDescription described = DescribeStudy(o.grid, prepared.value(), read.value(), names);
  if (std::string error = PlotModuleError(o.grid.plot); !error.empty()) {
    return Failed(err, model::NoResult(std::move(error)));
  }
  WriteNotes(prepared.value(), err);
  const model::Model study =
      o.flags.identicalCurves ? model::WithCurveY(read.value(), read.value().x()) : read.value();
  const model::Result<planning::PowerModel> made = planning::PowerModel::Make(study, true);
  if (!made.ok()) return Failed(err, made.error());
  const planning::PowerModel& powerModel = made.value();
  design.methods = {Method::kApprox, Method::kExact};
  output::SimulationReport report{{"simulate", DERUVIVE_VERSION, SourceOf(o.grid), study, design,
                                   StudyWarnings(powerModel, design.methods, described.names),
                                   described.names, described.fpfsPlaced},
                                  seed,
                                  o.flags.replicates,
                                  o.flags.identicalCurves,
                                  {},
                                  {}};
  if (auto e = PlotPageError(plotRequest.value(), report.context, PlotKind::kSimulation)) {
    return Failed(err, *e);
  }
  if (prepared.value().format != output::Format::kJson) {
    for (const std::string& w : report.context.warnings)
      err << "deruvive-plan: warning: " << w << "\n";
  }
  const simulation::SimulationRequest request = SimulationRequestOf(study, design, o, seed);
  report.sizes = request.sizes;
  report.seeding = request.seeding;
  report.result =
      RunSimulation(request, o.flags.threads > 0 ? o.flags.threads : DefaultThreads(), o, err);
  if (o.embedded && !report.result.complete) {
    return Failed(err, Interrupted(report.result.studiesDone, report.result.studiesRequested));
  }
  const auto rows =
      results::Share(results::SimulatedRows(powerModel, design, o.flags.replicates, report.result));
  output::WriteSimulationResults(out, prepared.value().format, report, rows);
  Ending ending = Finish(out, err);
  if (!o.grid.plot.empty()) {
    const std::string error = WriteSimulationPlot(plotRequest.value(), powerModel, report.context,
                                                  *rows, !report.result.complete);
    if (!error.empty()) {
      const Ending failed = Failed(err, model::NoResult(error));
      if (!ending.error) ending = failed;
    }
  }
  if (!report.result.complete) {
    const int signal = stopSignal.load(std::memory_order_relaxed);
    err << "deruvive-plan: interrupted by " << SignalName(signal) << ": "
        << report.result.studiesDone << " of " << report.result.studiesRequested
        << " studies simulated; the results are partial\n";
    ending.signal = signal;
  }
  return ending;
}

}  // namespace

Ending RunSimulate(const Options& grid, const SimulateFlags& flags, std::ostream& out,
                   std::ostream& err, const Embedding& embedding) {
  SimulateOptions o;
  o.grid = grid;
  o.flags = flags;
  o.embedded = embedding.embedded;
  o.stop = embedding.stop;
  o.progress = embedding.progress;
  return Run(o, out, err);
}

}  // namespace deruvive::plan

// The runs of the subcommands, from their options as their flags gave
// them (flag_table.h), and power's and size's own: whatever read the flags
// (the command line through CLI11, or a list of flags), the same run.
#include "plan/command_run.h"

#include <charconv>
#include <cstdint>
#include <iostream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "output/assurance_output.h"
#include "plan/command_options.h"
#include "plan/large_sample_warning.h"
#include "plan/plot_figure.h"
#include "plan/scenario_command.h"
#include "plan/size_check.h"
#include "simulation/assurance.h"

#ifndef DERUVIVE_VERSION
// Stands in only when the build defines no version of its own; RunPlanning puts the string into
// the context that goes to the output writers.
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

// "" or the message that refuses a request of more rows than kMostRows without --large.
std::string RowsError(const model::Design& d, bool sizeCommand, bool large) {
  // Size searches give a row per target power, power a row per size, so the last factor changes
  // with the command. With 8 tests, 2 methods and 3 alpha levels, 208,333 sizes make 9,999,984
  // rows and pass; one more size makes 10,000,032 and needs --large.
  return LargeRequestError({{d.tests.size(), "test", "tests"},
                            {d.methods.size(), "method", "methods"},
                            {d.alphas.size(), "alpha level", "alpha levels"},
                            sizeCommand ? Factor{d.targets.size(), "target power", "target powers"}
                                        : Factor{d.negativeCases.size(), "size", "sizes"}},
                           kMostRows, "result rows", large);
}

// --threads, or every core.
int WorkerThreads(const Options& o) {
  // hardware_concurrency may return 0 when the number of cores cannot be told; one worker is used
  // then, so the result is at least 1.
  const unsigned cores = std::thread::hardware_concurrency();
  return o.threads > 0 ? o.threads : (cores == 0 ? 1 : static_cast<int>(cores));
}

// "" or the message that refuses, without --large, an --assurance that plans
// more than kMostRows rows over its draws (each row a size search for size).
std::string AssuredRowsError(const model::Design& d, bool sizeCommand, const Options& o) {
  // Draws multiply the work without adding result rows, so RowsError cannot see them. A grid of 8
  // tests x 2 methods x 3 alphas x 12 sizes has 576 rows, but 20,000 draws plan 11,520,000 and are
  // refused here.
  if (o.assurance == 0) return "";
  return LargeRequestError({{d.tests.size(), "test", "tests"},
                            {d.methods.size(), "method", "methods"},
                            {d.alphas.size(), "alpha level", "alpha levels"},
                            sizeCommand ? Factor{d.targets.size(), "target power", "target powers"}
                                        : Factor{d.negativeCases.size(), "size", "sizes"},
                            {static_cast<std::size_t>(o.assurance), "draw", "draws"}},
                           kMostRows, "rows planned over the draws", o.large);
}

// The checks of size --check, whose warnings join the context's.
std::vector<output::SimulatedCheck> Checked(const Options& o, const model::Model& study,
                                            const model::Design& design,
                                            const std::vector<planning::SizeRow>& rows,
                                            std::uint64_t seed,
                                            std::vector<std::string>& warnings) {
  if (o.check == 0) return {};
  // The warnings are appended to the caller's vector, so this has to run before the caller prints
  // its warnings or hands its context to a writer.
  const SizeChecks checks = CheckSizes(study, design, rows, {o.check, seed, WorkerThreads(o)});
  for (std::string& w : CheckWarnings(rows, checks)) warnings.push_back(std::move(w));
  return checks.checks;
}

// True only when the whole text is one unsigned 64-bit number. "12x" fails because parsing stops
// before the end, "-1" because from_chars takes no sign for an unsigned type, and
// 18446744073709551616 because it overflows. `seed` may have been changed even on false, as "12x"
// leaves 12 in it, so use it only after true.
bool ParseCheckSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return !text.empty() && ec == std::errc() && ptr == end;
}

// Tells PowerModel::Make whether the exact method is among those asked for.
bool WithExact(const std::vector<Method>& methods) {
  for (const Method m : methods) {
    if (m == Method::kExact) return true;
  }
  return false;
}

}  // namespace

// Checks go from cheap to costly: first what the options alone can show, then the pilot and the
// study, then the model, and last the grids and simulations. On this path nothing is written to
// `out` until every number is computed, so an earlier failure leaves only messages on `err`. A
// request with --vary leaves for RunScenarios before any of this.
Ending RunPlanning(const Options& given, bool sizeCommand, std::ostream& out, std::ostream& err) {
  if (!given.vary.empty()) return RunScenarios(given, sizeCommand, out, err);
  Options o = given;  // with the fitted study of --pilot
  model::Result<Prepared> prepared = PrepareRequest(o, true);
  if (!prepared.ok()) return Failed(err, prepared.error());
  // A reference, not a copy: ApplyTotals later replaces the sizes inside `prepared`, and the
  // context and grids below must see the new ones.
  const model::Design& design = prepared.value().design;
  // With --total-sizes the design still holds the totals as its sizes here, so the request can be
  // counted before any study is read.
  if (std::string e = RowsError(design, sizeCommand, o.large); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (std::string e = AssuredRowsError(design, sizeCommand, o); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  // A plot format that cannot be used is bad input, exit status 2; a plot module that fails its
  // check further down is a missing result, status 1.
  if (std::string e = PlotFormatError(o.plot); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  const model::Result<PlotRequest> plotRequest = MakePlotRequest(o.plot, o.plotFlags);
  if (!plotRequest.ok()) return Failed(err, plotRequest.error());
  std::uint64_t seed = 0;
  // Parsed even when nothing is simulated, so a malformed seed is refused in every request that
  // gets this far.
  if (!ParseCheckSeed(o.seed, seed)) {
    return Failed(err, model::BadInput("--seed", "'" + o.seed +
                                                     "' is not a whole number from 0 to "
                                                     "18446744073709551615"));
  }
  // Options that would have no effect are refused rather than ignored. The test compares the
  // seed's text with the default, so "--seed 1" passes unnoticed but "--seed 01" is refused. When
  // both options are given, the error names --threads.
  if (o.check == 0 && o.assurance == 0 && (o.seed != "1" || o.threads != 0)) {
    return Failed(err, model::BadInput(o.threads != 0 ? "--threads" : "--seed",
                                       sizeCommand ? "is used only with --check REPLICATES or "
                                                     "--assurance DRAWS"
                                                   : "is used only with --assurance DRAWS"));
  }
  if (o.assurance > 0 && o.pilot.ratings.empty()) {
    return Failed(err, model::BadInput("--assurance",
                                       "draws from the fit of a pilot study, and needs --pilot "
                                       "RATINGS.csv"));
  }
  std::optional<output::ConditionNames> names;  // the pilot's
  // Stays default-constructed without --pilot. Its estimates and covariance are read only under
  // --assurance, which the check above ties to a ratings file.
  fit::FitResult pilotFit;                      // with --pilot
  // Has to come before ReadStudy, which reads the study flags that the pilot's fit supplies.
  if (auto e = TakePilot(o.pilot, o.study, names, err, std::cin, &pilotFit)) {
    return Failed(err, *e);
  }
  const model::Result<model::Model> study = ReadStudy(o.study);
  if (!study.ok()) return Failed(err, WithRatingsHint(study.error(), o.study));
  // Totals are met with the first method's counts: the report's, unless
  // only the exact method is asked for.
  if (auto e = ApplyTotals(prepared.value(), study.value(), design.methods.front())) {
    return Failed(err, *e);
  }
  // Adds its notes on placed FPFs to `prepared`, so it must come before WriteNotes.
  const StudyDescription described = DescribeStudy(o, prepared.value(), study.value(), names);
  // Asked before the grids are computed, so that a long run does not end in a plot that cannot be
  // drawn.
  if (std::string e = PlotModuleError(o.plot); !e.empty()) {
    return Failed(err, model::NoResult(std::move(e)));
  }
  WriteNotes(prepared.value(), err);
  const model::Result<planning::PowerModel> made =
      planning::PowerModel::Make(study.value(), WithExact(design.methods));
  if (!made.ok()) return Failed(err, made.error());
  const planning::PowerModel& powerModel = made.value();
  // Built once the sizes are final. Its warnings are not: the small-study warning and those of
  // --check are still added below, before anything prints them.
  output::PlanContext context{sizeCommand ? "size" : "power",
                              DERUVIVE_VERSION,
                              SourceOf(o),
                              study.value(),
                              design,
                              StudyWarnings(powerModel, design.methods, described.names),
                              described.names,
                              described.fpfsPlaced};
  const PlotKind plotKind = sizeCommand ? PlotKind::kSize : PlotKind::kPower;
  if (auto e = PlotPageError(plotRequest.value(), context, plotKind)) return Failed(err, *e);
  // Only the command's own grid is computed; the other is an empty list. The rows are shared
  // because the writers, the checks, the assurance and the plot all read the same ones.
  const auto sizeRows = results::Share(sizeCommand ? planning::SizeGrid(powerModel, design)
                                                   : std::vector<planning::SizeRow>{});
  const auto powerRows = results::Share(sizeCommand ? std::vector<planning::PowerRow>{}
                                                    : planning::PowerGrid(powerModel, design));
  // For size the sizes judged are those the searches found, which exist only after the grid; for
  // power they are the sizes asked for. The first method is also the one ApplyTotals counted with.
  if (const auto w =
          SmallStudyWarning(o, study.value(), design.methods.front(),
                            sizeCommand ? FoundSizes(*sizeRows) : design.negativeCases)) {
    context.warnings.push_back(*w);
  }
  const std::vector<output::SimulatedCheck> checks =
      sizeCommand ? Checked(o, study.value(), design, *sizeRows, seed, context.warnings)
                  : std::vector<output::SimulatedCheck>{};
  std::optional<simulation::PowerAssurance> powerAssurance;
  std::optional<simulation::SizeAssurance> sizeAssurance;
  if (o.assurance > 0) {  // the pilot's distribution is formed only to be drawn from
    // The seed and worker count are the same ones the --check simulation was given.
    const simulation::AssuranceOptions drawing{o.assurance, seed, WorkerThreads(o)};
    const simulation::DrawingDistribution distribution =
        simulation::DistributionOf(pilotFit.estimates, pilotFit.covariance);
    // Size assurance starts from the size rows already found, while power assurance needs only the
    // design. An error from either still ends the run before any result is written.
    if (sizeCommand) {
      auto a =
          simulation::AssureSize(distribution, study.value().ratio(), design, *sizeRows, drawing);
      if (!a.ok()) return Failed(err, a.error());
      sizeAssurance = std::move(a).value();
    } else {
      auto a = simulation::AssurePower(distribution, study.value().ratio(), design, drawing);
      if (!a.ok()) return Failed(err, a.error());
      powerAssurance = std::move(a).value();
    }
  }
  // Under JSON the warnings are left to the context passed to the writer, and standard error gets
  // none of them.
  if (prepared.value().format != output::Format::kJson) {
    for (const std::string& w : context.warnings) err << "deruvive-plan: warning: " << w << "\n";
  }
  std::string plotError;
  // At most one of the two assurances is set, and each has a writer of its own that also takes the
  // seed. The plain writers serve a run without draws.
  if (sizeAssurance) {
    output::WriteSizeAssurance(out, prepared.value().format, context, sizeRows, checks,
                               *sizeAssurance, seed);
  } else if (powerAssurance) {
    output::WritePowerAssurance(out, prepared.value().format, context, powerRows, *powerAssurance,
                                seed);
  } else if (sizeCommand) {
    output::WriteSizeResults(out, prepared.value().format, context, sizeRows, checks);
  } else {
    output::WritePowerResults(out, prepared.value().format, context, powerRows);
  }
  if (sizeCommand) {
    // The plot is drawn after the results have gone to `out`, and its error is only remembered, so
    // that Finish can still flush those results.
    if (!o.plot.empty()) {
      plotError = WriteSizePlot(plotRequest.value(), powerModel, context, *sizeRows);
    }
  } else {
    if (!o.plot.empty()) {
      plotError = WritePowerPlot(plotRequest.value(), powerModel, context, *powerRows);
    }
  }
  Ending written = Finish(out, err);
  // A failed plot decides the ending even when the results were written: the status is 1 with
  // complete results on `out`. If the flush failed too, Finish has already reported that.
  if (!plotError.empty()) return Failed(err, model::NoResult(plotError));
  return written;
}

namespace {

// The signal survives only inside the status: a simulation stopped by signal 2 gives 128 + 2 =
// 130.
EmbeddedRun Ended(const Ending& ending) {
  return {ExitStatus(ending), ending.error, ending.saved};
}

// A request too large for the memory there is: said, and no result.
Ending OutOfMemory(std::ostream& err) {
  return Failed(
      err, model::NoResult("out of memory: the request needs more memory than the system gives; "
                           "ask for fewer sizes, tests, alpha levels or methods"));
}

}  // namespace

EmbeddedRun RunSubcommand(std::string_view command, const CommandOptions& given, std::ostream& out,
                          std::ostream& err, const Embedding& embedding) {
  CommandOptions o = given;  // with the embedding's file texts
  // The one place where running out of memory is caught: every layer below
  // leaves std::bad_alloc to unwind to here, and nothing has been written
  // that a partial result could be taken for (each writer streams rows it
  // has computed).
  try {
    if (command == "fit") {
      // The file argument of fit is the ratings file, not a STUDY, so Embed gets an empty study to
      // fill its parameter and `true` to name the right argument.
      StudyFlags none;
      if (auto e = Embed(embedding, none, o.fit.pilot, true)) return Ended(Failed(err, *e));
      return Ended(RunFit(o.fit, out, err, embedding));
    }
    if (auto e = Embed(embedding, o.grid.study, o.grid.pilot)) return Ended(Failed(err, *e));
    if (command == "power" || command == "size") {
      return Ended(RunPlanning(o.grid, command == "size", out, err));
    }
    if (command == "detectable") return Ended(RunDetectable(o.grid, o.solveFor, out, err));
    // Any name not matched above runs simulate, so the caller must pass one of the five known
    // commands.
    return Ended(RunSimulate(o.grid, o.simulate, out, err, embedding));
  } catch (const std::bad_alloc&) {
    // Reported as a missing result, status 1, since the options themselves were valid.
    return Ended(OutOfMemory(err));
  } catch (const std::length_error&) {  // a container asked for more than it can hold
    return Ended(OutOfMemory(err));
  }
}

}  // namespace deruvive::plan

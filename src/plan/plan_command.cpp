#include "plan/plan_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <charconv>
#include <cstdint>
#include <iostream>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "output/assurance_output.h"
#include "plan/command_options.h"
#include "plan/large_sample_warning.h"
#include "plan/option_checks.h"
#include "plan/plot_figure.h"
#include "plan/scenario_command.h"
#include "plan/size_check.h"
#include "simulation/assurance.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

// The sizes that a size search found, whose power is printed.
std::vector<int> FoundSizes(const std::vector<planning::SizeRow>& rows) {
  std::vector<int> sizes;
  for (const planning::SizeRow& row : rows) {
    if (row.result.outcome == planning::SizeResult::Outcome::kFound) {
      sizes.push_back(row.result.negativeCases);
    }
  }
  return sizes;
}

// "" or the message that refuses a request of more rows than kMostRows without --large.
std::string RowsError(const model::Design& d, bool sizeCommand, bool large) {
  return LargeRequestError({{d.tests.size(), "test", "tests"},
                            {d.methods.size(), "method", "methods"},
                            {d.alphas.size(), "alpha level", "alpha levels"},
                            sizeCommand ? Factor{d.targets.size(), "target power", "target powers"}
                                        : Factor{d.negativeCases.size(), "size", "sizes"}},
                           kMostRows, "result rows", large);
}

// --threads, or every core.
int WorkerThreads(const Options& o) {
  const unsigned cores = std::thread::hardware_concurrency();
  return o.threads > 0 ? o.threads : (cores == 0 ? 1 : static_cast<int>(cores));
}

// "" or the message that refuses, without --large, an --assurance that plans
// more than kMostRows rows over its draws (each row a size search for size).
std::string AssuredRowsError(const model::Design& d, bool sizeCommand, const Options& o) {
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
  const SizeChecks checks = CheckSizes(study, design, rows, {o.check, seed, WorkerThreads(o)});
  for (std::string& w : CheckWarnings(rows, checks)) warnings.push_back(std::move(w));
  return checks.checks;
}

// The most draws of --assurance: each plans the whole grid again.
constexpr int kMostAssuranceDraws = 1000000;

// --assurance, and --seed and --threads of it (and of size --check).
void AddAssuranceOptions(CLI::App& command, Options& o, bool sizeCommand) {
  command
      .add_option("--assurance", o.assurance,
                  std::string("with --pilot: draw DRAWS models (1 to 1000000) from the "
                              "large-sample distribution of the pilot's fit and give ") +
                      (sizeCommand ? "the median, 80th and 90th percentiles of the required size "
                                     "over them and the mean power of the size found"
                                   : "the mean power over them (the assurance)") +
                      ", with its Monte Carlo standard error, e.g. --pilot pilot.csv "
                      "--assurance 1000")
      ->type_name("DRAWS")
      ->transform(WholeNumberIn(1, kMostAssuranceDraws));
  command
      .add_option("--seed", o.seed,
                  sizeCommand ? "seed of --check's random streams (the same seed gives the same "
                                "studies as simulate at the same size) and of --assurance's draws"
                              : "seed of --assurance's draws: the same seed gives the same draws "
                                "on any number of threads")
      ->capture_default_str()
      ->check(NonEmpty());
  command
      .add_option("--threads", o.threads,
                  sizeCommand ? "worker threads of --check and --assurance (default: every core)"
                              : "worker threads of --assurance (default: every core)")
      ->transform(WholeNumberIn(1, 1024));
}

bool ParseCheckSeed(const std::string& text, std::uint64_t& seed) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, seed);
  return !text.empty() && ec == std::errc() && ptr == end;
}

bool WithExact(const std::vector<Method>& methods) {
  for (const Method m : methods) {
    if (m == Method::kExact) return true;
  }
  return false;
}

Ending Run(const Options& given, bool sizeCommand, std::ostream& out, std::ostream& err) {
  if (!given.vary.empty()) return RunScenarios(given, sizeCommand, out, err);
  Options o = given;  // with the fitted study of --pilot
  model::Result<Prepared> prepared = PrepareRequest(o, true);
  if (!prepared.ok()) return Failed(err, prepared.error());
  const model::Design& design = prepared.value().design;
  if (std::string e = RowsError(design, sizeCommand, o.large); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (std::string e = AssuredRowsError(design, sizeCommand, o); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (std::string e = PlotFormatError(o.plot); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  const model::Result<PlotRequest> plotRequest = MakePlotRequest(o.plot, o.plotFlags);
  if (!plotRequest.ok()) return Failed(err, plotRequest.error());
  std::uint64_t seed = 0;
  if (!ParseCheckSeed(o.seed, seed)) {
    return Failed(err, model::BadInput("--seed", "'" + o.seed +
                                                     "' is not a whole number from 0 to "
                                                     "18446744073709551615"));
  }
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
  fit::FitResult pilotFit;                      // with --pilot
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
  const StudyDescription described = DescribeStudy(o, prepared.value(), study.value(), names);
  if (std::string e = PlotModuleError(o.plot); !e.empty()) {
    return Failed(err, model::NoResult(std::move(e)));
  }
  WriteNotes(prepared.value(), err);
  const model::Result<planning::PowerModel> made =
      planning::PowerModel::Make(study.value(), WithExact(design.methods));
  if (!made.ok()) return Failed(err, made.error());
  const planning::PowerModel& powerModel = made.value();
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
  const auto sizeRows = results::Share(sizeCommand ? planning::SizeGrid(powerModel, design)
                                                   : std::vector<planning::SizeRow>{});
  const auto powerRows = results::Share(sizeCommand ? std::vector<planning::PowerRow>{}
                                                    : planning::PowerGrid(powerModel, design));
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
    const simulation::AssuranceOptions drawing{o.assurance, seed, WorkerThreads(o)};
    const simulation::DrawingDistribution distribution =
        simulation::DistributionOf(pilotFit.estimates, pilotFit.covariance);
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
  if (prepared.value().format != output::Format::kJson) {
    for (const std::string& w : context.warnings) err << "deruvive-plan: warning: " << w << "\n";
  }
  std::string plotError;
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
    if (!o.plot.empty()) {
      plotError = WriteSizePlot(plotRequest.value(), powerModel, context, *sizeRows);
    }
  } else {
    if (!o.plot.empty()) {
      plotError = WritePowerPlot(plotRequest.value(), powerModel, context, *powerRows);
    }
  }
  Ending written = Finish(out, err);
  if (!plotError.empty()) return Failed(err, model::NoResult(plotError));
  return written;
}

EmbeddedRun Ended(const Ending& ending) {
  return {ExitStatus(ending), ending.error};
}

// A request too large for the memory there is: said, and no result.
Ending OutOfMemory(std::ostream& err) {
  return Failed(
      err, model::NoResult("out of memory: the request needs more memory than the system gives; "
                           "ask for fewer sizes, tests, alpha levels or methods"));
}

// The subcommands' names and help lines, as each one's own Add...Command
// gives them (an end-to-end test holds the two to each other), for the
// subcommands that a command line needs by name only.
struct SubcommandTitle {
  const char* name;
  const char* description;
};
constexpr std::array<SubcommandTitle, 5> kSubcommandTitles{{
    {"power", "power of the tests for any study sizes and alpha levels"},
    {"size", "the smallest study whose power reaches a target"},
    {"fit", "fit the model to the ratings of a pilot study"},
    {"simulate", "check the predicted power by simulated studies, fitted and tested"},
    {"detectable", "the smallest difference of Y from X that each size detects with the power"},
}};

const char* DescriptionOf(std::string_view name) {
  for (const SubcommandTitle& t : kSubcommandTitles) {
    if (name == t.name) return t.description;
  }
  return "";
}

// Which subcommands a command line needs built with their options. Building
// every option of all five is most of a short run (some 0.3 ms of about 1 ms:
// bench/startup.sh), and CLI11 builds them before it reads a word. A line
// whose first word names a subcommand parses that one's options alone (CLI11
// takes one subcommand, and the others' names then read as words of it),
// and --help or an empty line show at most the subcommands' names and help
// lines. Any other line may name a subcommand later (--help power) and builds
// them all.
struct SubcommandsNeeded {
  bool all = true;
  std::string_view only;  // without `all`: the one built whole, or "" for none
};

SubcommandsNeeded NeededBy(int argc, char** argv) {
  if (argc < 2) return {false, ""};
  const std::string_view first = argv[1];
  for (const SubcommandTitle& t : kSubcommandTitles) {
    if (first == t.name) return {false, first};
  }
  if (argc == 2 && (first == "--help" || first == "-h")) return {false, ""};
  return {};
}

// A subcommand known by its name and help line only: never parsed.
CLI::App* TitleOnly(CLI::App& app, std::string_view name) {
  return app.add_subcommand(std::string(name), DescriptionOf(name));
}

CLI::App* AddPowerCommand(CLI::App& app, Options& power) {
  CLI::App* powerCommand = app.add_subcommand("power", DescriptionOf("power"));
  AddStudyOptions(*powerCommand, power);
  AddGridOptions(*powerCommand, power);
  powerCommand
      ->add_option("--sizes", power.sizes,
                   "numbers of actually negative cases: 25,50,100 or 20:400:20 "
                   "(default: the report's twelve, 25 to 500)")
      ->check(NonEmpty());
  AddTotalSizesOption(*powerCommand, power);
  powerCommand
      ->add_option("--power", power.targets,
                   "target powers, dashed in the plot with the smallest size that "
                   "reaches each marked")
      ->capture_default_str()
      ->check(NonEmpty());
  AddAssuranceOptions(*powerCommand, power, false);
  powerCommand->footer(kFooter);
  return powerCommand;
}

CLI::App* AddSizeCommand(CLI::App& app, Options& size) {
  CLI::App* sizeCommand = app.add_subcommand("size", DescriptionOf("size"));
  AddStudyOptions(*sizeCommand, size);
  AddGridOptions(*sizeCommand, size);
  sizeCommand
      ->add_option("--power", size.targets, "target powers, each above 0 and at most 0.999999")
      ->capture_default_str()
      ->check(NonEmpty());
  sizeCommand
      ->add_option("--check", size.check,
                   "simulate REPLICATES studies (1 to 1000000) at each size found, as simulate "
                   "does, and give the simulated power with its 95 % interval beside it, e.g. "
                   "--check 1000")
      ->transform(WholeNumberIn(1, kMostCheckReplicates));
  AddAssuranceOptions(*sizeCommand, size, true);
  sizeCommand->footer(kFooter);
  return sizeCommand;
}

// fit, simulate or detectable, whole where the line needs it, else by name.
Subcommand NeededSubcommand(CLI::App& app, const SubcommandsNeeded& needed, const char* name,
                            Subcommand (*add)(CLI::App&)) {
  if (needed.all || needed.only == name) return add(app);
  return {TitleOnly(app, name), nullptr};
}

}  // namespace

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  return RunEmbeddedCommand(argc, argv, out, err, Embedding{}).status;
}

EmbeddedRun RunEmbeddedCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                               const Embedding& embedding) {
  // --version alone is the line that CLI11's version flag prints below, written
  // without building the parser first: a third of such a run's time.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Ended(Finish(out, err));
  }
  CLI::App app(
      "deruvive-plan: statistical power and study size for comparing two correlated "
      "ROC curves rated on ordinal categories",
      "deruvive-plan");
  app.set_version_flag("--version", std::string("deruvive-plan ") + DERUVIVE_VERSION);
  app.footer(kFooter);
  app.require_subcommand(1);
  const SubcommandsNeeded needed = NeededBy(argc, argv);
  const auto whole = [&needed](std::string_view name) { return needed.all || needed.only == name; };
  Options power;
  Options size;
  CLI::App* powerCommand = whole("power") ? AddPowerCommand(app, power) : TitleOnly(app, "power");
  CLI::App* sizeCommand = whole("size") ? AddSizeCommand(app, size) : TitleOnly(app, "size");
  const Subcommand fit = NeededSubcommand(app, needed, "fit", AddFitCommand);
  const Subcommand simulate = NeededSubcommand(app, needed, "simulate", AddSimulateCommand);
  const Subcommand detectable = NeededSubcommand(app, needed, "detectable", AddDetectableCommand);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();  // the help of the subcommand named, if any
    return Ended(Finish(out, err));
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return Ended(Finish(out, err));
  } catch (const CLI::CallForVersion&) {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Ended(Finish(out, err));
  } catch (const CLI::ParseError& e) {
    return Ended(Failed(err, model::BadInput("", ParseErrorMessage(e, app))));
  }
  // The one place where running out of memory is caught: every layer below
  // leaves std::bad_alloc to unwind to here, and nothing has been written
  // that a partial result could be taken for (each writer streams rows it
  // has computed).
  try {
    if (powerCommand->parsed()) {
      if (auto e = Embed(embedding, power.study, power.pilot)) return Ended(Failed(err, *e));
      return Ended(Run(power, false, out, err));
    }
    if (sizeCommand->parsed()) {
      if (auto e = Embed(embedding, size.study, size.pilot)) return Ended(Failed(err, *e));
      return Ended(Run(size, true, out, err));
    }
    if (fit.app->parsed()) return Ended(fit.run(out, err, embedding));
    if (detectable.app->parsed()) return Ended(detectable.run(out, err, embedding));
    // A parse that succeeds has parsed one subcommand, built whole.
    return Ended(simulate.run(out, err, embedding));
  } catch (const std::bad_alloc&) {
    return Ended(OutOfMemory(err));
  } catch (const std::length_error&) {  // a container asked for more than it can hold
    return Ended(OutOfMemory(err));
  }
}

}  // namespace deruvive::plan

#include "plan/plan_command.h"

#include <CLI/CLI.hpp>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "plan/command_options.h"
#include "plan/large_sample_warning.h"
#include "plan/option_checks.h"
#include "plan/plot_figure.h"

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
std::string RowsError(const planning::PlanRequest& r, bool sizeCommand, bool large) {
  return LargeRequestError({{r.tests.size(), "test", "tests"},
                            {r.methods.size(), "method", "methods"},
                            {r.alphas.size(), "alpha level", "alpha levels"},
                            sizeCommand ? Factor{r.targets.size(), "target power", "target powers"}
                                        : Factor{r.negativeCases.size(), "size", "sizes"}},
                           kMostRows, "result rows", large);
}

int Run(const Options& o, bool sizeCommand, std::ostream& out, std::ostream& err) {
  Prepared prepared = PrepareRequest(o, true);
  if (prepared.error.empty()) prepared.error = RowsError(prepared.request, sizeCommand, o.large);
  if (prepared.error.empty()) prepared.error = PlotFormatError(o.plot);
  if (!prepared.error.empty()) {
    err << "deruvive-plan: " << prepared.error << "\n";
    return kBadInput;
  }
  const StudyInput study = ReadStudy(o.study);
  if (study.ok()) WriteNotes(prepared, err);
  if (!study.ok()) {
    err << "deruvive-plan: " << study.error << "\n";
    return kBadInput;
  }
  const Evaluation evaluation = Evaluate(study.parameters);
  if (!evaluation.HasPower()) {
    err << "deruvive-plan: the information matrix of this study has no inverse, so no power can "
           "be computed (too few cases of one kind, or categories the model cannot separate)\n";
    return kNoResult;
  }
  output::PlanContext context{sizeCommand ? "size" : "power",
                              DERUVIVE_VERSION,
                              o.study.file,
                              study.parameters,
                              prepared.request,
                              StudyWarnings(evaluation, prepared.request.methods)};
  bool withExact = false;
  for (const Method m : prepared.request.methods) {
    withExact = withExact || m == Method::kExact;
  }
  const planning::PowerModel model(evaluation, withExact);
  std::vector<planning::SizeRow> sizeRows;
  std::vector<planning::PowerRow> powerRows;
  if (sizeCommand) {
    sizeRows = planning::SizeGrid(model, prepared.request);
  } else {
    powerRows = planning::PowerGrid(model, prepared.request);
  }
  if (const auto w =
          SmallStudyWarning(o, study.parameters, prepared.request.methods.front(),
                            sizeCommand ? FoundSizes(sizeRows) : prepared.request.negativeCases)) {
    context.warnings.push_back(*w);
  }
  if (prepared.format != output::Format::kJson) {
    for (const std::string& w : context.warnings) err << "deruvive-plan: warning: " << w << "\n";
  }
  std::string plotError;
  if (sizeCommand) {
    output::WriteSizeResults(out, prepared.format, context, sizeRows);
    if (!o.plot.empty()) plotError = WriteSizePlot(o.plot, model, context, sizeRows);
  } else {
    output::WritePowerResults(out, prepared.format, context, powerRows);
    if (!o.plot.empty()) plotError = WritePowerPlot(o.plot, model, context, powerRows);
  }
  const int status = Finish(out, err);
  if (!plotError.empty()) {
    err << "deruvive-plan: " << plotError << "\n";
    return kNoResult;
  }
  return status;
}

// A request too large for the memory there is: said, and no result.
int OutOfMemory(std::ostream& err) {
  err << "deruvive-plan: out of memory: the request needs more memory than the system gives; "
         "ask for fewer sizes, tests, alpha levels or methods\n";
  return kNoResult;
}

}  // namespace

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "deruvive-plan: statistical power and study size for comparing two correlated "
      "ROC curves rated on ordinal categories",
      "deruvive-plan");
  app.set_version_flag("--version", std::string("deruvive-plan ") + DERUVIVE_VERSION);
  app.footer(kFooter);
  app.require_subcommand(1);
  Options power;
  Options size;
  CLI::App* powerCommand =
      app.add_subcommand("power", "power of the tests for any study sizes and alpha levels");
  AddStudyOptions(*powerCommand, power);
  AddGridOptions(*powerCommand, power);
  powerCommand
      ->add_option("--sizes", power.sizes,
                   "numbers of actually negative cases: 25,50,100 or 20:400:20 "
                   "(default: the report's twelve, 25 to 500)")
      ->check(NonEmpty());
  powerCommand
      ->add_option("--power", power.targets,
                   "target powers, dashed in the plot with the smallest size that "
                   "reaches each marked")
      ->capture_default_str()
      ->check(NonEmpty());
  powerCommand->footer(kFooter);
  CLI::App* sizeCommand =
      app.add_subcommand("size", "the smallest study whose power reaches a target");
  AddStudyOptions(*sizeCommand, size);
  AddGridOptions(*sizeCommand, size);
  sizeCommand
      ->add_option("--power", size.targets, "target powers, each above 0 and at most 0.999999")
      ->capture_default_str()
      ->check(NonEmpty());
  sizeCommand->footer(kFooter);
  const Subcommand fit = AddFitCommand(app);
  const Subcommand simulate = AddSimulateCommand(app);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();  // the help of the subcommand named, if any
    return Finish(out, err);
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return Finish(out, err);
  } catch (const CLI::CallForVersion&) {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Finish(out, err);
  } catch (const CLI::ParseError& e) {
    err << "deruvive-plan: " << ParseErrorMessage(e, app) << "\n";
    return kBadInput;
  }
  try {
    if (powerCommand->parsed()) return Run(power, false, out, err);
    if (sizeCommand->parsed()) return Run(size, true, out, err);
    if (fit.app->parsed()) return fit.run(out, err);
    return simulate.run(out, err);
  } catch (const std::bad_alloc&) {
    return OutOfMemory(err);
  } catch (const std::length_error&) {  // a container asked for more than it can hold
    return OutOfMemory(err);
  }
}

}  // namespace deruvive::plan

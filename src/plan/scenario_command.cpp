/*
 * Computes power or required sizes for several variants of one study, each with some of the
 * model's quantities replaced, and writes them as one combined result. RunScenarios first goes
 * through a chain of refusals, from the options alone to the study, its models and the plot page,
 * and computes rows only once these have passed. Its loop then takes one scenario at a time and
 * appends rows, warnings, labels and values to containers that share the scenario's index. The
 * rows of all scenarios lie in one vector, which firstRow divides. Output and plot are written
 * after the loop, from the same shared rows.
 */
#include "plan/scenario_command.h"

#include <iostream>
#include <map>
#include <memory>
#include <ostream>
#include <utility>

#include "output/scenario_output.h"
#include "plan/grid_options.h"
#include "plan/large_sample_warning.h"
#include "plan/pilot.h"
#include "plan/scenario_plot.h"
#include "results/scenario_columns.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

using model::Quantity;

// One exact method among several is enough, since the answer is passed to PowerModel::Make for
// every scenario; an empty list gives false.
bool WithExact(const std::vector<Method>& methods) {
  for (const Method m : methods) {
    if (m == Method::kExact) return true;
  }
  return false;
}

// An absent flag, a text that does not parse and a list of several areas all give nullopt, without
// a message. RunScenarios has already passed the same flags through ReadStudy when this is
// reached.
std::optional<double> TypedArea(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  const Parsed<double> parsed = ParseFractions(*text, "an area", model::kFractions);
  if (!parsed.error.empty() || parsed.values.size() != 1) return std::nullopt;
  return parsed.values.front();
}

// "" or the message that refuses a request of more rows than kMostRows without --large.
std::string RowsError(const model::Design& d, std::size_t scenarios, bool sizeCommand, bool large) {
  // One factor for each dimension of the grid: 3 scenarios, 2 tests, 2 methods, 1 alpha level and
  // 4 sizes make 48 result rows. The last factor depends on the command, as a size search has a
  // row per target power where a power table has one per size.
  return LargeRequestError({{scenarios, "scenario", "scenarios"},
                            {d.tests.size(), "test", "tests"},
                            {d.methods.size(), "method", "methods"},
                            {d.alphas.size(), "alpha level", "alpha levels"},
                            sizeCommand ? Factor{d.targets.size(), "target power", "target powers"}
                                        : Factor{d.negativeCases.size(), "size", "sizes"}},
                           kMostRows, "result rows", large);
}

// The rows of every scenario, one after the other, and where each begins.
struct ScenarioGrid {
  // A run fills either power or size, as sizeCommand says; the other stays empty.
  std::vector<planning::PowerRow> power;
  std::vector<planning::SizeRow> size;
  // Starts with 0 and gains the running total after each scenario, so it has one entry more than
  // there are scenarios, and the rows of scenario s are those from firstRow[s] up to but not
  // including firstRow[s + 1]. Three scenarios of 6 rows give 0, 6, 12, 18.
  std::vector<std::size_t> firstRow{0};
  // Needs an entry for every scenario, even an empty one, because ScenarioWarnings takes the outer
  // size as the number of scenarios.
  std::vector<std::vector<std::string>> warnings;
};

}  // namespace

// Warnings that differ only in a number (a standard error of 32.1 % in one
// scenario, 32.2 % in the next) could fill the screen: the first few are
// written, and how many more there are.
constexpr std::size_t kMostWarningLines = 10;

void WriteScenarioWarnings(const std::vector<std::string>& warnings, std::ostream& err) {
  for (std::size_t i = 0; i < warnings.size() && i < kMostWarningLines; ++i) {
    err << "deruvive-plan: warning: " << warnings[i] << "\n";
  }
  // Exactly ten warnings get no closing line; thirteen print ten and report 3 more. The test also
  // keeps the unsigned subtraction below from wrapping around.
  if (warnings.size() > kMostWarningLines) {
    err << "deruvive-plan: warning: " << warnings.size() - kMostWarningLines
        << " more warnings of the scenarios are left out here; --format json lists them all\n";
  }
}

model::ScenarioBase ScenarioBaseOf(const StudyFlags& flags, const model::Model& model) {
  return {model, {TypedArea(flags.areaX), TypedArea(flags.areaY)}};
}

// The model at index s belongs to scenario s. The first scenario that yields no model ends the
// whole request with its error, so a caller never gets a shortened list.
model::Result<std::vector<model::Model>> ScenarioModels(const model::ScenarioBase& base,
                                                        const Scenarios& scenarios) {
  std::vector<model::Model> models;
  models.reserve(scenarios.count());
  for (std::size_t s = 0; s < scenarios.count(); ++s) {
    model::Result<model::Model> made = model::ScenarioModel(
        base, scenarios.SettingsOf(s), "--vary scenario " + scenarios.LabelOf(s));
    if (!made.ok()) return made.error();
    models.push_back(std::move(made).value());
  }
  return models;
}

// A total fixes the number of negative cases only at one ratio: 200 cases hold 100 negatives at a
// prevalence of 50 %, but 150 at 25 %. The scenarios share one design with one list of sizes, so
// totals cannot be combined with a varied ratio or prevalence.
std::optional<model::PlanError> TotalsError(const Options& o, const Scenarios& scenarios) {
  if (o.totalSizes.empty()) return std::nullopt;
  for (const VariedQuantity& v : scenarios.varied) {
    if (v.quantity == Quantity::kRatio || v.quantity == Quantity::kPrevalence) {
      return model::BadInput("--total-sizes",
                             std::string("the totals are met at one ratio, and --vary ") +
                                 model::Name(v.quantity) +
                                 " changes it: give numbers of negative cases with --sizes");
    }
  }
  return std::nullopt;
}

std::vector<std::string> ScenarioWarnings(const std::vector<std::vector<std::string>>& warnings,
                                          const std::vector<std::string>& labels) {
  // Keeps the warnings in the order they first appear, which the map, sorted by text, would lose.
  std::vector<std::string> order;
  std::map<std::string, std::vector<std::size_t>> scenariosOf;
  for (std::size_t s = 0; s < warnings.size(); ++s) {
    for (const std::string& w : warnings[s]) {
      std::vector<std::size_t>& in = scenariosOf[w];
      if (in.empty()) order.push_back(w);
      // A warning repeated within one scenario counts once. Comparing with the last entry suffices
      // because s only grows.
      if (in.empty() || in.back() != s) in.push_back(s);
    }
  }
  std::vector<std::string> lines;
  for (const std::string& w : order) {
    const std::vector<std::size_t>& in = scenariosOf[w];
    // Tested before the single-scenario case, so that with one scenario in all its warnings carry
    // no label. Of three scenarios, a warning in all three stands bare, one in two begins "in 2 of
    // 3 scenarios, the first" and that scenario's label.
    if (in.size() == warnings.size()) {
      lines.push_back(w);
    } else if (in.size() == 1) {
      lines.push_back("in scenario " + labels[in.front()] + ": " + w);
    } else {
      lines.push_back("in " + std::to_string(in.size()) + " of " + std::to_string(warnings.size()) +
                      " scenarios, the first " + labels[in.front()] + ": " + w);
    }
  }
  return lines;
}

Ending RunScenarios(const Options& given, bool sizeCommand, std::ostream& out, std::ostream& err) {
  Options o = given;  // with the fitted study of --pilot
  model::Result<Prepared> prepared = PrepareRequest(o, true);
  if (!prepared.ok()) return Failed(err, prepared.error());
  if (o.check != 0) {
    return Failed(err, model::BadInput("--check",
                                       "is not run over the scenarios of --vary: "
                                       "check a scenario's size by itself"));
  }
  // The draws of --assurance vary the whole model around the pilot's fit,
  // which the scenarios' fixed replacements would contradict: refused
  // rather than left out in silence.
  if (o.assurance != 0) {
    return Failed(err, model::BadInput("--assurance",
                                       "is not run over the scenarios of --vary: the draws "
                                       "already vary the model around the pilot's fit"));
  }
  // Check and assurance are both 0 by now, so nothing would use these flags. The seed is compared
  // as text, and "1" counts as not given.
  if (o.seed != "1" || o.threads != 0) {
    return Failed(err, model::BadInput(o.threads != 0 ? "--threads" : "--seed",
                                       "is used only with --check REPLICATES or --assurance "
                                       "DRAWS"));
  }
  model::Result<Scenarios> scenarios = ParseScenarios(o.vary, prepared.value().notes);
  if (!scenarios.ok()) return Failed(err, scenarios.error());
  // A reference into prepared, not a copy, so that whatever ApplyTotals changes there is seen by
  // the code below.
  const model::Design& design = prepared.value().design;
  const std::size_t count = scenarios.value().count();
  if (std::string e = RowsError(design, count, sizeCommand, o.large); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (std::string e = PlotFormatError(o.plot); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  const model::Result<PlotRequest> plotRequest = MakePlotRequest(o.plot, o.plotFlags);
  if (!plotRequest.ok()) return Failed(err, plotRequest.error());
  const bool plotted = !o.plot.empty();
  if (plotted) {
    if (auto e = ScenarioPlotError(design, count)) return Failed(err, *e);
  }
  if (auto e = TotalsError(o, scenarios.value())) return Failed(err, *e);
  std::optional<output::ConditionNames> names;  // the pilot's
  // Must come before ReadStudy, since it can put the pilot's fitted study into o.study; this is
  // why the options were copied.
  if (auto e = TakePilot(o.pilot, o.study, names, err, std::cin)) return Failed(err, *e);
  const model::Result<model::Model> study = ReadStudy(o.study);
  if (!study.ok()) return Failed(err, WithRatingsHint(study.error(), o.study));
  // Needs the study's model, so it cannot join the earlier checks. One call serves all scenarios
  // because TotalsError has refused those that change the ratio.
  if (auto e = ApplyTotals(prepared.value(), study.value(), design.methods.front())) {
    return Failed(err, *e);
  }
  const StudyDescription described = DescribeStudy(o, prepared.value(), study.value(), names);
  const model::Result<std::vector<model::Model>> models =
      ScenarioModels(ScenarioBaseOf(o.study, study.value()), scenarios.value());
  if (!models.ok()) return Failed(err, models.error());
  if (std::string e = PlotModuleError(o.plot); !e.empty()) {
    return Failed(err, model::NoResult(std::move(e)));
  }
  WriteNotes(prepared.value(), err);

  // The plan below holds this same object, so the values and firstRow filled in later reach the
  // writers through it; both must be complete before any output.
  auto rows = std::make_shared<results::ScenarioRows>();
  for (const VariedQuantity& v : scenarios.value().varied) rows->quantities.push_back(v.quantity);
  output::ScenarioPlan plan{output::PlanContext{sizeCommand ? "size" : "power",
                                                DERUVIVE_VERSION,
                                                SourceOf(o),
                                                study.value(),
                                                design,
                                                {},
                                                described.names,
                                                described.fpfsPlaced},
                            {},
                            models.value(),
                            rows,
                            {}};
  const PlotKind plotKind = sizeCommand ? PlotKind::kSize : PlotKind::kPower;
  if (auto e = PlotPageError(plotRequest.value(), plan.base, plotKind)) return Failed(err, *e);
  ScenarioGrid grid;
  std::vector<planning::PowerModel> plottedModels;
  const bool exact = WithExact(design.methods);
  for (std::size_t s = 0; s < count; ++s) {
    const std::string label = scenarios.value().LabelOf(s);
    const model::Result<planning::PowerModel> made =
        planning::PowerModel::Make(plan.models[s], exact);
    if (!made.ok()) {
      const std::string prefix = "--vary scenario " + label + ": ";
      return Failed(err, made.error(), prefix.c_str());
    }
    std::vector<std::string> warnings =
        StudyWarnings(made.value(), design.methods, described.names);
    // Serves only the small-study warning: the sizes asked for, or in a size search the ones found
    // for this scenario.
    std::vector<int> sizes = design.negativeCases;
    if (sizeCommand) {
      std::vector<planning::SizeRow> found = planning::SizeGrid(made.value(), design);
      sizes = FoundSizes(found);
      grid.size.insert(grid.size.end(), found.begin(), found.end());
    } else {
      std::vector<planning::PowerRow> computed = planning::PowerGrid(made.value(), design);
      grid.power.insert(grid.power.end(), computed.begin(), computed.end());
    }
    // Its suggestion to simulate ends with the command's flags: the
    // scenario's own make it simulate the scenario's model.
    if (auto w = SmallStudyWarning(o, plan.models[s], design.methods.front(), sizes)) {
      warnings.push_back(*w + scenarios.value().FlagsOf(s));
    }
    grid.warnings.push_back(std::move(warnings));
    if (plotted) plottedModels.push_back(made.value());
    grid.firstRow.push_back(sizeCommand ? grid.size.size() : grid.power.size());
    plan.labels.push_back(label);
    plan.texts.push_back(scenarios.value().TextsOf(s));
    std::vector<double> values;
    for (const model::Setting& setting : scenarios.value().SettingsOf(s)) {
      values.push_back(setting.decimal);
    }
    rows->values.push_back(std::move(values));
  }
  rows->firstRow = grid.firstRow;
  plan.base.warnings = ScenarioWarnings(grid.warnings, plan.labels);
  // JSON output lists the warnings itself, from plan.base.
  if (prepared.value().format != output::Format::kJson)
    WriteScenarioWarnings(plan.base.warnings, err);
  std::string plotError;
  if (sizeCommand) {
    const auto sizeRows = results::Share(std::move(grid.size));
    output::WriteSizeScenarios(out, prepared.value().format, plan, sizeRows);
    if (plotted)
      plotError = WriteScenarioSizePlot(plotRequest.value(), plottedModels, plan, *sizeRows);
  } else {
    const auto powerRows = results::Share(std::move(grid.power));
    output::WritePowerScenarios(out, prepared.value().format, plan, powerRows);
    if (plotted) {
      plotError = WriteScenarioPowerPlot(plotRequest.value(), plottedModels, plan, *powerRows);
    }
  }
  Ending written = Finish(out, err);
  // Reported only after the results are written, so a failed plot does not cost the user the
  // table; its failure then replaces the ending that Finish gave.
  if (!plotError.empty()) return Failed(err, model::NoResult(plotError));
  return written;
}

}  // namespace deruvive::plan

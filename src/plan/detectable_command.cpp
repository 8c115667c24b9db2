// deruvive-plan detectable: the smallest difference a study of each size can
// detect with the target power, for every test, alpha and method.
#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <string>

#include "output/detectable_output.h"
#include "output/plan_text.h"
#include "output/plot/plot.h"
#include "output/plot/plot_module.h"
#include "output/scenario_output.h"
#include "plan/command_options.h"
#include "plan/plot_figure.h"
#include "plan/scenario_command.h"
#include "plan/scenarios.h"
#include "planning/detectable.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

using planning::SolveFor;

// Gathers the two arguments of RunDetectable, which initialises it by position: keep `grid` before
// `solveFor`.
struct DetectableOptions {
  Options grid;
  std::string solveFor = "auc-y";
};

// Matches the text exactly, case included, so "AUC-Y" is a kBadInput error and ends with status 2.
model::Result<SolveFor> ParseSolveFor(const std::string& text) {
  if (text == "auc-y") return SolveFor::kAucY;
  if (text == "a-y") return SolveFor::kAY;
  if (text == "tpf-y") return SolveFor::kTpfY;
  return model::BadInput("--solve-for",
                         "'" + text + "' is not a quantity: use auc-y, a-y or tpf-y");
}

// The tests of a TPF solve: the TPF test alone, which is what "all" means
// there; another test named is an error.
std::string TestsError(const Options& o, const model::Design& design, SolveFor solveFor) {
  // Only the word "all" may bring in other kinds of test, since KeepTpfTests then drops them
  // silently. This must run before KeepTpfTests: afterwards no other kind is left to find, and a
  // test named by the user would vanish without a message.
  if (solveFor != SolveFor::kTpfY) return "";
  for (const Test& test : design.tests) {
    if (test.kind != TestKind::kTpf && o.tests != "all") {
      return "--solve-for tpf-y varies the TPF of Y at the TPF test's FPF: use --tests tpf";
    }
  }
  return "";
}

// Changes the design in place, so the row count, the grid and the plot panels that follow see TPF
// tests only.
void KeepTpfTests(model::Design& design) {
  std::erase_if(design.tests, [](const Test& t) { return t.kind != TestKind::kTpf; });
}

// The limit is lower than for power and size because each row is a search. With 8 tests, 2
// methods, 3 alphas and 1 target, 2,083 sizes give 99,984 rows and pass; 2,084 give 100,032 and
// need --large.
std::string RowsError(const model::Design& d, bool large) {
  return LargeRequestError({{d.tests.size(), "test", "tests"},
                            {d.methods.size(), "method", "methods"},
                            {d.alphas.size(), "alpha level", "alpha levels"},
                            {d.targets.size(), "target power", "target powers"},
                            {d.negativeCases.size(), "size", "sizes"}},
                           kMostDetectableRows, "result rows", large);
}

// Decides whether PowerModel::Make is asked to prepare for the exact method.
bool WithExact(const std::vector<Method>& methods) {
  return std::find(methods.begin(), methods.end(), Method::kExact) != methods.end();
}

// The size axis' value of a row: its actually negative cases, or all its cases.
double AxisValue(const PlotRequest& request, const planning::DetectableRow& r) {
  // Both counts become doubles before they are added, so large counts cannot overflow an integer
  // sum. A row of 100 negative and 50 positive cases sits at 100 or at 150, depending on the axis.
  return request.axis == SizeAxis::kNegative
             ? static_cast<double>(r.negativeCases)
             : static_cast<double>(r.negativeCases) + static_cast<double>(r.positiveCases);
}

// Any kind other than bivariate or area is titled as a TPF test with its FPF, so a new kind of
// test needs its own line here.
std::string PanelTitle(const Test& test) {
  if (test.kind == TestKind::kBivariate) return "Bivariate test";
  if (test.kind == TestKind::kArea) return "Area test";
  return "TPF test at FPF " + output::Shortest(static_cast<double>(test.fpf), Method::kApprox);
}

// One panel per test, one series per method, alpha and target: the
// magnitude of the detectable difference against the size. Alphas by colour,
// methods by line style (approx solid, exact dashed), as the power plots.
std::string WriteDetectablePlot(const PlotRequest& request, const output::PlanContext& c,
                                SolveFor solveFor,
                                const std::vector<planning::DetectableRow>& rows) {
  plot::Figure figure;
  figure.title = request.title ? *request.title : "Smallest detectable difference";
  figure.subtitle = PlotSubtitle(c);
  figure.xLabel = request.axis == SizeAxis::kNegative
                      ? "Actually negative cases"
                      : "Total cases (actually negative + actually positive)";
  figure.yLabel =
      solveFor == SolveFor::kTpfY ? "Detectable |TPF(Y) - TPF(X)|" : "Detectable |AUC(Y) - AUC(X)|";
  figure.targetLegend = "";
  figure.page = request.page;
  // With two methods the line style has to tell them apart, which changes how the series are
  // labelled and adds two keys to the legend.
  const bool both = c.design.methods.size() > 1;
  for (const Test& test : c.design.tests) {
    plot::Panel panel;
    panel.title = PanelTitle(test);
    for (const Method method : c.design.methods) {
      for (std::size_t a = 0; a < c.design.alphas.size(); ++a) {
        for (const double target : c.design.targets) {
          plot::Series series;
          char label[64];
          // %g drops trailing zeros, giving "alpha 0.05, power 0.8"; snprintf cuts the text to the
          // buffer if it is ever longer.
          std::snprintf(label, sizeof label, "alpha %g, power %g", c.design.alphas[a], target);
          // With both methods only the approx series carries a label, so each pair of alpha and
          // target appears once in the legend. If exact is the only method, its series are
          // labelled instead.
          if (!both || method == Method::kApprox) series.label = label;
          series.style =
              method == Method::kApprox ? plot::LineStyle::kSolid : plot::LineStyle::kDashed;
          // The colour is the position of the alpha in the list, so series that differ only in
          // target power share both colour and style.
          series.colour = static_cast<int>(a);
          series.markers = true;
          // Each series scans all the rows for its own. The doubles are compared exactly, which
          // works only while the rows carry the design's alphas and targets unchanged. A size
          // whose search found no difference gives no point, and the line joins the sizes around
          // it.
          for (const planning::DetectableRow& r : rows) {
            if (r.test != test || r.method != method || r.alpha != c.design.alphas[a] ||
                r.target != target ||
                r.result.outcome != planning::DetectableResult::Outcome::kFound) {
              continue;
            }
            series.x.push_back(AxisValue(request, r));
            // The sign is dropped, so a Y below X plots the same as one above: 0.7 against 0.8 is
            // drawn at 0.1.
            series.y.push_back(std::fabs(r.result.valueY - r.result.valueX));
          }
          panel.series.push_back(series);
        }
      }
    }
    figure.panels.push_back(panel);
  }
  if (both) {
    figure.legendKeys.push_back({"approx", plot::LineStyle::kSolid, false, false});
    figure.legendKeys.push_back({"exact", plot::LineStyle::kDashed, false, false});
  }
  const plot::PlotError error = plot::WritePlotWithModule(figure, request.path);
  // An empty string means the plot was written; Run turns any other text into a kNoResult error.
  return error.ok() ? "" : error.message;
}

// detectable over the scenarios of --vary. The command solves for Y's
// curve, so a scenario may replace anything but its 'A' or its area.
Ending RunScenarios(const DetectableOptions& o, SolveFor solveFor, Prepared& prepared,
                    std::ostream& out, std::ostream& err) {
  // Notes from parsing join those of the design, and all are written together by WriteNotes once
  // the models have been formed.
  model::Result<Scenarios> scenarios = ParseScenarios(o.grid.vary, prepared.notes);
  if (!scenarios.ok()) return Failed(err, scenarios.error());
  // Varying the quantity being solved for would have no meaning, as the search replaces its value.
  // The first such quantity in the list is the one named in the error.
  for (const VariedQuantity& v : scenarios.value().varied) {
    if (v.quantity == model::Quantity::kAucY || v.quantity == model::Quantity::kAY) {
      return Failed(err, model::BadInput("--vary", std::string("detectable solves for the curve "
                                                               "of Y, so it cannot vary ") +
                                                       model::Name(v.quantity) +
                                                       "; vary b-y or a quantity of X"));
    }
  }
  // A reference into `prepared`, so the sizes that ApplyTotals sets below are the ones the grid
  // uses.
  const model::Design& design = prepared.design;
  const std::size_t count = scenarios.value().count();
  if (std::string e = LargeRequestError({{count, "scenario", "scenarios"},
                                         {design.tests.size(), "test", "tests"},
                                         {design.methods.size(), "method", "methods"},
                                         {design.alphas.size(), "alpha level", "alpha levels"},
                                         {design.targets.size(), "target power", "target powers"},
                                         {design.negativeCases.size(), "size", "sizes"}},
                                        kMostRows, "result rows", o.grid.large);
      !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (!o.grid.plot.empty()) {
    return Failed(err, model::BadInput("--plot",
                                       "detectable with --vary draws no plot: run a "
                                       "scenario by itself to plot it"));
  }
  // Settled from the options and the scenarios alone, before the study is read, because
  // ApplyTotals turns the totals into one list of sizes using the base study only.
  if (auto e = TotalsError(o.grid, scenarios.value())) return Failed(err, *e);
  const model::Result<model::Model> study = ReadStudy(o.grid.study);
  if (!study.ok()) return Failed(err, study.error());
  if (auto e = ApplyTotals(prepared, study.value(), design.methods.front())) {
    return Failed(err, *e);
  }
  const StudyDescription described = DescribeStudy(o.grid, prepared, study.value());
  // All the scenarios' models are formed before any search begins, so values that give no model
  // end the run early.
  const model::Result<std::vector<model::Model>> models =
      ScenarioModels(ScenarioBaseOf(o.grid.study, study.value()), scenarios.value());
  if (!models.ok()) return Failed(err, models.error());
  WriteNotes(prepared, err);
  // Shared with the plan below and filled through this pointer inside the loop, after the plan has
  // been built.
  auto scenarioRows = std::make_shared<results::ScenarioRows>();
  for (const VariedQuantity& v : scenarios.value().varied) {
    scenarioRows->quantities.push_back(v.quantity);
  }
  // Offsets into the joined rows: scenario s owns those from firstRow[s] up to, not including,
  // firstRow[s + 1]. With 24 rows each, two scenarios give 0, 24, 48, one entry more than there
  // are scenarios.
  scenarioRows->firstRow = {0};
  // The empty lists are filled later: labels and texts in the loop, the base's warnings after it.
  output::ScenarioPlan plan{{"detectable",
                             DERUVIVE_VERSION,
                             SourceOf(o.grid),
                             study.value(),
                             design,
                             {},
                             described.names,
                             described.fpfsPlaced},
                            {},
                            models.value(),
                            scenarioRows,
                            {}};
  std::vector<planning::DetectableRow> rows;
  std::vector<std::vector<std::string>> warnings;
  // Warnings, values, labels and texts each gain one entry per pass, in the order of plan.models.
  // They are matched by index, so a pass that skipped one of them would shift all that follow.
  for (std::size_t s = 0; s < count; ++s) {
    const std::string label = scenarios.value().LabelOf(s);
    // This model serves to find errors and warnings; the grid below works from the scenario's
    // study itself.
    const model::Result<planning::PowerModel> made =
        planning::PowerModel::Make(plan.models[s], WithExact(design.methods));
    if (!made.ok()) {
      const std::string prefix = "--vary scenario " + label + ": ";
      // One failing scenario ends the whole run, with its label in the message. Nothing has been
      // written to `out` yet, so the scenarios already solved are not shown.
      return Failed(err, made.error(), prefix.c_str());
    }
    warnings.push_back(StudyWarnings(made.value(), design.methods, described.names));
    const std::vector<planning::DetectableRow> found =
        planning::DetectableGrid(plan.models[s], design, solveFor);
    rows.insert(rows.end(), found.begin(), found.end());
    // Taken after the insertion, so it is the end of this scenario and the start of the next.
    scenarioRows->firstRow.push_back(rows.size());
    std::vector<double> values;
    for (const model::Setting& setting : scenarios.value().SettingsOf(s)) {
      values.push_back(setting.decimal);
    }
    scenarioRows->values.push_back(std::move(values));
    plan.labels.push_back(label);
    plan.texts.push_back(scenarios.value().TextsOf(s));
  }
  // Needs every scenario's warnings and labels at once, so it waits until the loop is over.
  plan.base.warnings = ScenarioWarnings(warnings, plan.labels);
  if (prepared.format != output::Format::kJson) WriteScenarioWarnings(plan.base.warnings, err);
  output::WriteDetectableScenarios(out, prepared.format, plan, solveFor,
                                   results::Share(std::move(rows)));
  return Finish(out, err);
}

// Errors in the options come first, then those of the study, and the searches run last. The tests
// are trimmed before the rows are counted, so --solve-for tpf-y is charged only for the tests it
// keeps.
Ending Run(const DetectableOptions& o, std::ostream& out, std::ostream& err) {
  const model::Result<SolveFor> solveFor = ParseSolveFor(o.solveFor);
  if (!solveFor.ok()) return Failed(err, solveFor.error());
  model::Result<Prepared> prepared = PrepareRequest(o.grid, true);
  if (!prepared.ok()) return Failed(err, prepared.error());
  // Not const, as KeepTpfTests edits it, and a reference, so RunScenarios and ApplyTotals work on
  // the same design through `prepared`.
  model::Design& design = prepared.value().design;
  if (std::string e = TestsError(o.grid, design, solveFor.value()); !e.empty()) {
    return Failed(err, model::BadInput("--tests", std::move(e)));
  }
  if (solveFor.value() == SolveFor::kTpfY) KeepTpfTests(design);
  // Leaves before the row count and the plot checks below, because RunScenarios counts with the
  // number of scenarios and refuses a plot outright.
  if (!o.grid.vary.empty()) return RunScenarios(o, solveFor.value(), prepared.value(), out, err);
  if (std::string e = RowsError(design, o.grid.large); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  if (std::string e = PlotFormatError(o.grid.plot); !e.empty()) {
    return Failed(err, model::BadInput("", std::move(e)));
  }
  const model::Result<PlotRequest> plotRequest = MakePlotRequest(o.grid.plot, o.grid.plotFlags);
  if (!plotRequest.ok()) return Failed(err, plotRequest.error());
  const model::Result<model::Model> study = ReadStudy(o.grid.study);
  if (!study.ok()) return Failed(err, study.error());
  // Totals are met with the first method's counts, as in power and size.
  if (auto e = ApplyTotals(prepared.value(), study.value(), design.methods.front())) {
    return Failed(err, *e);
  }
  const StudyDescription described = DescribeStudy(o.grid, prepared.value(), study.value());
  // Asked before the searches, so a missing module does not cost the user a finished run.
  if (std::string e = PlotModuleError(o.grid.plot); !e.empty()) {
    return Failed(err, model::NoResult(std::move(e)));
  }
  WriteNotes(prepared.value(), err);
  // Used only for its errors and for StudyWarnings; DetectableGrid is given the study, not this
  // model.
  const model::Result<planning::PowerModel> made =
      planning::PowerModel::Make(study.value(), WithExact(design.methods));
  if (!made.ok()) return Failed(err, made.error());
  output::PlanContext context{"detectable",
                              DERUVIVE_VERSION,
                              o.grid.study.file,
                              study.value(),
                              design,
                              StudyWarnings(made.value(), design.methods, described.names),
                              described.names,
                              described.fpfsPlaced};
  if (prepared.value().format != output::Format::kJson) {
    for (const std::string& w : context.warnings) err << "deruvive-plan: warning: " << w << "\n";
  }
  const results::SharedRows<planning::DetectableRow> rows =
      results::Share(planning::DetectableGrid(study.value(), design, solveFor.value()));
  output::WriteDetectableResults(out, prepared.value().format, context, solveFor.value(), rows);
  // The results are flushed before the plot is drawn. A plot that then fails still makes the
  // ending an error with status 1, though the rows are already on `out`.
  Ending written = Finish(out, err);
  if (!o.grid.plot.empty()) {
    if (const std::string e =
            WriteDetectablePlot(plotRequest.value(), context, solveFor.value(), *rows);
        !e.empty()) {
      return Failed(err, model::NoResult(e));
    }
  }
  return written;
}

}  // namespace

// Keeps the options type private to this file; the grid is copied, so the caller's options stay as
// they were.
Ending RunDetectable(const Options& grid, const std::string& solveFor, std::ostream& out,
                     std::ostream& err) {
  return Run(DetectableOptions{grid, solveFor}, out, err);
}

}  // namespace deruvive::plan

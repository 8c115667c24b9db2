/*
 * Draws the power curves of several scenarios as one figure. Both writers go the same way: for
 * each scenario they cut its rows out of the shared table, set its model into the base context and
 * have a single-study figure drawn, then merge the figures and write the result. The writers do
 * not repeat the limits check, so it has to pass first: the merge reads only the first alpha
 * level. They also need at least one scenario.
 */
#include "plan/scenario_plot.h"

#include <utility>

#include "output/plot/plot_module.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::plan {
namespace {

output::PlanContext ContextOf(const output::ScenarioPlan& plan, std::size_t s) {
  output::PlanContext context = plan.base;
  context.model = plan.models[s];
  return context;
}

template <class Row>
std::vector<Row> RowsOf(const output::ScenarioPlan& plan, const std::vector<Row>& rows,
                        std::size_t s) {
  // firstRow must hold one entry more than there are scenarios, so that s + 1 exists for the last
  // one. With offsets 0, 6, 12, scenario 1 gets rows 6 to 11.
  const auto first = static_cast<std::ptrdiff_t>(plan.rows->firstRow[s]);
  const auto last = static_cast<std::ptrdiff_t>(plan.rows->firstRow[s + 1]);
  return std::vector<Row>(rows.begin() + first, rows.begin() + last);
}

// The figure of each scenario, drawn as the command draws one study, put
// together: each scenario's curves and markers in its colour, named in the
// legend by the scenario; the title and page of the first.
plot::Figure Merged(std::vector<plot::Figure> figures, const output::ScenarioPlan& plan,
                    const PlotRequest& request) {
  plot::Figure merged = figures.front();  // its frame; its data are taken below
  // Emptied because the loop below adds scenario 0 too, which would otherwise be drawn twice;
  // figures[0] keeps its own data, as `merged` is a copy.
  for (plot::Panel& panel : merged.panels) {
    panel.series.clear();
    panel.markers.clear();
  }
  const bool both = plan.base.design.methods.size() > 1;
  for (std::size_t s = 0; s < figures.size(); ++s) {
    const int colour = static_cast<int>(s);
    for (std::size_t t = 0; t < merged.panels.size(); ++t) {
      // Panels are matched by position, so every figure needs at least as many panels as the
      // first.
      plot::Panel& from = figures[s].panels[t];
      for (plot::Series& series : from.series) {
        series.colour = colour;
        // With two methods only the solid curves carry the scenario's label, so that the legend
        // does not name it again for the other line style. With one method each curve is labelled,
        // whatever its style.
        series.label = !both || series.style == plot::LineStyle::kSolid ? plan.labels[s] : "";
        merged.panels[t].series.push_back(std::move(series));
      }
      for (plot::Marker& marker : from.markers) {
        marker.colour = colour;
        merged.panels[t].markers.push_back(std::move(marker));
      }
    }
  }
  if (!request.title) {
    // "Power against study size by scenario (alpha 0.05): STUDY".
    const std::string what = "Power against study size";
    merged.title = DefaultPlotTitle(plan.base, PlotKind::kPower);
    // The insertion point is the length of `what`, 24 characters, so the default title has to
    // begin with those words; a shorter title would make insert throw std::out_of_range.
    merged.title.insert(
        what.size(), " by scenario (alpha " + ShortestText(plan.base.design.alphas.front()) + ")");
  }
  std::string varied;
  for (const model::Quantity q : plan.rows->quantities) {
    varied += (varied.empty() ? "" : ", ") + std::string(model::Name(q));
  }
  merged.subtitle = PlotSubtitle(plan.base) + "\nVaried by scenario: " + varied;
  return merged;
}

std::string Written(const plot::Figure& figure, const std::string& path) {
  const plot::PlotError error = plot::WritePlotWithModule(figure, path);
  return error.ok() ? "" : error.message;
}

}  // namespace

std::optional<model::PlanError> ScenarioPlotError(const model::Design& design,
                                                  std::size_t scenarios) {
  if (design.alphas.size() > 1) {
    return model::BadInput("--plot",
                           "with --vary the plot draws one curve per scenario at one alpha "
                           "level: give one with --alpha");
  }
  // Eight scenarios pass and nine are refused: the merge gives scenario s colour s, here 0 to 7.
  if (scenarios > kMostPlottedScenarios) {
    return model::BadInput("--plot", "with --vary the plot tells at most " +
                                         std::to_string(kMostPlottedScenarios) +
                                         " scenarios apart by colour, not " +
                                         std::to_string(scenarios) + ": vary fewer values");
  }
  return std::nullopt;
}

std::string WriteScenarioPowerPlot(const PlotRequest& request,
                                   const std::vector<planning::PowerModel>& models,
                                   const output::ScenarioPlan& plan,
                                   const std::vector<planning::PowerRow>& rows) {
  std::vector<plot::Figure> figures;
  for (std::size_t s = 0; s < models.size(); ++s) {
    figures.push_back(
        PowerPlotFigure(request, models[s], ContextOf(plan, s), RowsOf(plan, rows, s)));
  }
  return Written(Merged(std::move(figures), plan, request), request.path);
}

// Goes through the same merge as the power writer, default title included.
std::string WriteScenarioSizePlot(const PlotRequest& request,
                                  const std::vector<planning::PowerModel>& models,
                                  const output::ScenarioPlan& plan,
                                  const std::vector<planning::SizeRow>& rows) {
  std::vector<plot::Figure> figures;
  for (std::size_t s = 0; s < models.size(); ++s) {
    figures.push_back(
        SizePlotFigure(request, models[s], ContextOf(plan, s), RowsOf(plan, rows, s)));
  }
  return Written(Merged(std::move(figures), plan, request), request.path);
}

}  // namespace deruvive::plan

// The plot of power or size over the scenarios of --vary: power against
// size, one panel per test, one curve per scenario in its own colour (the
// methods by line style, as in every plot), at the one alpha asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "model/design.h"
#include "model/plan_error.h"
#include "output/scenario_output.h"
#include "plan/plot_figure.h"
#include "planning/planning.h"

namespace deruvive::plan {

// Colours tell the scenarios apart: no more than the palette holds.
inline constexpr std::size_t kMostPlottedScenarios = 8;

// The kBadInput error of --plot for scenarios it cannot draw clearly: more
// than one alpha level (each scenario would need a colour per alpha), or
// more than kMostPlottedScenarios scenarios; nothing when it can.
std::optional<model::PlanError> ScenarioPlotError(const model::Design& design,
                                                  std::size_t scenarios);

// Each returns an error text, or "" when the file was written. `models` and
// the rows are those of each scenario of `plan`, in its order.
std::string WriteScenarioPowerPlot(const PlotRequest& request,
                                   const std::vector<planning::PowerModel>& models,
                                   const output::ScenarioPlan& plan,
                                   const std::vector<planning::PowerRow>& rows);
std::string WriteScenarioSizePlot(const PlotRequest& request,
                                  const std::vector<planning::PowerModel>& models,
                                  const output::ScenarioPlan& plan,
                                  const std::vector<planning::SizeRow>& rows);

}  // namespace deruvive::plan

// The plots of the planning command: power against the number of actually
// negative cases, one panel per test, from the rows the command computed.
#pragma once

#include <string>
#include <vector>

#include "output/plan_output.h"
#include "output/simulation_output.h"
#include "planning/planning.h"

namespace deruvive::plan {

// "" when `path` is empty or names a format a plot can be written in, else
// the message for --plot.
std::string PlotFormatError(const std::string& path);

// Each returns an error text, or "" when the file was written.
std::string WritePowerPlot(const std::string& path, const planning::PowerModel& model,
                           const output::PlanContext& context,
                           const std::vector<planning::PowerRow>& rows);
std::string WriteSizePlot(const std::string& path, const planning::PowerModel& model,
                          const output::PlanContext& context,
                          const std::vector<planning::SizeRow>& rows);

// The predicted curves (approx solid, exact dashed) with the simulated power
// at each size, its error bar the 95 % Clopper-Pearson interval; `partial`
// puts the word in the title.
std::string WriteSimulationPlot(const std::string& path, const planning::PowerModel& model,
                                const output::PlanContext& context,
                                const std::vector<results::SimulatedRow>& rows, bool partial);

}  // namespace deruvive::plan

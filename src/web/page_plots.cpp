// The planning command's plots in the page's module: the page draws its own
// figures from the results (Vega-Lite), and the module has no cairo, so a
// request for a plot file is bad input here, named by --plot, and nothing
// else of the command changes. Stands in for plot_figure.cpp and
// scenario_plot.cpp in the wasm build only.
#include <string>

#include "output/plot/plot_module.h"
#include "plan/plot_figure.h"
#include "plan/scenario_plot.h"

namespace {

constexpr const char* kNoPlotFiles =
    "the page draws its own plots: download them from the figure (SVG or PNG)";

}  // namespace

namespace deruvive::plan {

std::string PlotFormatError(const std::string& path) {
  if (path.empty()) return "";
  return std::string("--plot: ") + kNoPlotFiles;
}

std::string PlotModuleError(const std::string& path) {
  return path.empty() ? "" : kNoPlotFiles;
}

model::Result<PlotRequest> MakePlotRequest(const std::string& path, const PlotFlags& flags) {
  PlotRequest request;
  request.path = path;
  request.title = flags.title;
  request.given = flags;
  return request;
}

std::optional<model::PlanError> PlotPageError(const PlotRequest& /*request*/,
                                              const output::PlanContext& /*context*/,
                                              PlotKind /*kind*/) {
  return std::nullopt;
}

std::string PlotSubtitle(const output::PlanContext& /*context*/) {
  return "";
}

std::string WritePowerPlot(const PlotRequest& /*request*/, const planning::PowerModel& /*model*/,
                           const output::PlanContext& /*context*/,
                           const std::vector<planning::PowerRow>& /*rows*/) {
  return kNoPlotFiles;
}

std::string WriteSizePlot(const PlotRequest& /*request*/, const planning::PowerModel& /*model*/,
                          const output::PlanContext& /*context*/,
                          const std::vector<planning::SizeRow>& /*rows*/) {
  return kNoPlotFiles;
}

std::string WriteSimulationPlot(const PlotRequest& /*request*/,
                                const planning::PowerModel& /*model*/,
                                const output::PlanContext& /*context*/,
                                const std::vector<results::SimulatedRow>& /*rows*/,
                                bool /*partial*/) {
  return kNoPlotFiles;
}

std::optional<model::PlanError> ScenarioPlotError(const model::Design& /*design*/,
                                                  std::size_t /*scenarios*/) {
  return std::nullopt;
}

std::string WriteScenarioPowerPlot(const PlotRequest& /*request*/,
                                   const std::vector<planning::PowerModel>& /*models*/,
                                   const output::ScenarioPlan& /*plan*/,
                                   const std::vector<planning::PowerRow>& /*rows*/) {
  return kNoPlotFiles;
}

std::string WriteScenarioSizePlot(const PlotRequest& /*request*/,
                                  const std::vector<planning::PowerModel>& /*models*/,
                                  const output::ScenarioPlan& /*plan*/,
                                  const std::vector<planning::SizeRow>& /*rows*/) {
  return kNoPlotFiles;
}

}  // namespace deruvive::plan

namespace deruvive::plot {

// The plotting module that draws a figure into a file: none in the page.
PlotError WritePlotWithModule(const Figure& /*figure*/, const std::string& /*path*/) {
  PlotError error;
  error.kind = PlotError::kNoBackEnd;
  error.message = kNoPlotFiles;
  return error;
}

}  // namespace deruvive::plot

// The plots of the planning command: power against the number of actually
// negative cases (or of all cases), one panel per test, from the rows the
// command computed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/plan_error.h"
#include "output/plan_output.h"
#include "output/plot/plot.h"
#include "output/simulation_output.h"
#include "planning/planning.h"

namespace deruvive::plan {

// "" when `path` is empty or names a format a plot can be written in, else
// the message for --plot.
std::string PlotFormatError(const std::string& path);
// "" when `path` is empty or the plotting module can draw it, else why not
// (naming the module): checked before anything is computed or printed.
std::string PlotModuleError(const std::string& path);

// What the size axis counts: the actually negative cases, or all cases
// (negative + positive, as each method counts them).
enum class SizeAxis { kNegative, kTotal };

// The options of the plot as given; a count of 0 was not given.
struct PlotFlags {
  std::optional<std::string> title;
  std::string xAxis = "negative";
  int width = 0;   // pixels of a PNG, points of an SVG or PDF
  int height = 0;  // likewise
  int dpi = 0;     // of a PNG only
};

// Limits of the page: a PNG of more pixels a side would take gigabytes, a
// PDF page more than 200 inches wide is beyond what readers accept.
inline constexpr int kMostPlotPixels = 16000;
inline constexpr int kMostPlotPoints = 14400;
inline constexpr int kLeastDpi = 72;
inline constexpr int kMostDpi = 1200;
inline constexpr int kDefaultDpi = 144;

struct PlotRequest {
  std::string path;                  // "" for no plot
  std::optional<std::string> title;  // replaces the default title; "" for none
  SizeAxis axis = SizeAxis::kNegative;
  PlotFlags given;  // for the messages, in the user's units
  plot::PageRequest page;
};

// The request of --plot and its flags, or the kBadInput error that names the
// flag at fault: an --x-axis that is neither negative nor total, a flag of
// the plot without --plot, --dpi for a plot that is not a PNG, a page too
// large. Whether the page holds the figure is checked by PlotPageError.
model::Result<PlotRequest> MakePlotRequest(const std::string& path, const PlotFlags& flags);

enum class PlotKind { kPower, kSize, kSimulation };

// The kBadInput error of --width, --height or --dpi when the page asked for
// is too small for the figure of this context (its title, legend and
// panels), or too large in pixels; nothing when it holds it. Known before
// any power is computed. The figure is measured by the plotting module: one
// that cannot be loaded is a kNoResult error naming it.
std::optional<model::PlanError> PlotPageError(const PlotRequest& request,
                                              const output::PlanContext& context, PlotKind kind);

// The default title: what the figure shows, and the study's name (the base
// name of its file, never a path) when it has one.
std::string DefaultPlotTitle(const output::PlanContext& context, PlotKind kind);

// The subtitle: each condition's A, B and area under its curve, by the
// condition's name, then the correlations, the ratio and the categories.
std::string PlotSubtitle(const output::PlanContext& context);

// The figures the writers below draw: the power rows' curves with the sizes
// the size search finds for the targets marked; the predicted curves of a
// size search with its sizes marked; the predicted curves with the simulated
// points (no panels when there are no rows). A marker lies within the range
// of its panel's drawn points.
plot::Figure PowerPlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                             const output::PlanContext& context,
                             const std::vector<planning::PowerRow>& rows);
plot::Figure SizePlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                            const output::PlanContext& context,
                            const std::vector<planning::SizeRow>& rows);
plot::Figure SimulationPlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                                  const output::PlanContext& context,
                                  const std::vector<results::SimulatedRow>& rows, bool partial);

// Each returns an error text, or "" when the file was written.
std::string WritePowerPlot(const PlotRequest& request, const planning::PowerModel& model,
                           const output::PlanContext& context,
                           const std::vector<planning::PowerRow>& rows);
std::string WriteSizePlot(const PlotRequest& request, const planning::PowerModel& model,
                          const output::PlanContext& context,
                          const std::vector<planning::SizeRow>& rows);

// The predicted curves (approx solid, exact dashed) with the simulated power
// at each size, its error bar the 95 % Clopper-Pearson interval; `partial`
// puts the word in the title.
std::string WriteSimulationPlot(const PlotRequest& request, const planning::PowerModel& model,
                                const output::PlanContext& context,
                                const std::vector<results::SimulatedRow>& rows, bool partial);

}  // namespace deruvive::plan

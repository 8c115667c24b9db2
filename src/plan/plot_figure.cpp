// The planning command's figures: power against the number of actually
// negative cases (or of all cases), one panel per test, one line per alpha
// (and per method: approx solid, exact dashed), the target powers dashed and
// the smallest size that reaches each marked and labelled with its number,
// where it lies within the plotted sizes.
#include "plan/plot_figure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <utility>

#include "exact/curve_tests.h"
#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/plot/plot_module.h"

namespace deruvive::plan {
namespace {

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;

// Sizes plotted for a size search: about a hundred, up to past the largest
// size found.
constexpr int kCurvePoints = 100;
constexpr double kPointsPerInch = 72.0;
constexpr double kNotDrawn = std::numeric_limits<double>::quiet_NaN();

std::string Number(float value, int decimals) {
  return FormatFNarrowest(value, decimals);
}

// A fraction in three decimals without the leading zero, as the report
// prints areas: ".857".
std::string Fraction3(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  std::string shown = text;
  if (shown.rfind("0.", 0) == 0) shown.erase(0, 1);
  return shown;
}

// The condition's name in the figure: as --names or the pilot's header
// name it, else X and Y, as the report calls them.
std::string ConditionName(const output::PlanContext& context, Condition condition) {
  return context.names.of(condition);
}

// The study's name: the base name of its file, never the folders above it,
// which say where the file happened to be, not what the study is.
std::string StudyName(const output::PlanContext& c) {
  if (c.source.empty() || c.source == "-") return "";
  return std::filesystem::path(c.source).filename().string();
}

// A no-break space: the subtitle wraps between its phrases, never inside one.
constexpr const char* kNoBreak = "\u00a0";

std::string Unbroken(const std::string& phrase) {
  std::string joined;
  for (const char ch : phrase) {
    if (ch == ' ') {
      joined += kNoBreak;
    } else {
      joined += ch;
    }
  }
  return joined;
}

std::string CurveText(const output::PlanContext& c, Condition condition) {
  const model::Curve& curve = condition == Condition::kX ? c.model.x() : c.model.y();
  const double area =
      exact::BinormalArea(static_cast<double>(curve.a), static_cast<double>(curve.b));
  return Unbroken(ConditionName(c, condition) + ": A=" + Number(curve.a, 2) +
                  ", B=" + Number(curve.b, 2) + ", area " + Fraction3(area) + ";");
}

std::string PanelTitle(const Test& test, Alternative alternative, double margin) {
  std::string title;
  switch (test.kind) {
    case TestKind::kBivariate:
      title = "Bivariate test";
      break;
    case TestKind::kArea:
      title = "Area test";
      break;
    case TestKind::kTpf:
      title = "TPF test at FPF " + Number(test.fpf, 3);
      break;
  }
  if (alternative == Alternative::kYGreater) title += ", one-sided (Y > X)";
  if (alternative == Alternative::kYLess) title += ", one-sided (Y < X)";
  if (alternative == Alternative::kNonInferior) title += ", Y non-inferior, margin ";
  if (alternative == Alternative::kEquivalent) title += ", equivalent, margin ";
  if (HasMargin(alternative)) title += output::Shortest(margin, Method::kExact);
  return title;
}

std::string AlphaLabel(double alpha) {
  char text[32];
  std::snprintf(text, sizeof text, "alpha %g", alpha);
  return text;
}

plot::LineStyle StyleOf(Method method) {
  return method == Method::kApprox ? plot::LineStyle::kSolid : plot::LineStyle::kDashed;
}

// The size axis' value of a study of `negativeCases` as `method` counts its
// positive cases; not drawn for a study the model cannot describe.
double AxisValue(const output::PlanContext& c, SizeAxis axis, Method method, int negativeCases) {
  if (axis == SizeAxis::kNegative) return static_cast<double>(negativeCases);
  const model::StudySize study = model::StudyOf(c.model, method, negativeCases);
  if (study.fault != model::StudyFault::kNone) return kNotDrawn;
  return static_cast<double>(negativeCases) + static_cast<double>(study.positiveCases);
}

// The figure without its data: titles, the page, and per panel the series
// (every method by every alpha, and for a simulation the simulated points by
// alpha) that the writers fill. Its legend and page are those of the figure
// drawn. The legend names each alpha once, by its colour, and each method
// once, by its line style: with both methods only the approximate curves
// carry the alphas' labels, and the methods' styles are keys of their own.
plot::Figure FigureFrame(const PlotRequest& request, const output::PlanContext& c, PlotKind kind) {
  plot::Figure figure;
  figure.title = request.title ? *request.title : DefaultPlotTitle(c, kind);
  figure.subtitle = PlotSubtitle(c);
  figure.xLabel = request.axis == SizeAxis::kNegative
                      ? "Actually negative cases"
                      : "Total cases (actually negative + actually positive)";
  figure.page = request.page;
  const bool both = c.design.methods.size() > 1;
  for (const Test& test : c.design.tests) {
    plot::Panel panel;
    panel.title = PanelTitle(test, AlternativeOf(test, c.design.alternative), c.design.margin);
    if (kind != PlotKind::kSimulation) panel.targetPowers = c.design.targets;
    for (const Method method : c.design.methods) {
      for (std::size_t a = 0; a < c.design.alphas.size(); ++a) {
        plot::Series series;
        if (!both || method == Method::kApprox) series.label = AlphaLabel(c.design.alphas[a]);
        series.style = StyleOf(method);
        series.colour = static_cast<int>(a);
        panel.series.push_back(std::move(series));
      }
    }
    if (kind == PlotKind::kSimulation) {
      for (std::size_t a = 0; a < c.design.alphas.size(); ++a) {
        plot::Series points;
        points.style = plot::LineStyle::kNone;
        points.markers = true;
        points.colour = static_cast<int>(a);
        panel.series.push_back(std::move(points));
      }
    }
    figure.panels.push_back(std::move(panel));
  }
  if (both) {
    figure.legendKeys.push_back({"approx", StyleOf(Method::kApprox), false, false});
    figure.legendKeys.push_back({"exact", StyleOf(Method::kExact), false, false});
  }
  if (kind == PlotKind::kSimulation) {
    figure.legendKeys.push_back({"simulated (95 % interval)", plot::LineStyle::kNone, true, true});
  }
  return figure;
}

struct CurvePoint {
  double x = 0.0;
  double power = 0.0;
};

// Fills each panel's curve of method m and alpha a with `point(t, m, a, i)`
// for i below `count`.
template <class PointAt>
void FillCurves(plot::Figure& figure, const output::PlanContext& c, std::size_t count,
                PointAt point) {
  const std::size_t alphas = c.design.alphas.size();
  for (std::size_t t = 0; t < figure.panels.size(); ++t) {
    for (std::size_t m = 0; m < c.design.methods.size(); ++m) {
      for (std::size_t a = 0; a < alphas; ++a) {
        plot::Series& series = figure.panels[t].series[m * alphas + a];
        series.x.reserve(count);
        series.y.reserve(count);
        for (std::size_t i = 0; i < count; ++i) {
          const CurvePoint p = point(t, m, a, i);
          series.x.push_back(p.x);
          series.y.push_back(p.power);
        }
      }
    }
  }
}

// The marker of each size found: at its size and power, in its alpha's
// colour, labelled with the count the axis shows.
void MarkSizes(plot::Figure& figure, const output::PlanContext& c, SizeAxis axis,
               const std::vector<SizeRow>& rows) {
  for (const SizeRow& row : rows) {
    if (row.result.outcome != SizeResult::Outcome::kFound) continue;
    for (std::size_t t = 0; t < c.design.tests.size(); ++t) {
      const Test& test = c.design.tests[t];
      if (test.kind != row.test.kind || test.fpf != row.test.fpf) continue;
      const auto alpha = std::find(c.design.alphas.begin(), c.design.alphas.end(), row.alpha);
      const int colour = static_cast<int>(alpha - c.design.alphas.begin());
      const int count = axis == SizeAxis::kNegative
                            ? row.result.negativeCases
                            : row.result.negativeCases + row.result.positiveCases;
      // With both methods only the approximate sizes are labelled: the two
      // lie a few cases apart and their labels would crowd the target line.
      const bool labelled = c.design.methods.size() == 1 || row.method == Method::kApprox;
      const std::string label =
          (axis == SizeAxis::kNegative ? "n = " : "N = ") + std::to_string(count);
      figure.panels[t].markers.push_back(
          {static_cast<double>(count), row.result.power, labelled ? label : std::string(), colour});
    }
  }
}

// A size found beyond the sizes plotted would stretch the axis past the
// curves' ends, and a marker there sits on no curve: only markers within the
// range of the panel's drawn points are kept.
void KeepMarkersOnTheCurves(plot::Figure& figure) {
  for (plot::Panel& panel : figure.panels) {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    for (const plot::Series& series : panel.series) {
      for (std::size_t i = 0; i < series.x.size(); ++i) {
        if (!std::isfinite(series.x[i]) || !std::isfinite(series.y[i])) continue;
        lo = std::min(lo, series.x[i]);
        hi = std::max(hi, series.x[i]);
      }
    }
    const auto outside = [&](const plot::Marker& m) { return !(m.x >= lo && m.x <= hi); };
    panel.markers.erase(std::remove_if(panel.markers.begin(), panel.markers.end(), outside),
                        panel.markers.end());
  }
}

std::string Written(const plot::Figure& figure, const std::string& path) {
  const plot::PlotError error = plot::WritePlotWithModule(figure, path);
  return error.ok() ? "" : error.message;
}

// Sizes from `low` to at least `high` in about kCurvePoints steps.
std::vector<int> CurveSizes(int low, int high) {
  const int step = std::max(1, (high - low) / kCurvePoints);
  std::vector<int> sizes;
  for (int n = low; n <= high; n += step) sizes.push_back(n);
  return sizes;
}

// The predicted power of every method at `sizes`, computed for the plot.
void FillPredictedCurves(plot::Figure& figure, const PlotRequest& request,
                         const planning::PowerModel& model, const output::PlanContext& c,
                         const std::vector<int>& sizes) {
  const auto& r = c.design;
  FillCurves(figure, c, sizes.size(),
             [&](std::size_t t, std::size_t m, std::size_t a, std::size_t i) {
               const Test& test = r.tests[t];
               return CurvePoint{AxisValue(c, request.axis, r.methods[m], sizes[i]),
                                 model.Power(r.methods[m], test, AlternativeOf(test, r.alternative),
                                             sizes[i], r.alphas[a], r.margin)};
             });
}

// A page dimension given, for the messages: in the units the user gave it.
std::string Given(int value, bool png) {
  return std::to_string(value) + (png ? " pixels" : " points");
}

int AtLeast(double points, const PlotRequest& request, bool png) {
  return static_cast<int>(png ? std::ceil(points * request.page.dpi / kPointsPerInch - 1e-9)
                              : std::ceil(points));
}

}  // namespace

std::string PlotFormatError(const std::string& path) {
  if (path.empty() || plot::FormatFromPath(path)) return "";
  return "--plot: '" + path + "' must end in .svg, .png or .pdf";
}

std::string PlotModuleError(const std::string& path) {
  if (path.empty()) return "";
  const plot::PlotError error = plot::CheckPlotModule(path);
  return error.ok() ? "" : error.message;
}

model::Result<PlotRequest> MakePlotRequest(const std::string& path, const PlotFlags& flags) {
  PlotRequest request;
  request.path = path;
  request.title = flags.title;
  request.given = flags;
  if (flags.xAxis == "total") {
    request.axis = SizeAxis::kTotal;
  } else if (flags.xAxis != "negative") {
    return model::BadInput("--x-axis", "'" + flags.xAxis +
                                           "' is not a size axis: use negative (the actually "
                                           "negative cases) or total (all cases)");
  }
  if (path.empty()) {
    const char* flag = flags.title                 ? "--title"
                       : flags.xAxis != "negative" ? "--x-axis"
                       : flags.width > 0           ? "--width"
                       : flags.height > 0          ? "--height"
                       : flags.dpi > 0             ? "--dpi"
                                                   : nullptr;
    if (flag != nullptr) return model::BadInput(flag, "goes with --plot FILE, which is not given");
    return request;
  }
  const bool png = plot::FormatFromPath(path) == plot::PlotFormat::kPng;
  if (flags.dpi > 0 && !png) {
    return model::BadInput("--dpi",
                           "only a PNG plot has pixels: give --dpi with a .png file, "
                           "and --width and --height in points for .svg and .pdf");
  }
  request.page.dpi = flags.dpi > 0 ? flags.dpi : kDefaultDpi;
  const int most = png ? kMostPlotPixels : kMostPlotPoints;
  for (const auto& [flag, value] :
       {std::pair{"--width", flags.width}, {"--height", flags.height}}) {
    if (value > most) {
      return model::BadInput(
          flag, Given(value, png) + " is more than the " + Given(most, png) + " a plot may have");
    }
  }
  const double toPoints = png ? kPointsPerInch / request.page.dpi : 1.0;
  request.page.width = flags.width * toPoints;
  request.page.height = flags.height * toPoints;
  return request;
}

std::optional<model::PlanError> PlotPageError(const PlotRequest& request,
                                              const output::PlanContext& context, PlotKind kind) {
  if (request.path.empty()) return std::nullopt;
  const bool png = plot::FormatFromPath(request.path) == plot::PlotFormat::kPng;
  const plot::Figure frame = FigureFrame(request, context, kind);
  plot::PageSize least;
  if (plot::PlotError e = plot::MinimumPageSizeWithModule(frame, request.path, least); !e.ok()) {
    return model::NoResult(std::move(e.message));
  }
  if (request.given.width > 0 && request.page.width < least.width) {
    return model::BadInput("--width", Given(request.given.width, png) +
                                          " is too narrow for the plot: give at least " +
                                          std::to_string(AtLeast(least.width, request, png)));
  }
  if (request.given.height > 0 && request.page.height < least.height) {
    return model::BadInput("--height", Given(request.given.height, png) +
                                           " is too low for the plot's " +
                                           std::to_string(frame.panels.size()) +
                                           (frame.panels.size() == 1 ? " panel" : " panels") +
                                           " at this width: give at least " +
                                           std::to_string(AtLeast(least.height, request, png)));
  }
  if (!png) return std::nullopt;
  plot::PageSize page;
  if (plot::PlotError e = plot::FigurePageSizeWithModule(frame, request.path, page); !e.ok()) {
    return model::NoResult(std::move(e.message));
  }
  if (page.pixelWidth > kMostPlotPixels || page.pixelHeight > kMostPlotPixels) {
    const char* flag = request.given.dpi > 0 ? "--dpi" : "--width";
    return model::BadInput(flag, "the plot would be " + std::to_string(page.pixelWidth) + " x " +
                                     std::to_string(page.pixelHeight) + " pixels, more than " +
                                     std::to_string(kMostPlotPixels) +
                                     " a side: give a lower --dpi or a smaller page");
  }
  return std::nullopt;
}

std::string DefaultPlotTitle(const output::PlanContext& c, PlotKind kind) {
  const std::string what =
      kind == PlotKind::kSimulation ? "Predicted and simulated power" : "Power against study size";
  const std::string name = StudyName(c);
  return name.empty() ? what : what + ": " + name;
}

std::string PlotSubtitle(const output::PlanContext& c) {
  const model::Model& m = c.model;
  std::string y = CurveText(c, Condition::kY);
  y.pop_back();  // the last phrase of its line
  return CurveText(c, Condition::kX) + " " + y + "\n" +
         Unbroken("R(NEG)=" + Number(m.rNegative(), 2) + ", R(POS)=" + Number(m.rPositive(), 2) +
                  ", RATIO=" + Number(m.ratio(), 2) + ";") +
         " " +
         Unbroken(std::to_string(m.categoriesX()) + " categories (" +
                  ConditionName(c, Condition::kX) + "), " + std::to_string(m.categoriesY()) + " (" +
                  ConditionName(c, Condition::kY) + ")");
}

plot::Figure PowerPlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                             const output::PlanContext& context,
                             const std::vector<PowerRow>& rows) {
  const auto& r = context.design;
  const std::size_t sizes = r.negativeCases.size();
  // Each size once, in increasing order, with the position of its first
  // occurrence among the rows' sizes: found by one sort, not by a search per
  // point, which at a hundred thousand sizes took longer than the powers.
  std::vector<std::size_t> order(sizes);
  for (std::size_t s = 0; s < sizes; ++s) order[s] = s;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return r.negativeCases[a] < r.negativeCases[b];
  });
  order.erase(std::unique(order.begin(), order.end(),
                          [&](std::size_t a, std::size_t b) {
                            return r.negativeCases[a] == r.negativeCases[b];
                          }),
              order.end());
  plot::Figure figure = FigureFrame(request, context, PlotKind::kPower);
  FillCurves(figure, context, order.size(),
             [&](std::size_t t, std::size_t m, std::size_t a, std::size_t i) {
               const PowerRow& row =
                   rows[((t * r.methods.size() + m) * r.alphas.size() + a) * sizes + order[i]];
               const double x = request.axis == SizeAxis::kNegative
                                    ? static_cast<double>(row.negativeCases)
                                    : static_cast<double>(row.negativeCases) + row.positiveCases;
               return CurvePoint{x, row.power};
             });
  MarkSizes(figure, context, request.axis, planning::SizeGrid(model, r));
  KeepMarkersOnTheCurves(figure);
  return figure;
}

plot::Figure SizePlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                            const output::PlanContext& context, const std::vector<SizeRow>& rows) {
  int largest = 100;
  for (const SizeRow& row : rows) {
    if (row.result.outcome == SizeResult::Outcome::kFound) {
      largest = std::max(largest, row.result.negativeCases);
    }
  }
  const int top = largest + largest / 4;
  const int step = std::max(1, top / kCurvePoints);
  plot::Figure figure = FigureFrame(request, context, PlotKind::kSize);
  FillPredictedCurves(figure, request, model, context, CurveSizes(step, top));
  MarkSizes(figure, context, request.axis, rows);
  KeepMarkersOnTheCurves(figure);
  return figure;
}

plot::Figure SimulationPlotFigure(const PlotRequest& request, const planning::PowerModel& model,
                                  const output::PlanContext& context,
                                  const std::vector<results::SimulatedRow>& rows, bool partial) {
  const auto& r = context.design;
  if (rows.empty()) return {};
  int low = rows.front().negativeCases;
  int high = low;
  for (const auto& row : rows) {
    low = std::min(low, row.negativeCases);
    high = std::max(high, row.negativeCases);
  }
  plot::Figure figure = FigureFrame(request, context, PlotKind::kSimulation);
  if (partial) figure.title += "\nPARTIAL RESULTS: the run was interrupted";
  FillPredictedCurves(figure, request, model, context, CurveSizes(low, high));
  const std::size_t curves = r.methods.size() * r.alphas.size();
  for (std::size_t t = 0; t < r.tests.size(); ++t) {
    for (std::size_t a = 0; a < r.alphas.size(); ++a) {
      plot::Series& points = figure.panels[t].series[curves + a];
      for (const auto& row : rows) {
        if (row.test.kind != r.tests[t].kind || row.test.fpf != r.tests[t].fpf ||
            row.alpha != r.alphas[a]) {
          continue;
        }
        const results::Proportion p = results::Estimate(row.rejections, row.studies);
        const double total = static_cast<double>(row.negativeCases) + row.positiveCases;
        points.x.push_back(
            request.axis == SizeAxis::kNegative ? static_cast<double>(row.negativeCases) : total);
        points.y.push_back(p.value);
        points.errorLow.push_back(p.lower);
        points.errorHigh.push_back(p.upper);
      }
    }
  }
  return figure;
}

std::string WritePowerPlot(const PlotRequest& request, const planning::PowerModel& model,
                           const output::PlanContext& context, const std::vector<PowerRow>& rows) {
  return Written(PowerPlotFigure(request, model, context, rows), request.path);
}

std::string WriteSizePlot(const PlotRequest& request, const planning::PowerModel& model,
                          const output::PlanContext& context, const std::vector<SizeRow>& rows) {
  return Written(SizePlotFigure(request, model, context, rows), request.path);
}

std::string WriteSimulationPlot(const PlotRequest& request, const planning::PowerModel& model,
                                const output::PlanContext& context,
                                const std::vector<results::SimulatedRow>& rows, bool partial) {
  if (rows.empty()) return "no simulated study to plot";
  return Written(SimulationPlotFigure(request, model, context, rows, partial), request.path);
}

}  // namespace deruvive::plan

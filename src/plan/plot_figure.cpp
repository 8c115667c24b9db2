// The planning command's figures: power against the number of actually
// negative cases, one panel per test, one line per alpha (and per method),
// the target powers dashed and the smallest size that reaches each marked.
#include "plan/plot_figure.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/plot/plot.h"

namespace deruvive::plan {
namespace {

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;

// Sizes plotted for a size search: about a hundred, up to past the largest
// size found.
constexpr int kCurvePoints = 100;

std::string Number(float value, int decimals) {
  return FormatFNarrowest(value, decimals);
}

std::string FigureTitle(const output::PlanContext& c) {
  const model::Model& m = c.model;
  return "AX=" + Number(m.x().a, 2) + "  BX=" + Number(m.x().b, 2) + "  AY=" + Number(m.y().a, 2) +
         "  BY=" + Number(m.y().b, 2) + "  R(NEG)=" + Number(m.rNegative(), 2) +
         "  R(POS)=" + Number(m.rPositive(), 2) + "  RATIO=" + Number(m.ratio(), 2) + "\n" +
         std::to_string(m.categoriesX()) + " and " + std::to_string(m.categoriesY()) +
         " categories" + (c.source.empty() ? "" : "  (" + c.source + ")");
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

std::string SeriesLabel(double alpha, Method method, bool bothMethods) {
  char text[32];
  std::snprintf(text, sizeof text, "alpha %g", alpha);
  std::string label = text;
  if (bothMethods) label += method == Method::kApprox ? ", approx" : ", exact";
  return label;
}

plot::LineStyle StyleOf(Method method) {
  return method == Method::kApprox ? plot::LineStyle::kSolid : plot::LineStyle::kDashed;
}

// One panel per test, one series per method and alpha, from `power(test,
// method, alpha, n)` at the sizes `sizes`.
template <class PowerAt>
plot::Figure CurveFigure(const output::PlanContext& c, const std::vector<int>& sizes,
                         PowerAt power) {
  plot::Figure figure;
  figure.title = FigureTitle(c);
  const bool both = c.design.methods.size() > 1;
  for (std::size_t t = 0; t < c.design.tests.size(); ++t) {
    const Test& test = c.design.tests[t];
    plot::Panel panel;
    panel.title = PanelTitle(test, AlternativeOf(test, c.design.alternative), c.design.margin);
    panel.targetPowers = c.design.targets;
    for (std::size_t m = 0; m < c.design.methods.size(); ++m) {
      for (std::size_t a = 0; a < c.design.alphas.size(); ++a) {
        plot::Series series;
        series.label = SeriesLabel(c.design.alphas[a], c.design.methods[m], both);
        series.style = StyleOf(c.design.methods[m]);
        series.colour = static_cast<int>(a);
        for (const int n : sizes) {
          series.x.push_back(static_cast<double>(n));
          series.y.push_back(power(t, m, a, n));
        }
        panel.series.push_back(series);
      }
    }
    figure.panels.push_back(panel);
  }
  return figure;
}

// The marker of each size found: at its size and power, in its alpha's colour.
void MarkSizes(plot::Figure& figure, const output::PlanContext& c,
               const std::vector<SizeRow>& rows) {
  for (const SizeRow& row : rows) {
    if (row.result.outcome != SizeResult::Outcome::kFound) continue;
    for (std::size_t t = 0; t < c.design.tests.size(); ++t) {
      const Test& test = c.design.tests[t];
      if (test.kind != row.test.kind || test.fpf != row.test.fpf) continue;
      const auto alpha = std::find(c.design.alphas.begin(), c.design.alphas.end(), row.alpha);
      const int colour = static_cast<int>(alpha - c.design.alphas.begin());
      // With both methods only the approximate sizes are labelled: the two
      // lie a few cases apart and their labels would crowd the target line.
      const bool labelled = c.design.methods.size() == 1 || row.method == Method::kApprox;
      figure.panels[t].markers.push_back(
          {static_cast<double>(row.result.negativeCases), row.result.power,
           labelled ? "n = " + std::to_string(row.result.negativeCases) : std::string(), colour});
    }
  }
}

std::string Written(const plot::Figure& figure, const std::string& path) {
  const plot::PlotError error = plot::WritePlot(figure, path);
  return error.ok() ? "" : error.message;
}

}  // namespace

std::string PlotFormatError(const std::string& path) {
  if (path.empty() || plot::FormatFromPath(path)) return "";
  return "--plot: '" + path + "' must end in .svg, .png or .pdf";
}

std::string WritePowerPlot(const std::string& path, const planning::PowerModel& model,
                           const output::PlanContext& context, const std::vector<PowerRow>& rows) {
  const auto& r = context.design;
  const std::size_t sizes = r.negativeCases.size();
  const auto index = [&](std::size_t t, std::size_t m, std::size_t a, int n) {
    const auto s = static_cast<std::size_t>(
        std::find(r.negativeCases.begin(), r.negativeCases.end(), n) - r.negativeCases.begin());
    return ((t * r.methods.size() + m) * r.alphas.size() + a) * sizes + s;
  };
  std::vector<int> sorted = r.negativeCases;
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  plot::Figure figure =
      CurveFigure(context, sorted, [&](std::size_t t, std::size_t m, std::size_t a, int n) {
        return rows[index(t, m, a, n)].power;
      });
  MarkSizes(figure, context, planning::SizeGrid(model, r));
  return Written(figure, path);
}

std::string WriteSizePlot(const std::string& path, const planning::PowerModel& model,
                          const output::PlanContext& context, const std::vector<SizeRow>& rows) {
  int largest = 100;
  for (const SizeRow& row : rows) {
    if (row.result.outcome == SizeResult::Outcome::kFound) {
      largest = std::max(largest, row.result.negativeCases);
    }
  }
  const int top = largest + largest / 4;
  const int step = std::max(1, top / kCurvePoints);
  std::vector<int> sizes;
  for (int n = step; n <= top; n += step) sizes.push_back(n);
  const auto& r = context.design;
  plot::Figure figure =
      CurveFigure(context, sizes, [&](std::size_t t, std::size_t m, std::size_t a, int n) {
        const Test& test = r.tests[t];
        return model.Power(r.methods[m], test, AlternativeOf(test, r.alternative), n, r.alphas[a],
                           r.margin);
      });
  MarkSizes(figure, context, rows);
  return Written(figure, path);
}

std::string WriteSimulationPlot(const std::string& path, const planning::PowerModel& model,
                                const output::PlanContext& context,
                                const std::vector<simulation::SimulatedRow>& rows, bool partial) {
  const auto& r = context.design;
  if (rows.empty()) return "no simulated study to plot";
  int low = rows.front().negativeCases;
  int high = low;
  for (const auto& row : rows) {
    low = std::min(low, row.negativeCases);
    high = std::max(high, row.negativeCases);
  }
  const int step = std::max(1, (high - low) / kCurvePoints);
  std::vector<int> sizes;
  for (int n = low; n <= high; n += step) sizes.push_back(n);
  plot::Figure figure =
      CurveFigure(context, sizes, [&](std::size_t t, std::size_t m, std::size_t a, int n) {
        const Test& test = r.tests[t];
        return model.Power(r.methods[m], test, AlternativeOf(test, r.alternative), n, r.alphas[a],
                           r.margin);
      });
  if (partial) figure.title += "\nPARTIAL RESULTS: the run was interrupted";
  for (std::size_t t = 0; t < r.tests.size(); ++t) {
    figure.panels[t].targetPowers.clear();
    for (std::size_t a = 0; a < r.alphas.size(); ++a) {
      plot::Series points;
      points.label = SeriesLabel(r.alphas[a], Method::kApprox, false) + ", simulated";
      points.style = plot::LineStyle::kNone;
      points.markers = true;
      points.colour = static_cast<int>(a);
      for (const auto& row : rows) {
        if (row.test.kind != r.tests[t].kind || row.test.fpf != r.tests[t].fpf ||
            row.alpha != r.alphas[a]) {
          continue;
        }
        const simulation::Proportion p = simulation::Estimate(row.rejections, row.studies);
        points.x.push_back(static_cast<double>(row.negativeCases));
        points.y.push_back(p.value);
        points.errorLow.push_back(p.lower);
        points.errorHigh.push_back(p.upper);
      }
      figure.panels[t].series.push_back(points);
    }
  }
  return Written(figure, path);
}

}  // namespace deruvive::plan

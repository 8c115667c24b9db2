// Where everything of a figure goes on the page, computed once from the
// figure and the text metrics before any surface exists: the page size
// follows from it, and every format draws the same layout.
#pragma once

#include <string>
#include <vector>

#include "output/plot/axis_ticks.h"
#include "output/plot/geometry.h"
#include "output/plot/label_placement.h"
#include "output/plot/plot.h"
#include "output/plot/text_meter.h"

namespace deruvive::plot {

// The power axis spans [0, 1] and a little more, so curves near 0 or 1 and
// markers at the ends are not hidden under the frame; the size axis likewise.
inline constexpr double kAxisPadding = 0.03;  // fraction of the tick span on each side

struct LegendEntry {
  std::string label;
  LineStyle style = LineStyle::kSolid;
  int colour = 0;
  bool markers = false;
  bool errorBars = false;
  bool target = false;  // the entry of the target lines
  bool ink = false;     // a LegendKey: drawn in the ink of the text, not a series' colour
};

struct LegendLayout {
  std::vector<LegendEntry> entries;  // filled column by column, the keys in columns of their own
  int rows = 0;
  std::vector<double> columnLeft;  // page x of each column's sample
  double top = 0.0;                // page y of the first row's top
  double rowHeight = 0.0;
  std::vector<Rect> boxes;  // of each entry, sample and text: what the legend covers
};

// Maps data onto the page inside one panel's plot area.
struct PanelScale {
  Rect plot;
  double xMin = 0.0;
  double xMax = 1.0;
  double yMin = 0.0;
  double yMax = 1.0;

  double X(double x) const { return plot.left + (x - xMin) / (xMax - xMin) * plot.width; }
  double Y(double y) const { return plot.bottom() - (y - yMin) / (yMax - yMin) * plot.height; }
};

struct PanelLayout {
  Rect cell;  // the panel's share of the page
  PanelScale scale;
  AxisTicks xTicks;
  AxisTicks yTicks;
  double titleBaseline = 0.0;
  bool showXLabel = false;                // no panel below this one
  bool showYLabel = false;                // first column
  double xLabelBaseline = 0.0;            // page y of the size axis label
  double yLabelBaseline = 0.0;            // page x of the power axis label, which reads upwards
  std::vector<PlacedLabel> markerLabels;  // one per marker, in the panel's order
};

struct FigureLayout {
  double width = 0.0;  // points: whole unless the page asked for is not
  double height = 0.0;
  std::vector<std::string> titleLines;
  std::vector<double> titleBaselines;
  std::vector<std::string> subtitleLines;
  std::vector<double> subtitleBaselines;
  LegendLayout legend;
  std::vector<PanelLayout> panels;
};

// Geometry shared by the layout and the painter, in points.
inline constexpr double kLegendSampleLength = 22.0;
inline constexpr double kLegendSampleGap = 4.0;  // sample to text
inline constexpr double kTickLength = 3.0;
inline constexpr double kTickLabelGap = 2.0;    // tick to its label
inline constexpr double kMarkerLabelPad = 1.2;  // the label's halo around its text

// The smallest plots a page asked for may leave, in points.
inline constexpr double kMinPlotWidth = 120.0;
inline constexpr double kMinPlotHeight = 60.0;

FigureLayout LayOutFigure(const Figure& figure, const TextMeter& meter);

// The smallest page of MinimumPageSize (plot.h), in points.
struct MinimumPage {
  double width = 0.0;
  double height = 0.0;
};
MinimumPage MinimumPageOf(const Figure& figure, const TextMeter& meter);

}  // namespace deruvive::plot

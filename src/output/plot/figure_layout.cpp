#include "output/plot/figure_layout.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "output/plot/palette.h"

namespace deruvive::plot {
namespace {

// Page geometry, in points.
constexpr double kColumnWidth = 252.0;  // 3.5 inches, one journal column
constexpr double kPageMargin = 8.0;
constexpr double kTitleLineHeight = 13.0;
constexpr double kSubtitleLineHeight = 11.5;
constexpr double kTitleToLegend = 5.0;
constexpr double kLegendRowHeight = 12.0;
constexpr double kLegendColumnGap = 14.0;
constexpr double kLegendToPanels = 6.0;
constexpr double kPanelTitleBand = 15.0;
constexpr double kPlotHeight = 124.0;           // golden-ish beside the plot's 204-point width
constexpr double kMinFittedPlotHeight = 100.0;  // never squeezed below this to fit the page
constexpr double kMaxPageHeight = 684.0;        // 9.5 inches: a journal's full page
constexpr double kYLabelBand = 14.0;            // the power label, which reads upwards, and a gap
constexpr double kPlotRightPad = 12.0;          // room for half the last size tick's label
constexpr double kXTickBand = 13.0;             // ticks and their labels under the plot
constexpr double kXLabelBand = 12.0;            // the size axis label under that
constexpr double kRowGap = 9.0;
constexpr double kMinTickLabelSpace = 8.0;  // between neighbouring size tick labels
constexpr int kMaxSizeIntervals = 6;
constexpr double kPowerStep = 0.2;

std::vector<std::string> WrapLine(const std::string& line, Font font, const TextMeter& meter,
                                  double width) {
  std::vector<std::string> lines;
  std::istringstream words(line);
  std::string word;
  std::string current;
  while (words >> word) {
    std::string longer = current;
    if (!longer.empty()) longer += ' ';
    longer += word;
    if (!current.empty() && meter.Width(font, longer) > width) {
      lines.push_back(current);
      current = word;
    } else {
      current = longer;
    }
  }
  if (!current.empty()) lines.push_back(current);
  return lines;
}

std::vector<std::string> WrapTitle(const std::string& title, Font font, const TextMeter& meter,
                                   double width) {
  std::vector<std::string> lines;
  std::istringstream text(title);
  std::string line;
  while (std::getline(text, line)) {
    for (std::string& wrapped : WrapLine(line, font, meter, width)) {
      lines.push_back(std::move(wrapped));
    }
  }
  return lines;
}

bool SameEntry(const LegendEntry& a, const LegendEntry& b) {
  return a.label == b.label && a.style == b.style && a.colour == b.colour &&
         a.markers == b.markers && a.errorBars == b.errorBars && a.target == b.target &&
         a.ink == b.ink;
}

std::vector<LegendEntry> CollectLegendEntries(const Figure& figure) {
  std::vector<LegendEntry> entries;
  bool anyTarget = false;
  for (const Panel& panel : figure.panels) {
    anyTarget = anyTarget || !panel.targetPowers.empty();
    for (const Series& series : panel.series) {
      if (series.label.empty()) continue;
      const LegendEntry entry{
          series.label, series.style, series.colour, series.markers, !series.errorLow.empty(),
          false,        false};
      const bool known = std::any_of(entries.begin(), entries.end(),
                                     [&](const LegendEntry& e) { return SameEntry(e, entry); });
      if (!known) entries.push_back(entry);
    }
  }
  for (const LegendKey& key : figure.legendKeys) {
    entries.push_back({key.label, key.style, 0, key.markers, key.errorBars, false, true});
  }
  if (anyTarget && !figure.targetLegend.empty()) {
    entries.push_back({figure.targetLegend, LineStyle::kDashed, 0, false, false, true, false});
  }
  return entries;
}

// The series' own entries come first, then the keys in ink and the target
// lines'; a column holds entries of one of the two kinds only, so that the
// colours of the alphas and the keys of the methods read as two groups.
bool IsKey(const LegendEntry& entry) {
  return entry.ink || entry.target;
}

struct LegendCell {
  std::size_t column = 0;
  int row = 0;
};

// Entries filled column by column, `rows` a column; when `grouped`, the
// first key starts a column.
std::vector<LegendCell> LegendCells(const std::vector<LegendEntry>& entries, int rows,
                                    bool grouped) {
  std::vector<LegendCell> cells;
  LegendCell next;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const bool firstKey = grouped && i > 0 && IsKey(entries[i]) && !IsKey(entries[i - 1]);
    if (next.row == rows || (firstKey && next.row > 0)) next = {next.column + 1, 0};
    cells.push_back(next);
    ++next.row;
  }
  return cells;
}

// Each column as wide as its widest entry.
std::vector<double> LegendColumnWidths(const std::vector<LegendEntry>& entries,
                                       const std::vector<LegendCell>& cells,
                                       const TextMeter& meter) {
  std::vector<double> widths(cells.empty() ? 0 : cells.back().column + 1, 0.0);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double width =
        kLegendSampleLength + kLegendSampleGap + meter.Width(kLegendFont, entries[i].label);
    widths[cells[i].column] = std::max(widths[cells[i].column], width);
  }
  return widths;
}

// The fewest rows whose columns fit the page, entries filled column by column
// so that, for series listed alpha by alpha, each column is one alpha; the
// keys in columns of their own unless that alone would take another row.
LegendLayout LayOutLegend(std::vector<LegendEntry> entries, const TextMeter& meter,
                          double pageWidth, double top) {
  LegendLayout legend;
  legend.top = top;
  legend.rowHeight = kLegendRowHeight;
  const int count = static_cast<int>(entries.size());
  const double available = pageWidth - 2.0 * kPageMargin;
  std::vector<LegendCell> cells;
  for (int trial = 0; trial < 2 * count; ++trial) {
    const int rows = trial / 2 + 1;
    cells = LegendCells(entries, rows, trial % 2 == 0);
    const std::vector<double> widths = LegendColumnWidths(entries, cells, meter);
    const auto columns = static_cast<int>(widths.size());
    double total = kLegendColumnGap * (columns - 1);
    for (double width : widths) total += width;
    if (total > available && trial + 1 < 2 * count) continue;
    double left = 0.5 * (pageWidth - total);
    for (double width : widths) {
      legend.columnLeft.push_back(left);
      left += width + kLegendColumnGap;
    }
    legend.rows = rows;
    break;
  }
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const double width =
        kLegendSampleLength + kLegendSampleGap + meter.Width(kLegendFont, entries[i].label);
    legend.boxes.push_back({legend.columnLeft[cells[i].column],
                            top + cells[i].row * kLegendRowHeight, width, kLegendRowHeight});
  }
  legend.entries = std::move(entries);
  return legend;
}

// The range of the size axis: every drawn point and marker of the panel.
void SizeRange(const Panel& panel, double& lo, double& hi) {
  lo = std::numeric_limits<double>::infinity();
  hi = -std::numeric_limits<double>::infinity();
  const auto include = [&](double x, double y) {
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  };
  for (const Series& series : panel.series) {
    for (std::size_t i = 0; i < series.x.size(); ++i) include(series.x[i], series.y[i]);
  }
  for (const Marker& marker : panel.markers) include(marker.x, marker.y);
}

double WidestLabel(const AxisTicks& ticks, const TextMeter& meter) {
  double widest = 0.0;
  for (double value : ticks.values) {
    widest = std::max(widest, meter.Width(kTickFont, TickLabel(value, ticks.step)));
  }
  return widest;
}

// The finest 1-2-5 ticks, at most six intervals, whose labels keep apart.
AxisTicks SizeTicks(const Panel& panel, const TextMeter& meter, double plotWidth) {
  double lo = 0.0;
  double hi = 0.0;
  SizeRange(panel, lo, hi);
  AxisTicks ticks;
  for (int intervals = kMaxSizeIntervals; intervals >= 1; --intervals) {
    ticks = NiceTicks(lo, hi, intervals);
    const double span = (ticks.hi - ticks.lo) * (1.0 + 2.0 * kAxisPadding);
    const double spacing = ticks.step / span * plotWidth;
    if (spacing >= WidestLabel(ticks, meter) + kMinTickLabelSpace) break;
  }
  return ticks;
}

PanelScale ScaleFor(const Rect& plot, const AxisTicks& xTicks, const AxisTicks& yTicks) {
  const double xPad = kAxisPadding * (xTicks.hi - xTicks.lo);
  const double yPad = kAxisPadding * (yTicks.hi - yTicks.lo);
  return {plot, xTicks.lo - xPad, xTicks.hi + xPad, yTicks.lo - yPad, yTicks.hi + yPad};
}

// Splits a series into the runs of finite points that are drawn as one line.
void AppendRuns(const Series& series, const PanelScale& scale,
                std::vector<std::vector<Point>>& runs) {
  std::vector<Point> run;
  for (std::size_t i = 0; i <= series.x.size(); ++i) {
    const bool finite =
        i < series.x.size() && std::isfinite(series.x[i]) && std::isfinite(series.y[i]);
    if (finite) {
      run.push_back({scale.X(series.x[i]), scale.Y(series.y[i])});
    } else if (!run.empty()) {
      if (series.style == LineStyle::kNone) {
        for (const Point& point : run) runs.push_back({point});  // unconnected points
      } else {
        runs.push_back(run);
      }
      run.clear();
    }
  }
}

LabelObstacles ObstaclesOf(const Panel& panel, const PanelScale& scale) {
  LabelObstacles obstacles;
  obstacles.markerRadius = kSizeMarkerRadius;
  for (const Series& series : panel.series) {
    AppendRuns(series, scale, obstacles.polylines);
    for (std::size_t i = 0; i < series.errorLow.size(); ++i) {
      if (!std::isfinite(series.x[i]) || !std::isfinite(series.errorLow[i]) ||
          !std::isfinite(series.errorHigh[i])) {
        continue;
      }
      const double x = scale.X(series.x[i]);
      obstacles.polylines.push_back(
          {{x, scale.Y(series.errorLow[i])}, {x, scale.Y(series.errorHigh[i])}});
    }
  }
  for (double power : panel.targetPowers) obstacles.horizontalLines.push_back(scale.Y(power));
  return obstacles;
}

bool IsLabelled(const Marker& marker) {
  return std::isfinite(marker.x) && std::isfinite(marker.y) && !marker.label.empty();
}

// One label box per marker; a marker without a label, or off the page, gets
// an empty box that is not drawn.
std::vector<PlacedLabel> PlaceMarkerLabels(const Panel& panel, const PanelScale& scale,
                                           const TextMeter& meter) {
  std::vector<LabelRequest> requests;
  const double height = meter.CapHeight(kMarkerLabelFont) + 2.0 * kMarkerLabelPad;
  for (const Marker& marker : panel.markers) {
    if (!IsLabelled(marker)) continue;
    const double width = meter.Width(kMarkerLabelFont, marker.label) + 2.0 * kMarkerLabelPad;
    requests.push_back({{scale.X(marker.x), scale.Y(marker.y)}, width, height, marker.colour});
  }
  const std::vector<PlacedLabel> placed =
      PlaceLabels(requests, scale.plot.Inflated(-1.0), ObstaclesOf(panel, scale));
  std::vector<PlacedLabel> labels;
  std::size_t next = 0;
  for (const Marker& marker : panel.markers) {
    labels.push_back(IsLabelled(marker) ? placed[next++] : PlacedLabel{});
  }
  return labels;
}

struct Grid {
  int columns = 1;
  int rows = 0;
  double columnWidth = kColumnWidth;
  double top = 0.0;         // page y of the first row
  double plotOffset = 0.0;  // from a cell's left edge to its plot area
  double plotHeight = kPlotHeight;
  double cellHeight = 0.0;
};

PanelLayout LayOutPanel(const Figure& figure, std::size_t index, const Grid& grid,
                        const TextMeter& meter) {
  const int column = static_cast<int>(index) % grid.columns;
  const int row = static_cast<int>(index) / grid.columns;
  PanelLayout layout;
  layout.cell = {column * grid.columnWidth, grid.top + row * grid.cellHeight, grid.columnWidth,
                 grid.cellHeight};
  const Rect plot{layout.cell.left + grid.plotOffset, layout.cell.top + kPanelTitleBand,
                  grid.columnWidth - grid.plotOffset - kPlotRightPad, grid.plotHeight};
  const Panel& panel = figure.panels[index];
  layout.xTicks = SizeTicks(panel, meter, plot.width);
  layout.yTicks = TicksWithStep(0.0, 1.0, kPowerStep);
  layout.scale = ScaleFor(plot, layout.xTicks, layout.yTicks);
  layout.titleBaseline = plot.top - 0.45 * kPanelTitleBand;
  layout.showXLabel = index + static_cast<std::size_t>(grid.columns) >= figure.panels.size();
  layout.showYLabel = column == 0;
  const double labelCap = meter.CapHeight(kAxisLabelFont);
  layout.xLabelBaseline = plot.bottom() + kXTickBand + labelCap + 1.0;
  layout.yLabelBaseline = layout.cell.left + kPageMargin + labelCap;
  layout.markerLabels = PlaceMarkerLabels(panel, layout.scale, meter);
  return layout;
}

// Below the last row of plots: its ticks, the size axis label and the margin.
constexpr double kBelowPlots = kXTickBand + kXLabelBand + kPageMargin;
constexpr double kAroundEachPlot = kPanelTitleBand + kXTickBand + kRowGap;

// Many rows share a page's height: the plots grow shorter to fit a journal's
// page, down to a floor below which they would be too flat to read.
double PlotHeightToFit(int rows, double top) {
  if (rows == 0) return kPlotHeight;
  const double perRow = (kMaxPageHeight - top - kBelowPlots + kXTickBand + kRowGap) / rows;
  const double fitting = perRow - kAroundEachPlot;
  return std::clamp(std::floor(fitting), kMinFittedPlotHeight, kPlotHeight);
}

// The plots' height that fills a page `height` high, the rows starting at `top`.
double PlotHeightFilling(int rows, double top, double height) {
  const double perRow = (height - top - kBelowPlots + kXTickBand + kRowGap) / rows;
  return std::max(perRow - kAroundEachPlot, kMinPlotHeight);
}

double PowerTickLabelWidth(const TextMeter& meter) {
  return WidestLabel(TicksWithStep(0.0, 1.0, kPowerStep), meter);
}

double PlotOffset(const TextMeter& meter) {
  return kPageMargin + kYLabelBand + PowerTickLabelWidth(meter) + kTickLabelGap + kTickLength;
}

double NarrowestColumn(const TextMeter& meter) {
  return PlotOffset(meter) + kMinPlotWidth + kPlotRightPad;
}

// Two columns of panels when there are several and the page has room for
// two, a journal column each unless the page's width is given.
Grid GridFor(const Figure& figure, const TextMeter& meter) {
  Grid grid;
  const int panels = static_cast<int>(figure.panels.size());
  const double width = figure.page.width;
  const bool roomForTwo = width <= 0.0 || width >= 2.0 * NarrowestColumn(meter);
  grid.columns = panels > 1 && roomForTwo ? 2 : 1;
  grid.rows = (panels + grid.columns - 1) / grid.columns;
  grid.columnWidth = width > 0.0 ? width / grid.columns : kColumnWidth;
  grid.plotOffset = PlotOffset(meter);
  return grid;
}

// The title, subtitle and legend, from the top of the page; returns the page
// y under them, where the panels begin.
double LayOutHeading(const Figure& figure, const TextMeter& meter, FigureLayout& layout) {
  const double textWidth = layout.width - 2.0 * kPageMargin;
  double y = kPageMargin;
  layout.titleLines = WrapTitle(figure.title, kTitleFont, meter, textWidth);
  for (std::size_t i = 0; i < layout.titleLines.size(); ++i) {
    layout.titleBaselines.push_back(y + meter.CapHeight(kTitleFont) + 1.0);
    y += kTitleLineHeight;
  }
  layout.subtitleLines = WrapTitle(figure.subtitle, kSubtitleFont, meter, textWidth);
  for (std::size_t i = 0; i < layout.subtitleLines.size(); ++i) {
    layout.subtitleBaselines.push_back(y + meter.CapHeight(kSubtitleFont) + 1.0);
    y += kSubtitleLineHeight;
  }
  if (!layout.titleLines.empty() || !layout.subtitleLines.empty()) y += kTitleToLegend;
  layout.legend = LayOutLegend(CollectLegendEntries(figure), meter, layout.width, y);
  y += layout.legend.rows * kLegendRowHeight;
  if (layout.legend.rows > 0) y += kLegendToPanels;
  return y;
}

double PageBottom(const Grid& grid) {
  return grid.top + grid.rows * grid.cellHeight - kRowGap + kXLabelBand + kPageMargin;
}

}  // namespace

FigureLayout LayOutFigure(const Figure& figure, const TextMeter& meter) {
  FigureLayout layout;
  Grid grid = GridFor(figure, meter);
  layout.width = grid.columns * grid.columnWidth;
  grid.top = LayOutHeading(figure, meter, layout);
  grid.plotHeight = figure.page.height > 0.0
                        ? PlotHeightFilling(grid.rows, grid.top, figure.page.height)
                        : PlotHeightToFit(grid.rows, grid.top);
  grid.cellHeight = kAroundEachPlot + grid.plotHeight;
  for (std::size_t i = 0; i < figure.panels.size(); ++i) {
    layout.panels.push_back(LayOutPanel(figure, i, grid, meter));
  }
  const double bottom = PageBottom(grid);
  layout.height =
      figure.page.height > 0.0 ? std::max(figure.page.height, bottom) : std::ceil(bottom);
  return layout;
}

MinimumPage MinimumPageOf(const Figure& figure, const TextMeter& meter) {
  FigureLayout heading;
  Grid grid = GridFor(figure, meter);
  heading.width = grid.columns * grid.columnWidth;
  grid.top = LayOutHeading(figure, meter, heading);
  grid.plotHeight = kMinPlotHeight;
  grid.cellHeight = kAroundEachPlot + grid.plotHeight;
  return {NarrowestColumn(meter), std::ceil(PageBottom(grid))};
}

}  // namespace deruvive::plot

// Figures of power against study size, written as SVG, PNG or PDF with cairo.
//
// A figure is a grid of panels, two columns wide (one when there is a single
// panel, or when a page asked for is too narrow for two), each column 3.5
// inches (252 points) as in a journal's column unless the page's width is
// given. Above the panels: the title and the subtitle, centred and wrapped to
// the page, and one legend for the whole figure, since the alphas and methods
// repeat across panels; the legend is outside every plot area, so it never
// covers a curve. Each
// panel has a power axis from 0 to 1 with ticks at 0.2, a size axis with ticks
// in 1-2-5 steps enclosing the panel's data, a dashed grey line at each target
// power, and a filled marker with its label at each marked size. The labels
// are placed so that none overlaps another or covers a marker; one that cannot
// sit by its marker is joined to it by a thin leader. The size axis label goes
// under each panel with none below it, the power axis label beside the panels
// of the first column. Four rows of panels (seven or eight) are shortened to
// fit a journal's page of 9.5 inches; a page of a given height shares it out
// among the rows of plots. Placing a dozen labels in a panel takes a few tens
// of milliseconds, however many points its curves have.
//
// Values in, an error value out: nothing is printed, and a file is either
// written whole or not at all; a plot that fails leaves an old file of its
// name as it was (files/safe_save.h).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace deruvive::plot {

enum class LineStyle { kSolid, kDashed, kDotted, kNone };  // kNone: points only

struct Series {
  // Legend text. Series of equal label, colour, style and marks share one
  // legend entry; an empty label makes none.
  std::string label;
  // Equal lengths. A point with a non-finite coordinate is not drawn and
  // breaks the line there.
  std::vector<double> x;
  std::vector<double> y;
  LineStyle style = LineStyle::kSolid;
  int colour = 0;        // index into the Okabe-Ito palette, taken modulo 8
  bool markers = false;  // an open circle at each point
  // Empty, or one bound per point: a vertical error bar from low to high
  // (for a simulated power, its 95 % interval). A bar with a non-finite
  // bound is not drawn.
  std::vector<double> errorLow;
  std::vector<double> errorHigh;
};

// A marked point, e.g. the size that first reaches a target power; one with a
// non-finite coordinate is not drawn, one with an empty label has none.
struct Marker {
  double x = 0.0;
  double y = 0.0;
  std::string label;  // e.g. "n = 175"; drawn beside the marker in its colour
  int colour = 0;
};

struct Panel {
  std::string title;  // e.g. "Bivariate test"
  std::vector<Series> series;
  std::vector<double> targetPowers;  // a dashed horizontal line at each finite one
  std::vector<Marker> markers;
};

// A legend entry that stands for no one series, drawn in ink: the line style
// of each method when the colours tell the alphas apart, or the look of the
// simulated points whatever their colour.
struct LegendKey {
  std::string label;
  LineStyle style = LineStyle::kSolid;
  bool markers = false;
  bool errorBars = false;
};

// The page asked for. A width or height of 0 is the one the content needs:
// a journal column per panel column, and the height of the plots' default
// shape (shorter for four rows, to fit a journal's page).
struct PageRequest {
  double width = 0.0;   // points
  double height = 0.0;  // points
  double dpi = 144.0;   // pixels per inch of a PNG
};

struct Figure {
  std::string title;     // lines separated by '\n'; a line too wide for the page wraps at spaces
  std::string subtitle;  // under the title, in a smaller font; lines as in the title
  std::vector<Panel> panels;
  std::string xLabel = "Actually negative cases";
  std::string yLabel = "Power";
  std::string targetLegend = "Target power";  // legend text of the target lines; empty: none
  std::vector<LegendKey> legendKeys;          // after the series' entries, before the targets'
  PageRequest page;
};

enum class PlotFormat { kSvg, kPng, kPdf };

// The format named by the path's extension (".svg", ".png", ".pdf", in any
// case), or nothing for any other extension or none.
std::optional<PlotFormat> FormatFromPath(const std::string& path);

// How writing a plot ended. `message` says what went wrong, for the user,
// naming the file and, for a failed write, the system's reason.
struct PlotError {
  enum Kind {
    kOk,
    kUnknownFormat,  // the extension is not .svg, .png or .pdf: no file is made
    kInvalidFigure,  // no panels, a series whose vectors differ in length, or a page
                     // smaller than MinimumPageSize: no file is made
    kCannotWrite,    // the file cannot be made or written: nothing is changed
    kNoBackEnd,      // the plotting module cannot be loaded (plot_module.h): no file is made
  };
  Kind kind = kOk;
  std::string message;

  bool ok() const { return kind == kOk; }
};

// Draws the figure into `path` in the format its extension names. Each
// series' line (unless its style is kNone) is drawn as one stroke with round
// joins, which in SVG is one <path> whose style holds "stroke-linejoin:round";
// every other stroke on the page has mitred joins, so counting those paths
// counts the curves.
PlotError WritePlot(const Figure& figure, const std::string& path);

// The page size in points (1/72 inch), the same in every format, and the
// PNG's pixels at the page's dpi. A size not asked for is whole points.
struct PageSize {
  double width = 0.0;
  double height = 0.0;
  int pixelWidth = 0;
  int pixelHeight = 0;
};
inline constexpr int kPngPixelsPerPoint = 2;  // at the default 144 dpi
PageSize FigurePageSize(const Figure& figure);

// The smallest page the figure fits: as wide as one column of plots 120
// points wide, and, at the width the figure asks for (or its default), as
// high as plots 60 points high beneath its title and legend.
PageSize MinimumPageSize(const Figure& figure);

// Pixels of a PNG of `points` at `dpi`, to the nearest pixel.
int PixelsOf(double points, double dpi);

}  // namespace deruvive::plot

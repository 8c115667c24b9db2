/*
 * Paints a finished layout onto a cairo context from back to front: paper, titles and legend, then
 * panel by panel the grid, the data, the frame with its ticks, and the labels. Page positions come
 * from the layout, and data values reach the page through each panel's PanelScale. The context is
 * the shared state: colour, width, dash and font stay set until replaced, so the order of calls
 * matters and several helpers draw in whatever colour their caller set last. The layout must have
 * been computed from the same figure, because panels and marker labels are matched by index
 * without a size check.
 */
#include "output/plot/figure_painter.h"

#include <cmath>
#include <numbers>

#include "output/plot/palette.h"
#include "output/plot/text.h"

namespace deruvive::plot {
namespace {

constexpr double kFullCircle = 2.0 * std::numbers::pi;
constexpr double kQuarterTurn = 0.5 * std::numbers::pi;
constexpr double kLegendBarHalfHeight = 4.0;  // the error bar in a legend sample

enum class Align { kLeft, kCentre, kRight };

void SetColour(cairo_t* cr, Colour colour) {
  cairo_set_source_rgb(cr, colour.red, colour.green, colour.blue);
}

// Mitred joins for everything but the curves (straight segments, circles and
// the frame, where the join is unseen or should be sharp).
void SetStroke(cairo_t* cr, LineStyle style, double width) {
  // All of these settings persist on the context, so each call replaces the whole set, including
  // the round join StrokeCurve leaves behind. The colour is left alone.
  cairo_set_line_width(cr, width);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  // A round cap adds half the line width to both ends of a dash, which rounds the dots; on the
  // dashed pattern it would eat into the gaps.
  cairo_set_line_cap(cr, style == LineStyle::kDotted ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
  switch (style) {
    case LineStyle::kDashed:
      cairo_set_dash(cr, kDashedPattern.data(), static_cast<int>(kDashedPattern.size()), 0.0);
      break;
    case LineStyle::kDotted:
      cairo_set_dash(cr, kDottedPattern.data(), static_cast<int>(kDottedPattern.size()), 0.0);
      break;
    case LineStyle::kSolid:
    case LineStyle::kNone:
      // An empty pattern turns dashing off; without this call a solid line would inherit the
      // dashes of the stroke before it. Callers skip the line for kNone, so that case is here to
      // complete the switch.
      cairo_set_dash(cr, nullptr, 0, 0.0);
      break;
  }
}

// Sets no line join, which is enough for the single straight segments drawn with it. The dashes
// stay on afterwards, so the next different stroke has to go through SetStroke.
void SetTargetStroke(cairo_t* cr) {
  SetColour(cr, kTargetColour);
  cairo_set_line_width(cr, kTargetWidth);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_dash(cr, kTargetPattern.data(), static_cast<int>(kTargetPattern.size()), 0.0);
}

void DrawText(cairo_t* cr, Font font, const std::string& text, double x, double baseline,
              Align align) {
  SelectFont(cr, font);
  const double width = TextWidth(cr, text);
  // The shift moves the start of the text left of x. For a text 40 wide at x = 100, it starts at
  // 100 for kLeft, 80 for kCentre and 60 for kRight.
  const double shift = align == Align::kLeft ? 0.0 : align == Align::kCentre ? 0.5 * width : width;
  cairo_move_to(cr, x - shift, baseline);
  cairo_show_text(cr, text.c_str());
}

void StrokeSegment(cairo_t* cr, Point from, Point to) {
  cairo_move_to(cr, from.x, from.y);
  cairo_line_to(cr, to.x, to.y);
  cairo_stroke(cr);
}

// A disc of `fill` with a solid rim of `rim`, `rimWidth` wide.
void PaintDisc(cairo_t* cr, Point centre, double radius, Colour fill, Colour rim, double rimWidth) {
  // cairo_show_text leaves a current point at the end of the text, and cairo_arc would join it to
  // the circle with a straight line. Starting a new sub-path prevents that, for instance for a
  // legend entry that has markers but no line.
  cairo_new_sub_path(cr);
  cairo_arc(cr, centre.x, centre.y, radius, 0.0, kFullCircle);
  SetColour(cr, fill);
  // Keeps the path so that the rim follows the same circle. The rim is centred on that circle, so
  // it covers the outer edge of the fill and reaches rimWidth / 2 beyond the radius.
  cairo_fill_preserve(cr);
  SetColour(cr, rim);
  SetStroke(cr, LineStyle::kSolid, rimWidth);
  cairo_stroke(cr);
}

// An open circle: paper inside, so grid and curves do not show through.
void DrawOpenCircle(cairo_t* cr, Point centre, Colour colour) {
  PaintDisc(cr, centre, kPointMarkerRadius, kPaper, colour, kPointMarkerStroke);
}

// Takes page coordinates and the caller's colour. The two ends are treated alike, so it does not
// matter which of low and high is further up the page.
void DrawErrorBar(cairo_t* cr, double x, double low, double high) {
  SetStroke(cr, LineStyle::kSolid, kErrorBarWidth);
  StrokeSegment(cr, {x, low}, {x, high});
  StrokeSegment(cr, {x - kErrorCapHalfWidth, low}, {x + kErrorCapHalfWidth, low});
  StrokeSegment(cr, {x - kErrorCapHalfWidth, high}, {x + kErrorCapHalfWidth, high});
}

void PaintTitle(cairo_t* cr, const FigureLayout& layout) {
  SetColour(cr, kInk);
  for (std::size_t i = 0; i < layout.titleLines.size(); ++i) {
    DrawText(cr, kTitleFont, layout.titleLines[i], 0.5 * layout.width, layout.titleBaselines[i],
             Align::kCentre);
  }
  for (std::size_t i = 0; i < layout.subtitleLines.size(); ++i) {
    DrawText(cr, kSubtitleFont, layout.subtitleLines[i], 0.5 * layout.width,
             layout.subtitleBaselines[i], Align::kCentre);
  }
}

void PaintLegendSample(cairo_t* cr, const LegendEntry& entry, double left, double middle) {
  const Point from{left, middle};
  const Point to{left + kLegendSampleLength, middle};
  const Point centre{left + 0.5 * kLegendSampleLength, middle};
  if (entry.target) {
    SetTargetStroke(cr);
    StrokeSegment(cr, from, to);
    return;
  }
  // The colour is also handed to DrawOpenCircle below, because PaintDisc changes the source to
  // paper for the fill and needs it again for the rim.
  const Colour colour = entry.ink ? kInk : SeriesColour(entry.colour);
  SetColour(cr, colour);
  if (entry.style != LineStyle::kNone) {
    SetStroke(cr, entry.style, kCurveWidth);
    StrokeSegment(cr, from, to);
  }
  if (entry.errorBars) {
    DrawErrorBar(cr, centre.x, middle + kLegendBarHalfHeight, middle - kLegendBarHalfHeight);
  }
  if (entry.markers) DrawOpenCircle(cr, centre, colour);
}

void PaintLegend(cairo_t* cr, const LegendLayout& legend) {
  SelectFont(cr, kLegendFont);
  // Measured with the font selected just above, so the order of these two lines matters. Half of
  // it below the row's middle centres capitals there: with the middle at 107 and a cap height of
  // 6, the baseline is 110 and capitals span 104 to 110.
  const double cap = CapHeight(cr);
  for (std::size_t i = 0; i < legend.entries.size(); ++i) {
    const Rect& box = legend.boxes[i];
    const double middle = box.top + 0.5 * legend.rowHeight;
    PaintLegendSample(cr, legend.entries[i], box.left, middle);
    // The sample left its own colour on the context, so the ink is set again for each entry.
    SetColour(cr, kInk);
    DrawText(cr, kLegendFont, legend.entries[i].label,
             box.left + kLegendSampleLength + kLegendSampleGap, middle + 0.5 * cap, Align::kLeft);
  }
}

void PaintGrid(cairo_t* cr, const PanelLayout& layout) {
  const PanelScale& s = layout.scale;
  SetColour(cr, kGridColour);
  SetStroke(cr, LineStyle::kSolid, kGridWidth);
  for (double x : layout.xTicks.values) {
    StrokeSegment(cr, {s.X(x), s.plot.top}, {s.X(x), s.plot.bottom()});
  }
  for (double y : layout.yTicks.values) {
    StrokeSegment(cr, {s.plot.left, s.Y(y)}, {s.plot.right(), s.Y(y)});
  }
}

void PaintTargetLines(cairo_t* cr, const Panel& panel, const PanelScale& s) {
  SetTargetStroke(cr);
  for (double power : panel.targetPowers) {
    if (!std::isfinite(power)) continue;
    StrokeSegment(cr, {s.plot.left, s.Y(power)}, {s.plot.right(), s.Y(power)});
  }
}

bool FinitePoint(const Series& series, std::size_t i) {
  return std::isfinite(series.x[i]) && std::isfinite(series.y[i]);
}

// Builds one path and lifts the pen at gaps: if the third of five points is not finite, the calls
// are move, line, move, line. A finite point with gaps on both sides gets a move alone, which
// cairo strokes as nothing, so it shows only if the series has markers.
void StrokeCurve(cairo_t* cr, const Series& series, const PanelScale& s) {
  bool drawing = false;
  for (std::size_t i = 0; i < series.x.size(); ++i) {
    if (!FinitePoint(series, i)) {
      drawing = false;
      continue;
    }
    if (drawing) {
      cairo_line_to(cr, s.X(series.x[i]), s.Y(series.y[i]));
    } else {
      cairo_move_to(cr, s.X(series.x[i]), s.Y(series.y[i]));
    }
    drawing = true;
  }
  // Has to come before the round join is set, since SetStroke resets the join to mitred.
  SetStroke(cr, series.style, kCurveWidth);
  // Round joins smooth the many short segments of a sampled curve, and mark
  // the curves alone in SVG.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}

// The line is one stroke, however often non-finite points break it, so in SVG
// each curve is one <path>; error bars follow, then markers over both.
void PaintSeries(cairo_t* cr, const Series& series, const PanelScale& s) {
  const Colour colour = SeriesColour(series.colour);
  SetColour(cr, colour);
  if (series.style != LineStyle::kNone) StrokeCurve(cr, series, s);
  // errorLow sets the number of bars and may be empty; x and errorHigh must be at least as long.
  // The y value is not consulted, so a bar can appear where the curve has a gap.
  for (std::size_t i = 0; i < series.errorLow.size(); ++i) {
    if (!std::isfinite(series.x[i]) || !std::isfinite(series.errorLow[i]) ||
        !std::isfinite(series.errorHigh[i])) {
      continue;
    }
    DrawErrorBar(cr, s.X(series.x[i]), s.Y(series.errorLow[i]), s.Y(series.errorHigh[i]));
  }
  if (series.markers) {
    for (std::size_t i = 0; i < series.x.size(); ++i) {
      if (FinitePoint(series, i)) DrawOpenCircle(cr, {s.X(series.x[i]), s.Y(series.y[i])}, colour);
    }
  }
}

void PaintLeader(cairo_t* cr, Point anchor, const PlacedLabel& label, Colour colour) {
  const Point end = NearestPoint(label.box, anchor);
  const double length = std::hypot(end.x - anchor.x, end.y - anchor.y);
  // The box touches or overlaps the marker's disc, so no leader would show. This also keeps a zero
  // length, from an anchor inside the box, out of the division below.
  if (length <= kSizeMarkerRadius) return;
  const double scale = kSizeMarkerRadius / length;
  // Starts the leader on the marker's edge instead of its centre. With a radius of 5 and a box
  // point offset by (30, 40), the length is 50, the scale 0.1 and the start offset (3, 4).
  const Point start{anchor.x + (end.x - anchor.x) * scale, anchor.y + (end.y - anchor.y) * scale};
  SetColour(cr, colour);
  SetStroke(cr, LineStyle::kSolid, kLeaderWidth);
  StrokeSegment(cr, start, end);
}

void PaintSizeMarker(cairo_t* cr, Point centre, Colour colour) {
  PaintDisc(cr, centre, kSizeMarkerRadius, colour, kPaper, kSizeMarkerRim);
}

// The label's text on a patch of paper, legible over grid lines and curves;
// the patch lets a curve behind it show faintly, so the curve looks unbroken.
void PaintMarkerLabel(cairo_t* cr, const std::string& text, const Rect& box, Colour colour) {
  cairo_set_source_rgba(cr, kPaper.red, kPaper.green, kPaper.blue, kLabelPatchOpacity);
  cairo_rectangle(cr, box.left, box.top, box.width, box.height);
  cairo_fill(cr);
  // Also replaces the translucent source of the patch, so the text itself is opaque.
  SetColour(cr, colour);
  DrawText(cr, kMarkerLabelFont, text, box.left + kMarkerLabelPad, box.bottom() - kMarkerLabelPad,
           Align::kLeft);
}

// Leaders first, markers over them, labels last: a leader never hides a
// marker and nothing hides a label.
void PaintMarkers(cairo_t* cr, const Panel& panel, const PanelLayout& layout) {
  const PanelScale& s = layout.scale;
  for (std::size_t i = 0; i < panel.markers.size(); ++i) {
    const Marker& m = panel.markers[i];
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) continue;
    if (layout.markerLabels[i].leader) {
      PaintLeader(cr, {s.X(m.x), s.Y(m.y)}, layout.markerLabels[i], SeriesColour(m.colour));
    }
  }
  for (const Marker& m : panel.markers) {
    if (!std::isfinite(m.x) || !std::isfinite(m.y)) continue;
    PaintSizeMarker(cr, {s.X(m.x), s.Y(m.y)}, SeriesColour(m.colour));
  }
  for (std::size_t i = 0; i < panel.markers.size(); ++i) {
    const PlacedLabel& label = layout.markerLabels[i];
    if (label.box.width <= 0.0) continue;  // a marker without a label
    PaintMarkerLabel(cr, panel.markers[i].label, label.box, SeriesColour(panel.markers[i].colour));
  }
}

// Runs outside the panel's clip, because the ticks, their labels and the outer half of the frame's
// line lie beyond the plot area.
void PaintFrameAndTicks(cairo_t* cr, const PanelLayout& layout) {
  const PanelScale& s = layout.scale;
  SetColour(cr, kInk);
  SetStroke(cr, LineStyle::kSolid, kFrameWidth);
  cairo_rectangle(cr, s.plot.left, s.plot.top, s.plot.width, s.plot.height);
  cairo_stroke(cr);
  for (double x : layout.xTicks.values) {
    StrokeSegment(cr, {s.X(x), s.plot.bottom()}, {s.X(x), s.plot.bottom() + kTickLength});
  }
  for (double y : layout.yTicks.values) {
    StrokeSegment(cr, {s.plot.left - kTickLength, s.Y(y)}, {s.plot.left, s.Y(y)});
  }
  SelectFont(cr, kTickFont);
  const double cap = CapHeight(cr);
  for (double x : layout.xTicks.values) {
    // The cap height is added because text is placed by its baseline: with the plot's bottom at
    // 200 and a cap height of 6, the baseline is 200 + 3 + 2 + 6 = 211, and the digits begin about
    // 2 below the tick.
    DrawText(cr, kTickFont, TickLabel(x, layout.xTicks.step), s.X(x),
             s.plot.bottom() + kTickLength + kTickLabelGap + cap, Align::kCentre);
  }
  for (double y : layout.yTicks.values) {
    DrawText(cr, kTickFont, TickLabel(y, layout.yTicks.step),
             s.plot.left - kTickLength - kTickLabelGap, s.Y(y) + 0.5 * cap, Align::kRight);
  }
}

void PaintAxisLabels(cairo_t* cr, const Figure& figure, const Panel& panel,
                     const PanelLayout& layout) {
  const Rect& plot = layout.scale.plot;
  SetColour(cr, kInk);
  DrawText(cr, kPanelTitleFont, panel.title, plot.centre().x, layout.titleBaseline, Align::kCentre);
  if (layout.showXLabel) {
    DrawText(cr, kAxisLabelFont, figure.xLabel, plot.centre().x, layout.xLabelBaseline,
             Align::kCentre);
  }
  if (layout.showYLabel) {
    cairo_save(cr);
    // Moves the origin to the label's anchor before turning, so the text rotates about its own
    // centre. With y growing downwards a negative angle turns anticlockwise, and the label reads
    // upwards. The restore undoes both steps for the next panel.
    cairo_translate(cr, layout.yLabelBaseline, plot.centre().y);
    cairo_rotate(cr, -kQuarterTurn);
    DrawText(cr, kAxisLabelFont, figure.yLabel, 0.0, 0.0, Align::kCentre);
    cairo_restore(cr);
  }
}

void PaintPanel(cairo_t* cr, const Figure& figure, const Panel& panel, const PanelLayout& layout) {
  const Rect& plot = layout.scale.plot;
  PaintGrid(cr, layout);
  cairo_save(cr);
  cairo_rectangle(cr, plot.left, plot.top, plot.width, plot.height);
  // Cuts curves, error bars, markers and their labels at the plot's edge. A clip can only be
  // narrowed further, so the save and restore around it are what let the frame and the next panel
  // draw outside this one.
  cairo_clip(cr);
  PaintTargetLines(cr, panel, layout.scale);
  for (const Series& series : panel.series) PaintSeries(cr, series, layout.scale);
  PaintMarkers(cr, panel, layout);
  cairo_restore(cr);
  PaintFrameAndTicks(cr, layout);
  PaintAxisLabels(cr, figure, panel, layout);
}

}  // namespace

void PaintFigure(cairo_t* cr, const Figure& figure, const FigureLayout& layout) {
  ApplyTextOptions(cr);
  SetColour(cr, kPaper);
  // Fills the whole clip region, so it must precede all other drawing.
  cairo_paint(cr);
  PaintTitle(cr, layout);
  PaintLegend(cr, layout.legend);
  for (std::size_t i = 0; i < figure.panels.size(); ++i) {
    PaintPanel(cr, figure, figure.panels[i], layout.panels[i]);
  }
}

}  // namespace deruvive::plot

/*
 * Lays out sample figures and checks the geometry that comes back, without drawing anything. Each
 * test builds a figure, possibly changes its page or legend, passes it to LayOutFigure with a
 * TextMeter, and compares boxes, ticks and labels in page coordinates. Data values reach those
 * coordinates through the panel's own scale. Overlaps of curves and leaders are found by sampling
 * points along them. The last tests call PlaceLabels directly with hand-made markers, to reach
 * crowded and impossible cases.
 */
#include "output/plot/figure_layout.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "example_figures.h"
#include "output/plot/label_placement.h"
#include "output/plot/palette.h"
#include "output/plot/text_meter.h"

namespace deruvive::plot {
namespace {

// Holds a function and not a figure, so that each test gets a fresh copy it may change.
struct Example {
  const char* name;
  Figure (*make)();
};

const std::array<Example, 4> kExamples{{
    {"three_panels", testing::ThreePanelFigure},
    {"eight_panels", testing::EightPanelFigure},
    {"simulation", testing::SimulationFigure},
    {"single_panel", testing::SinglePanelFigure},
}};

double DistanceToBox(const Rect& box, Point point) {
  const Point nearest = NearestPoint(box, point);
  return std::hypot(nearest.x - point.x, nearest.y - point.y);
}

// Does segment p-q pass through the box? Sampled finely: a test oracle
// independent of the clipping the placement uses.
bool SegmentThroughBox(Point p, Point q, const Rect& box) {
  // Samples 1 to 399 leave out both ends, and the comparisons below are strict, so a segment that
  // only touches an edge of the box does not count as crossing it. On a leader 200 points long the
  // samples are half a point apart.
  constexpr int kSamples = 400;
  for (int i = 1; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const Point s{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
    if (s.x > box.left && s.x < box.right() && s.y > box.top && s.y < box.bottom()) return true;
  }
  return false;
}

// Takes the leader to run from its marker to the nearest point of its label's box.
Point LeaderEnd(const PlacedLabel& label, Point anchor) {
  return NearestPoint(label.box, anchor);
}

// Every label inside its plot, clear of the other labels, of every marker and
// of the other labels' leaders.
void ExpectLabelsClear(const Panel& panel, const PanelLayout& layout) {
  // Label i belongs to marker i, and the loops index both by the same number. A failure here
  // leaves this helper only, not the test that called it.
  ASSERT_EQ(layout.markerLabels.size(), panel.markers.size());
  const PanelScale& s = layout.scale;
  for (std::size_t i = 0; i < panel.markers.size(); ++i) {
    SCOPED_TRACE(panel.markers[i].label);
    const PlacedLabel& label = layout.markerLabels[i];
    EXPECT_TRUE(s.plot.Contains(label.box));
    for (std::size_t j = 0; j < panel.markers.size(); ++j) {
      const Point other{s.X(panel.markers[j].x), s.Y(panel.markers[j].y)};
      // Comes before the check for j == i on purpose: a label must not cover its own marker
      // either. The checks after it compare two labels, and a box would always meet itself.
      EXPECT_GE(DistanceToBox(label.box, other), kSizeMarkerRadius)
          << "covers " << panel.markers[j].label;
      if (j == i) continue;
      const PlacedLabel& otherLabel = layout.markerLabels[j];
      EXPECT_FALSE(label.box.Intersects(otherLabel.box)) << "overlaps " << panel.markers[j].label;
      if (otherLabel.leader) {
        EXPECT_FALSE(SegmentThroughBox(other, LeaderEnd(otherLabel, other), label.box))
            << "crossed by the leader of " << panel.markers[j].label;
      }
    }
  }
}

TEST(LayOutFigure, MarkerLabelsOfTheExamplesKeepClear) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const Figure figure = example.make();
    const FigureLayout layout = LayOutFigure(figure, meter);
    // Stops the test before panels are paired by index with those of the figure.
    ASSERT_EQ(layout.panels.size(), figure.panels.size());
    for (std::size_t p = 0; p < figure.panels.size(); ++p) {
      SCOPED_TRACE(figure.panels[p].title);
      ExpectLabelsClear(figure.panels[p], layout.panels[p]);
    }
  }
}

TEST(LayOutFigure, SizeTickLabelsKeepApart) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const FigureLayout layout = LayOutFigure(example.make(), meter);
    for (const PanelLayout& panel : layout.panels) {
      const AxisTicks& ticks = panel.xTicks;
      EXPECT_GE(ticks.values.size(), 3u);
      for (std::size_t i = 1; i < ticks.values.size(); ++i) {
        // With labels centred on their ticks, two neighbours need half of each width between them,
        // and 4 more as a gap. Labels 12 and 18 wide must stand more than 15 + 4 = 19 apart.
        const double halfWidths =
            0.5 * (meter.Width(kTickFont, TickLabel(ticks.values[i - 1], ticks.step)) +
                   meter.Width(kTickFont, TickLabel(ticks.values[i], ticks.step)));
        const double apart = panel.scale.X(ticks.values[i]) - panel.scale.X(ticks.values[i - 1]);
        EXPECT_GT(apart, halfWidths + 4.0);
      }
      // The power axis: 0 to 1 in steps of 0.2.
      ASSERT_EQ(panel.yTicks.values.size(), 6u);
      EXPECT_DOUBLE_EQ(panel.yTicks.values.front(), 0.0);
      EXPECT_DOUBLE_EQ(panel.yTicks.values.back(), 1.0);
    }
  }
}

TEST(LayOutFigure, PanelsTitleAndLegendShareThePageWithoutOverlap) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const Figure figure = example.make();
    const FigureLayout layout = LayOutFigure(figure, meter);
    const Rect page{0.0, 0.0, layout.width, layout.height};
    for (const std::string& line : layout.titleLines) {
      // The title lines must leave 16 points of the page width free in all.
      EXPECT_LE(meter.Width(kTitleFont, line), layout.width - 16.0) << line;
    }
    const LegendLayout& legend = layout.legend;
    // Without a row there might be no column either, and front below needs one.
    ASSERT_GT(legend.rows, 0);
    EXPECT_GE(legend.columnLeft.front(), 0.0);
    const double legendBottom = legend.top + legend.rows * legend.rowHeight;
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
      const PanelLayout& panel = layout.panels[i];
      EXPECT_TRUE(page.Contains(panel.cell));
      EXPECT_GE(panel.cell.top, legendBottom);
      EXPECT_TRUE(panel.cell.Contains(panel.scale.plot));
      for (std::size_t j = i + 1; j < layout.panels.size(); ++j) {
        // Neighbouring cells may share an edge. Shrinking one of them by a hundredth keeps that
        // edge, or a rounding error in it, from counting as an overlap.
        EXPECT_FALSE(panel.cell.Inflated(-0.01).Intersects(layout.panels[j].cell));
      }
    }
  }
}

TEST(LayOutFigure, AxisLabelsGoUnderTheLastPanelOfEachColumnAndBesideTheFirstColumn) {
  const TextMeter meter;
  // The panels fill the page row by row: 0 and 1 on top, 2 under 0. Panel 0 is therefore the only
  // one with a panel below it, and panels 0 and 2 form the first column.
  const FigureLayout layout = LayOutFigure(testing::ThreePanelFigure(), meter);
  ASSERT_EQ(layout.panels.size(), 3u);
  // Two columns: panel 2 (the second column) has no panel below it.
  EXPECT_FALSE(layout.panels[0].showXLabel);
  EXPECT_TRUE(layout.panels[1].showXLabel);
  EXPECT_TRUE(layout.panels[2].showXLabel);
  EXPECT_TRUE(layout.panels[0].showYLabel);
  EXPECT_FALSE(layout.panels[1].showYLabel);
  EXPECT_TRUE(layout.panels[2].showYLabel);
}

TEST(LayOutFigure, LegendHasOneEntryPerDistinctSeriesAndOneForTheTargets) {
  const TextMeter meter;
  const FigureLayout layout = LayOutFigure(testing::ThreePanelFigure(), meter);
  // 3 alphas x 2 methods repeat in all three panels: six entries, then the targets.
  ASSERT_EQ(layout.legend.entries.size(), 7u);
  EXPECT_EQ(layout.legend.entries[0].label, "\u03b1 = 0.01 (approx)");
  EXPECT_EQ(layout.legend.entries[1].label, "\u03b1 = 0.01 (exact)");
  EXPECT_TRUE(layout.legend.entries[6].target);
  // Seven entries in two rows make four columns, the last of them holding only the targets.
  EXPECT_EQ(layout.legend.rows, 2);  // column by column: one alpha a column

  // An empty legend text for the targets takes their entry out and leaves the six series.
  Figure noTargetEntry = testing::ThreePanelFigure();
  noTargetEntry.targetLegend.clear();
  EXPECT_EQ(LayOutFigure(noTargetEntry, meter).legend.entries.size(), 6u);
}

// The pages the figures are drawn on: their own, a narrow one that stacks
// the panels in one column, a wide one, and ones of a given height.
struct Page {
  const char* name;
  PageRequest request;
};

// The first number is the width and the second the height. Zero leaves that side to the layout, so
// the narrow and wide pages fix only their width.
const std::array<Page, 5> kPages{{
    {"own", {}},
    {"narrow", {200.0, 0.0, 144.0}},
    {"wide", {900.0, 0.0, 300.0}},
    {"low", {504.0, 520.0, 144.0}},
    {"high", {400.0, 1200.0, 72.0}},
}};

// Every drawn stretch of the panel's curves and error bars, clipped to the
// plot area as the painter clips it, sampled finely; and every marker and
// its label. None may lie in `box`.
void ExpectNothingDrawnIn(const Rect& box, const Panel& panel, const PanelLayout& layout) {
  const PanelScale& s = layout.scale;
  // The rectangle of no size tests a single point against the plot area, since what falls outside
  // it is not drawn. The box comparisons are strict, so a curve may run along the edge of a legend
  // entry.
  const auto inside = [&](Point p) {
    return s.plot.Contains({p.x, p.y, 0.0, 0.0}) && p.x > box.left && p.x < box.right() &&
           p.y > box.top && p.y < box.bottom();
  };
  const auto expectClear = [&](Point p, Point q, const std::string& what) {
    // Both ends are sampled, so passing the same point twice tests that one point. The first hit
    // returns, which keeps a stretch that runs through the box to a single failure.
    constexpr int kSamples = 50;
    for (int i = 0; i <= kSamples; ++i) {
      const double t = static_cast<double>(i) / kSamples;
      const Point sample{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
      if (inside(sample)) {
        ADD_FAILURE() << what << " drawn under the legend at " << sample.x << ", " << sample.y;
        return;
      }
    }
  };
  for (const Series& series : panel.series) {
    for (std::size_t i = 0; i < series.x.size(); ++i) {
      const Point here{s.X(series.x[i]), s.Y(series.y[i])};
      // A series without a line has nothing drawn between its points, so only the points and their
      // error bars are tested. The first point has no predecessor to connect to.
      if (series.style != LineStyle::kNone && i > 0) {
        expectClear({s.X(series.x[i - 1]), s.Y(series.y[i - 1])}, here, series.label);
      }
      expectClear(here, here, series.label);
      if (!series.errorLow.empty()) {
        expectClear({here.x, s.Y(series.errorLow[i])}, {here.x, s.Y(series.errorHigh[i])},
                    series.label + " error bar");
      }
    }
  }
  for (std::size_t i = 0; i < panel.markers.size(); ++i) {
    const Point anchor{s.X(panel.markers[i].x), s.Y(panel.markers[i].y)};
    expectClear(anchor, anchor, panel.markers[i].label);
    EXPECT_FALSE(layout.markerLabels[i].box.Intersects(box)) << panel.markers[i].label;
  }
}

TEST(LayOutFigure, LegendCoversNoCurveOnAnyPage) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(std::string(example.name) + " on the " + page.name + " page");
      Figure figure = example.make();
      // Set before the layout, which chooses the legend's place and the panel cells for this page.
      figure.page = page.request;
      const FigureLayout layout = LayOutFigure(figure, meter);
      const LegendLayout& legend = layout.legend;
      // The boxes are matched with the entries by index below.
      ASSERT_EQ(legend.boxes.size(), legend.entries.size());
      for (std::size_t e = 0; e < legend.boxes.size(); ++e) {
        SCOPED_TRACE(legend.entries[e].label);
        const Rect& box = legend.boxes[e];
        EXPECT_GE(box.left, 0.0);
        EXPECT_LE(box.right(), layout.width);
        // Starting after e compares each pair once and never a box with itself.
        for (std::size_t f = e + 1; f < legend.boxes.size(); ++f) {
          EXPECT_FALSE(box.Intersects(legend.boxes[f])) << legend.entries[f].label;
        }
        for (std::size_t p = 0; p < figure.panels.size(); ++p) {
          ExpectNothingDrawnIn(box, figure.panels[p], layout.panels[p]);
        }
      }
    }
  }
}

TEST(LayOutFigure, PageOfAGivenSizeIsThatSizeAndHoldsItsPanels) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    for (const Page& page : kPages) {
      SCOPED_TRACE(std::string(example.name) + " on the " + page.name + " page");
      Figure figure = example.make();
      figure.page = page.request;
      const FigureLayout layout = LayOutFigure(figure, meter);
      // A side requested as zero was left to the layout, so there is no given size to compare it
      // with.
      if (page.request.width > 0.0) {
        EXPECT_DOUBLE_EQ(layout.width, page.request.width);
      }
      if (page.request.height > 0.0) {
        EXPECT_DOUBLE_EQ(layout.height, page.request.height);
      }
      const Rect sheet{0.0, 0.0, layout.width, layout.height};
      for (const PanelLayout& panel : layout.panels) {
        EXPECT_TRUE(sheet.Contains(panel.cell));
        EXPECT_GE(panel.scale.plot.width, kMinPlotWidth);
        EXPECT_GE(panel.scale.plot.height, kMinPlotHeight);
        // The panels begin below the last legend row even on the low page, where height is short.
        EXPECT_GE(panel.cell.top, layout.legend.top + layout.legend.rows * layout.legend.rowHeight);
      }
      for (const std::string& line : layout.subtitleLines) {
        EXPECT_LE(meter.Width(kSubtitleFont, line), layout.width - 16.0) << line;
      }
    }
  }
  // Too narrow for two columns of plots: the panels stack in one.
  Figure narrow = testing::ThreePanelFigure();
  narrow.page.width = 252.0;
  const FigureLayout stacked = LayOutFigure(narrow, meter);
  ASSERT_EQ(stacked.panels.size(), 3u);
  // With one column every cell starts at the left edge of the page, and only the last panel has
  // nothing below it to carry the size axis label.
  for (const PanelLayout& panel : stacked.panels) EXPECT_EQ(panel.cell.left, 0.0);
  EXPECT_TRUE(stacked.panels[2].showXLabel);
  EXPECT_FALSE(stacked.panels[1].showXLabel);
}

TEST(MinimumPageOf, IsTheSmallestPageWhosePlotsKeepTheirLeastSize) {
  const TextMeter meter;
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    Figure figure = example.make();
    // The width is fixed before the least height is asked for, because the number of columns, and
    // with it the number of rows to fit, depends on the width.
    figure.page.width = 420.0;
    const MinimumPage least = MinimumPageOf(figure, meter);
    figure.page.height = least.height;
    const FigureLayout fits = LayOutFigure(figure, meter);
    EXPECT_DOUBLE_EQ(fits.height, least.height);
    for (const PanelLayout& panel : fits.panels) {
      EXPECT_GE(panel.scale.plot.height, kMinPlotHeight);
      // The lower bound alone would hold on any tall page. This one shows that the reported height
      // is also no more than needed.
      EXPECT_LT(panel.scale.plot.height, kMinPlotHeight + 1.0);  // rounded up to a whole point
    }
    figure.page.width = std::ceil(least.width);
    // Zero gives the height back to the layout, so this second part tests the least width by
    // itself.
    figure.page.height = 0.0;
    for (const PanelLayout& panel : LayOutFigure(figure, meter).panels) {
      EXPECT_GE(panel.scale.plot.width, kMinPlotWidth);
    }
  }
}

// Keys in ink (a method's line style, the target lines) keep to columns of
// their own, after the series' entries, while that takes no extra row.
TEST(LayOutFigure, LegendKeysTakeColumnsOfTheirOwn) {
  const TextMeter meter;
  Figure figure = testing::SimulationFigure();
  figure.legendKeys = {{"approx", LineStyle::kSolid, false, false},
                       {"exact", LineStyle::kDashed, false, false}};
  const LegendLayout legend = LayOutFigure(figure, meter).legend;
  std::size_t firstKey = 0;
  while (firstKey < legend.entries.size() && !legend.entries[firstKey].ink) ++firstKey;
  // The search may run off the end when no entry is in ink, so this must hold before firstKey is
  // used as an index. The next check makes sure that series entries come before the keys.
  ASSERT_LT(firstKey, legend.entries.size());
  ASSERT_GT(firstKey, 0u);
  EXPECT_EQ(legend.entries[firstKey].label, "approx");
  EXPECT_EQ(legend.entries[firstKey + 1].label, "exact");
  for (std::size_t i = 0; i < firstKey; ++i) {
    EXPECT_FALSE(legend.entries[i].ink);
    // Strictly further left means that no series entry shares a column with the first key.
    EXPECT_LT(legend.boxes[i].left, legend.boxes[firstKey].left) << legend.entries[i].label;
  }
  EXPECT_EQ(legend.boxes[firstKey].top, legend.top);  // a key column starts at the top
}

TEST(PlaceLabels, LoneMarkerGetsAnAdjacentLabelInsideTheBounds) {
  const Rect bounds{0.0, 0.0, 200.0, 120.0};
  // With both lists empty, only the bounds and the marker itself limit where a label can go.
  const LabelObstacles none{{}, {}, kSizeMarkerRadius};
  struct Row {
    const char* name;
    Point anchor;
  };
  // Each edge rules out some sides. At x = 198 only 2 points remain to the right within the
  // bounds, so a label 30 wide has to go elsewhere.
  const std::array<Row, 4> rows{{
      {"middle", {100.0, 60.0}},
      {"right edge", {198.0, 60.0}},
      {"top left corner", {2.0, 2.0}},
      {"bottom edge", {100.0, 118.0}},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::vector<PlacedLabel> placed = PlaceLabels({{row.anchor, 30.0, 8.0, 0}}, bounds, none);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_FALSE(placed[0].leader);
    EXPECT_TRUE(bounds.Contains(placed[0].box));
    // Together with the next line this puts the label next to its marker: clear of the marker's
    // radius, but less than 4 points beyond it, so that no leader is needed.
    EXPECT_LT(DistanceToBox(placed[0].box, row.anchor), kSizeMarkerRadius + 4.0);
    EXPECT_GE(DistanceToBox(placed[0].box, row.anchor), kSizeMarkerRadius);
  }
}

// Twelve markers of one colour 4 points apart on one line, as the sizes of
// near-equal powers fall: no label may overlap another.
TEST(PlaceLabels, CrowdedRowOfMarkersGetsLabelsThatDoNotOverlap) {
  const Rect bounds{0.0, 0.0, 200.0, 120.0};
  const LabelObstacles obstacles{{}, {60.0}, kSizeMarkerRadius};
  std::vector<LabelRequest> requests;
  requests.reserve(12);
  // The anchors run from x = 70 to 114. Twelve labels 28 wide need 336 points side by side and the
  // bounds offer 200, so they cannot all stand in one row.
  for (int i = 0; i < 12; ++i) requests.push_back({{70.0 + 4.0 * i, 60.0}, 28.0, 7.5, 0});
  const std::vector<PlacedLabel> placed = PlaceLabels(requests, bounds, obstacles);
  ASSERT_EQ(placed.size(), requests.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_TRUE(bounds.Contains(placed[i].box));
    // A box may touch the target line at y = 60 from above or below, but may not lie across it.
    EXPECT_FALSE(placed[i].box.top < 60.0 && placed[i].box.bottom() > 60.0) << "on the target line";
    for (std::size_t j = i + 1; j < placed.size(); ++j) {
      EXPECT_FALSE(placed[i].box.Intersects(placed[j].box)) << i << " and " << j;
    }
  }
}

TEST(PlaceLabels, EveryMarkerKeepsItsLabelWhenNothingFits) {
  const Rect bounds{0.0, 0.0, 20.0, 10.0};  // smaller than one label
  const std::vector<PlacedLabel> placed =
      PlaceLabels({{{5.0, 5.0}, 30.0, 8.0, 0}, {{15.0, 5.0}, 30.0, 8.0, 1}}, bounds, {{}, {}, 2.6});
  // Labels are matched with markers by index, so one that fits nowhere must still be returned;
  // leaving it out would shift those after it.
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_GT(placed[0].box.width, 0.0);
  EXPECT_GT(placed[1].box.width, 0.0);
  EXPECT_TRUE(PlaceLabels({}, bounds, {}).empty());
}

}  // namespace
}  // namespace deruvive::plot

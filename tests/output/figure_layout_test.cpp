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
  constexpr int kSamples = 400;
  for (int i = 1; i < kSamples; ++i) {
    const double t = static_cast<double>(i) / kSamples;
    const Point s{p.x + t * (q.x - p.x), p.y + t * (q.y - p.y)};
    if (s.x > box.left && s.x < box.right() && s.y > box.top && s.y < box.bottom()) return true;
  }
  return false;
}

Point LeaderEnd(const PlacedLabel& label, Point anchor) {
  return NearestPoint(label.box, anchor);
}

// Every label inside its plot, clear of the other labels, of every marker and
// of the other labels' leaders.
void ExpectLabelsClear(const Panel& panel, const PanelLayout& layout) {
  ASSERT_EQ(layout.markerLabels.size(), panel.markers.size());
  const PanelScale& s = layout.scale;
  for (std::size_t i = 0; i < panel.markers.size(); ++i) {
    SCOPED_TRACE(panel.markers[i].label);
    const PlacedLabel& label = layout.markerLabels[i];
    EXPECT_TRUE(s.plot.Contains(label.box));
    for (std::size_t j = 0; j < panel.markers.size(); ++j) {
      const Point other{s.X(panel.markers[j].x), s.Y(panel.markers[j].y)};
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
      EXPECT_LE(meter.Width(kTitleFont, line), layout.width - 16.0) << line;
    }
    const LegendLayout& legend = layout.legend;
    ASSERT_GT(legend.rows, 0);
    EXPECT_GE(legend.columnLeft.front(), 0.0);
    const double legendBottom = legend.top + legend.rows * legend.rowHeight;
    for (std::size_t i = 0; i < layout.panels.size(); ++i) {
      const PanelLayout& panel = layout.panels[i];
      EXPECT_TRUE(page.Contains(panel.cell));
      EXPECT_GE(panel.cell.top, legendBottom);
      EXPECT_TRUE(panel.cell.Contains(panel.scale.plot));
      for (std::size_t j = i + 1; j < layout.panels.size(); ++j) {
        EXPECT_FALSE(panel.cell.Inflated(-0.01).Intersects(layout.panels[j].cell));
      }
    }
  }
}

TEST(LayOutFigure, AxisLabelsGoUnderTheLastPanelOfEachColumnAndBesideTheFirstColumn) {
  const TextMeter meter;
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
  EXPECT_EQ(layout.legend.rows, 2);  // column by column: one alpha a column

  Figure noTargetEntry = testing::ThreePanelFigure();
  noTargetEntry.targetLegend.clear();
  EXPECT_EQ(LayOutFigure(noTargetEntry, meter).legend.entries.size(), 6u);
}

TEST(PlaceLabels, LoneMarkerGetsAnAdjacentLabelInsideTheBounds) {
  const Rect bounds{0.0, 0.0, 200.0, 120.0};
  const LabelObstacles none{{}, {}, kSizeMarkerRadius};
  struct Row {
    const char* name;
    Point anchor;
  };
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
  for (int i = 0; i < 12; ++i) requests.push_back({{70.0 + 4.0 * i, 60.0}, 28.0, 7.5, 0});
  const std::vector<PlacedLabel> placed = PlaceLabels(requests, bounds, obstacles);
  ASSERT_EQ(placed.size(), requests.size());
  for (std::size_t i = 0; i < placed.size(); ++i) {
    EXPECT_TRUE(bounds.Contains(placed[i].box));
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
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_GT(placed[0].box.width, 0.0);
  EXPECT_GT(placed[1].box.width, 0.0);
  EXPECT_TRUE(PlaceLabels({}, bounds, {}).empty());
}

}  // namespace
}  // namespace deruvive::plot

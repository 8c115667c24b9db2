// The planning command's figures built from its rows: the request the plot's
// flags make, the titles, what the size axis counts and where the sizes
// reaching a target are marked.
#include "plan/plot_figure.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "plan/command_options.h"

namespace deruvive::plan {
namespace {

// The example study: X 1.5, 0.8; Y 1.2, 1.1; ratio 1, so that a study of n
// actually negative cases has n actually positive ones by either method.
Options StudyOptions(const std::string& sizes) {
  Options o;
  o.study.curveX = "1.5,0.8";
  o.study.curveY = "1.2,1.1";
  o.study.correlations = "0.3,0.5";
  o.study.ratio = "1";
  o.study.fpfX = "0.1,0.3,0.6";
  o.study.fpfY = "0.2,0.5";
  // Two tests, two alphas and both methods. The figures have a panel for each test, and the size
  // figure four curves in each panel, so a change to these lists changes the counts asserted
  // below.
  o.tests = "bivariate,area";
  o.alphas = "0.01,0.05";
  o.method = "both";
  o.sizes = sizes;
  return o;
}

// The model and the context a figure is built from, kept together because both must come from the
// same study.
struct Planned {
  planning::PowerModel model;
  output::PlanContext context;
};

// Takes options through the steps of the command: the request, the study, then the power model
// made from that study. The options must be ones that every step accepts, as each result's value
// is taken whether or not its EXPECT passed.
Planned Plan(const Options& o, const std::string& source) {
  const model::Result<Prepared> prepared = PrepareRequest(o, true);
  EXPECT_TRUE(prepared.ok());
  const model::Result<model::Model> study = ReadStudy(o.study);
  EXPECT_TRUE(study.ok());
  model::Result<planning::PowerModel> made = planning::PowerModel::Make(study.value(), true);
  EXPECT_TRUE(made.ok());
  // The context is filled by position, so a change in the order of its members has to be followed
  // here.
  return {made.value(), {"power", "test", source, study.value(), prepared.value().design, {}, {}}};
}

// For flags that are expected to be accepted. A refusal fails the test with its message and gives
// a default request, so that value() is not called on a failed result.
PlotRequest Request(const std::string& path, const PlotFlags& flags) {
  const model::Result<PlotRequest> request = MakePlotRequest(path, flags);
  EXPECT_TRUE(request.ok()) << model::Describe(request.error());
  return request.ok() ? request.value() : PlotRequest{};
}

// Each row sets a single flag beside a path that rules it out, so the field of the error can only
// come from that flag.
TEST(MakePlotRequest, RefusesEachFlagThatCannotApplyByName) {
  struct Row {
    const char* path;
    PlotFlags flags;
    const char* field;
  };
  PlotFlags titled;
  titled.title.emplace("Figure 1");
  PlotFlags otherAxis;
  otherAxis.xAxis = "positive";
  PlotFlags dpi;
  dpi.dpi = 300;
  PlotFlags wide;
  // One more than a page may have in points. The SVG row refuses it, and the check after the loop
  // gives the same number to a PNG, where it counts pixels.
  wide.width = kMostPlotPoints + 1;
  PlotFlags high;
  high.height = 500;
  const std::array<Row, 6> rows{{
      {"", titled, "--title"},
      {"", high, "--height"},
      {"p.png", otherAxis, "--x-axis"},
      {"p.svg", dpi, "--dpi"},
      {"p.pdf", dpi, "--dpi"},
      {"p.svg", wide, "--width"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.path) + " " + row.field);
    const model::Result<PlotRequest> request = MakePlotRequest(row.path, row.flags);
    ASSERT_FALSE(request.ok());
    EXPECT_EQ(request.error().kind, model::PlanError::Kind::kBadInput);
    EXPECT_EQ(request.error().field, row.field);
  }
  // A PNG takes more pixels than a page takes points.
  EXPECT_TRUE(MakePlotRequest("p.png", wide).ok());
}

TEST(MakePlotRequest, PngPixelsArePointsAtTheDpiAndVectorPagesArePoints) {
  PlotFlags flags;
  flags.width = 1050;  // 3.5 inches at 300 dpi: 252 points
  // 600 pixels at 300 dpi are 2 inches, which at 72 points an inch make 144 points.
  flags.height = 600;
  flags.dpi = 300;
  const PlotRequest png = Request("p.png", flags);
  EXPECT_DOUBLE_EQ(png.page.width, 252.0);
  EXPECT_DOUBLE_EQ(png.page.height, 144.0);
  EXPECT_DOUBLE_EQ(png.page.dpi, 300.0);
  // 0 stands for no --dpi. It has to be cleared before the PDF request, since a vector page
  // refuses the flag.
  flags.dpi = 0;
  const PlotRequest pdf = Request("p.pdf", flags);
  EXPECT_DOUBLE_EQ(pdf.page.width, 1050.0);
  EXPECT_DOUBLE_EQ(pdf.page.height, 600.0);
  EXPECT_EQ(Request("p.png", {}).page.dpi, kDefaultDpi);
}

TEST(PlotTitles, NameTheStudyByItsBaseNameAndShowEachArea) {
  const Planned planned = Plan(StudyOptions("25,50"), "studies/2026/STUDY1.DAT");
  const std::string title = DefaultPlotTitle(planned.context, PlotKind::kPower);
  EXPECT_NE(title.find("STUDY1.DAT"), std::string::npos) << title;
  EXPECT_EQ(title.find("studies"), std::string::npos) << title;
  // With no source there is no study to name, and the title is the words for the kind of plot
  // alone.
  EXPECT_EQ(DefaultPlotTitle(Plan(StudyOptions("25"), "").context, PlotKind::kSimulation),
            "Predicted and simulated power");
  // The areas Phi(A / sqrt(1 + B^2)), from erfc: .879 and .790.
  const auto area = [](double a, double b) {
    // Worked out here without the library: 1.5 / sqrt(1.64) = 1.171 and Phi(1.171) = .879; 1.2 /
    // sqrt(2.21) = 0.807 and Phi(0.807) = .790.
    return 0.5 * std::erfc(-a / std::sqrt(1.0 + b * b) / std::sqrt(2.0));
  };
  const std::string subtitle = PlotSubtitle(planned.context);
  // Half a unit of the third decimal: these two checks tie the digits looked for in the subtitle
  // to the computed areas.
  EXPECT_NEAR(area(1.5, 0.8), 0.879, 0.0005);
  EXPECT_NEAR(area(1.2, 1.1), 0.790, 0.0005);
  // The subtitle writes an area without its leading zero and joins it to its word by a no-break
  // space, so a search with a plain space would not find it.
  EXPECT_NE(subtitle.find("area\u00a0.879"), std::string::npos) << subtitle;
  EXPECT_NE(subtitle.find("area\u00a0.790"), std::string::npos) << subtitle;
  EXPECT_EQ(subtitle.find("X:"), 0U) << subtitle;
  // Conditions named by --names (or a pilot's header) are named so.
  Planned named = planned;
  named.context.names = {"CT", "MRI"};
  const std::string namedSubtitle = PlotSubtitle(named.context);
  EXPECT_EQ(namedSubtitle.find("CT:"), 0U) << namedSubtitle;
  EXPECT_NE(namedSubtitle.find("MRI:"), std::string::npos) << namedSubtitle;
  EXPECT_NE(namedSubtitle.find("(CT)"), std::string::npos) << namedSubtitle;
}

TEST(PowerPlotFigure, TotalAxisCountsBothKindsOfCaseAndMarksOnlyWithinTheSizes) {
  // Sizes 10 to 200: the bivariate test reaches 0.8 at alpha 0.01 only at
  // 227 actually negative cases, past the last size; the others within.
  const Planned planned = Plan(StudyOptions("10:200:10"), "STUDY1.DAT");
  const std::vector<planning::PowerRow> rows =
      planning::PowerGrid(planned.model, planned.context.design);
  // The figure is not handed these rows. They serve to count, apart from it, the markers it should
  // have.
  const std::vector<planning::SizeRow> sizes =
      planning::SizeGrid(planned.model, planned.context.design);
  PlotFlags total;
  total.xAxis = "total";
  for (const char* axis : {"negative", "total"}) {
    SCOPED_TRACE(axis);
    PlotFlags flags;
    flags.xAxis = axis;
    // With n positive cases for n negative ones the total is 2n, so the sizes 10 to 200 run from
    // 20 to 400 on the total axis.
    const double perNegative = flags.xAxis == "total" ? 2.0 : 1.0;  // ratio 1
    const plot::Figure figure =
        PowerPlotFigure(Request("p.svg", flags), planned.model, planned.context, rows);
    ASSERT_EQ(figure.panels.size(), 2u);
    for (const plot::Panel& panel : figure.panels) {
      for (const plot::Series& series : panel.series) {
        // 10:200:10 holds 20 sizes. The ASSERT also keeps front() and back() from being called on
        // an empty series.
        ASSERT_EQ(series.x.size(), 20u);
        EXPECT_EQ(series.x.front(), 10.0 * perNegative);
        EXPECT_EQ(series.x.back(), 200.0 * perNegative);
      }
      for (const plot::Marker& marker : panel.markers) {
        EXPECT_GE(marker.x, 10.0 * perNegative) << marker.label;
        EXPECT_LE(marker.x, 200.0 * perNegative) << marker.label;
      }
    }
    // Every found size within 10 to 200 is marked, at its count on the axis.
    std::size_t inRange = 0;
    // The limits are in negative cases on both axes, as n is, so the same count is expected
    // whichever axis is drawn. A search that found no size adds nothing.
    for (const planning::SizeRow& row : sizes) {
      const int n = row.result.negativeCases;
      inRange += row.result.outcome == planning::SizeResult::Outcome::kFound && n >= 10 && n <= 200;
    }
    const std::size_t marked = figure.panels[0].markers.size() + figure.panels[1].markers.size();
    EXPECT_EQ(marked, inRange);
    // These two keep the equality above from holding trivially: at least one size must be marked,
    // and at least one left out.
    EXPECT_GT(inRange, 0u);
    EXPECT_LT(inRange, sizes.size());
  }
  const plot::Figure figure =
      PowerPlotFigure(Request("p.svg", total), planned.model, planned.context, rows);
  // A label gives the total and not the negative cases: a size of 50 negative cases would stand at
  // x = 100 as "N = 100". Markers without a label are passed over.
  for (const plot::Marker& marker : figure.panels[0].markers) {
    if (!marker.label.empty()) {
      EXPECT_EQ(marker.label, "N = " + std::to_string(static_cast<int>(marker.x)));
    }
  }
}

TEST(PlotFigures, EachMethodIsOneLegendKeyAndEachAlphaOneColour) {
  const Planned planned = Plan(StudyOptions("25,50,100"), "STUDY1.DAT");
  const std::vector<planning::SizeRow> rows =
      planning::SizeGrid(planned.model, planned.context.design);
  const plot::Figure figure =
      SizePlotFigure(Request("p.png", {}), planned.model, planned.context, rows);
  ASSERT_EQ(figure.legendKeys.size(), 2u);
  EXPECT_EQ(figure.legendKeys[0].label, "approx");
  EXPECT_EQ(figure.legendKeys[0].style, plot::LineStyle::kSolid);
  EXPECT_EQ(figure.legendKeys[1].label, "exact");
  EXPECT_EQ(figure.legendKeys[1].style, plot::LineStyle::kDashed);
  // The series come method by method and, within a method, alpha by alpha, so series i and i + 2
  // share an alpha and hence a colour.
  for (const plot::Panel& panel : figure.panels) {
    ASSERT_EQ(panel.series.size(), 4u);  // approx 0.01, 0.05; exact 0.01, 0.05
    EXPECT_EQ(panel.series[0].label, "alpha 0.01");
    EXPECT_EQ(panel.series[1].label, "alpha 0.05");
    EXPECT_EQ(panel.series[2].label, "");  // the exact curves: their colour and style say it
    EXPECT_EQ(panel.series[2].colour, panel.series[0].colour);
    EXPECT_EQ(panel.series[2].style, plot::LineStyle::kDashed);
    // A size search marks every size found: two alphas by two methods.
    EXPECT_EQ(panel.markers.size(), 4u);
  }
}

TEST(PlotPageError, NamesTheFlagOfAPageTooSmallForTheFigure) {
  const Planned planned = Plan(StudyOptions("25,50"), "STUDY1.DAT");
  PlotFlags narrow;
  // Only one dimension is set in each of the first two cases; the other keeps its default, so the
  // error must name the one that was set.
  narrow.width = 100;
  PlotFlags low;
  low.height = 100;
  PlotFlags fine;
  fine.width = 600;
  fine.height = 400;
  // The request itself must be accepted first, since Request() expects that. The refusal tested
  // here comes afterwards, from the room the figure needs.
  const auto error = [&](const PlotFlags& flags) {
    return PlotPageError(Request("p.pdf", flags), planned.context, PlotKind::kPower);
  };
  ASSERT_TRUE(error(narrow).has_value());
  EXPECT_EQ(error(narrow)->field, "--width");
  ASSERT_TRUE(error(low).has_value());
  EXPECT_EQ(error(low)->field, "--height");
  EXPECT_FALSE(error(fine).has_value());
  PlotFlags dense;
  dense.dpi = kMostDpi;
  dense.height = 2000;  // pixels: 120 points at 1200 dpi, too low for its panels
  // The height is judged in points, not pixels: 2000 pixels are refused here, though 400 points
  // were enough for the PDF.
  const auto png = PlotPageError(Request("p.png", dense), planned.context, PlotKind::kPower);
  ASSERT_TRUE(png.has_value());
  EXPECT_EQ(png->field, "--height");
}

}  // namespace
}  // namespace deruvive::plan

/*
 * Writes figures to PNG, PDF and SVG files and checks what comes out by reading it back: PNG
 * through raw header bytes and cairo, PDF as plain bytes, SVG through libxml2. The expected values
 * come from the same figures, by way of FigurePageSize, the series colours and the line styles, or
 * are written out as numbers. Tests over the shared example table write their files through
 * WriteExample into the build tree. The failure tests work instead in a temporary directory made
 * afresh for each test, so that they can also check that nothing was left behind.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "example_figures.h"
#include "output/plot/palette.h"
#include "output/plot/plot.h"

namespace deruvive::plot {
namespace {

namespace fs = std::filesystem;
using testing::EightPanelFigure;
using testing::SimulationFigure;
using testing::SinglePanelFigure;
using testing::ThreePanelFigure;

// The name becomes the file stem and the trace text. The figure is held as a function, not a
// value, and is built anew at each use, so the tests rely on two calls giving the same figure: one
// is written, another supplies the expected values.
struct Example {
  const char* name;
  Figure (*make)();
};

const std::array<Example, 4> kExamples{{
    {"three_panels", ThreePanelFigure},
    {"eight_panels", EightPanelFigure},
    {"simulation", SimulationFigure},
    {"single_panel", SinglePanelFigure},
}};

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string rather than an error, which the callers' checks of the size or of the last character then
// catch.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// PNG stores its integers with the most significant byte first, so each step shifts the earlier
// bytes up by eight bits: 00 00 04 1A gives 4 * 256 + 26 = 1050. The caller must make sure that
// four bytes exist from the offset on.
std::uint32_t BigEndian32(const std::string& bytes, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    // Without the cast a byte of 0x80 or more would be sign-extended where char is signed, and
    // would set all the higher bits.
    value = value << 8 | static_cast<unsigned char>(bytes[offset + i]);
  }
  return value;
}

// Writes the example into the build tree, where it stays for a look.
fs::path WriteExample(const Example& example, const char* extension) {
  fs::create_directories(DERUVIVE_PLOT_EXAMPLE_DIR);
  // The extension carries its own dot, and it is what selects the format in WritePlot.
  fs::path path = fs::path(DERUVIVE_PLOT_EXAMPLE_DIR) / (std::string(example.name) + extension);
  const PlotError error = WritePlot(example.make(), path.string());
  // An EXPECT, since gtest's ASSERT macros return without a value and cannot be used in a function
  // that returns one.
  EXPECT_TRUE(error.ok()) << error.message;
  return path;
}

// The colours of the decoded PNG, as cairo's native 0x00RRGGBB words.
std::set<std::uint32_t> DecodedColours(const fs::path& path) {
  std::set<std::uint32_t> colours;
  cairo_surface_t* image = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // On failure cairo hands back a surface in an error state, not a null pointer. Its pixels must
  // not be read, but it may still be destroyed below.
  if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
    const unsigned char* data = cairo_image_surface_get_data(image);
    const int stride = cairo_image_surface_get_stride(image);
    for (int y = 0; y < cairo_image_surface_get_height(image); ++y) {
      // Rows are found by the stride in bytes, which may be larger than four times the width.
      const auto* row = reinterpret_cast<const std::uint32_t*>(data + y * stride);
      // The mask drops the top byte, which is alpha or unused depending on the surface format, so
      // that the words compare equal to those of Packed.
      for (int x = 0; x < cairo_image_surface_get_width(image); ++x)
        colours.insert(row[x] & 0xFFFFFFu);
    }
  }
  cairo_surface_destroy(image);
  return colours;
}

// Turns channels from 0 to 1 into the same word layout as DecodedColours returns. Rounding to
// nearest matters: 0.5 gives 127.5 and so 128, and the colour (1, 0.5, 0) becomes 0xFF8000.
std::uint32_t Packed(Colour colour) {
  const auto byte = [](double c) { return static_cast<std::uint32_t>(std::lround(c * 255.0)); };
  return byte(colour.red) << 16 | byte(colour.green) << 8 | byte(colour.blue);
}

// A default page is whole points.
std::string Whole(double points) {
  // Checked before the cast, which would cut 504.5 to 504 without a word. The integer also prints
  // without decimals, as the page sizes in the files are compared.
  EXPECT_EQ(points, std::floor(points));
  return std::to_string(static_cast<long>(points));
}

TEST(WritePlot, PngHasTheSignatureThePageSizeAndTheSeriesColours) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const fs::path path = WriteExample(example, ".png");
    const std::string bytes = ReadBytes(path);
    // The signature takes bytes 0 to 7, the chunk length 8 to 11, its type 12 to 15, the width 16
    // to 19 and the height 20 to 23. Stopping here on a shorter file keeps the reads below within
    // the string.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");  // always the first chunk
    const PageSize page = FigurePageSize(example.make());
    EXPECT_EQ(BigEndian32(bytes, 16), static_cast<std::uint32_t>(page.width * kPngPixelsPerPoint));
    EXPECT_EQ(BigEndian32(bytes, 20), static_cast<std::uint32_t>(page.height * kPngPixelsPerPoint));
    EXPECT_EQ(BigEndian32(bytes, 16), static_cast<std::uint32_t>(page.pixelWidth));

    const std::set<std::uint32_t> colours = DecodedColours(path);
    for (const Panel& panel : example.make().panels) {
      for (const Series& series : panel.series) {
        // The match is exact, so each series needs at least one pixel of its pure colour; pixels
        // blended at an antialiased edge do not count.
        EXPECT_EQ(colours.count(Packed(SeriesColour(series.colour))), 1u) << series.label;
      }
    }
  }
}

TEST(WritePlot, PdfIsOnePageOfThePageSize) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const std::string bytes = ReadBytes(WriteExample(example, ".pdf"));
    // Searching backwards from position 0 can only match at the start, so this is a test of the
    // prefix.
    EXPECT_EQ(bytes.rfind("%PDF-", 0), 0u);
    // Line ends after the marker are allowed. The index is that of the last other character, so
    // the five characters of the marker begin four before it.
    const std::size_t end = bytes.find_last_not_of("\r\n");
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(bytes.substr(end - 4, 5), "%%EOF");
    const PageSize page = FigurePageSize(example.make());
    const std::string mediaBox =
        "/MediaBox [ 0 0 " + Whole(page.width) + " " + Whole(page.height) + " ]";
    EXPECT_NE(bytes.find(mediaBox), std::string::npos) << mediaBox;
  }
}

// XPath has no default namespace: an unprefixed "path" would match nothing in an SVG document, so
// the prefixes are registered before the expression is evaluated. An expression that cannot be
// evaluated gives -1, which no count can equal.
double XPathNumber(xmlDocPtr document, const char* expression) {
  xmlXPathContextPtr context = xmlXPathNewContext(document);
  xmlXPathRegisterNs(context, BAD_CAST "svg", BAD_CAST "http://www.w3.org/2000/svg");
  xmlXPathRegisterNs(context, BAD_CAST "xlink", BAD_CAST "http://www.w3.org/1999/xlink");
  xmlXPathObjectPtr result = xmlXPathEvalExpression(BAD_CAST expression, context);
  const double value = result != nullptr ? xmlXPathCastToNumber(result) : -1.0;
  xmlXPathFreeObject(result);
  xmlXPathFreeContext(context);
  return value;
}

// The value from xmlGetProp belongs to the caller, so it is copied into the string before being
// freed. A missing attribute reads as empty text.
std::string RootAttribute(xmlDocPtr document, const char* name) {
  xmlChar* value = xmlGetProp(xmlDocGetRootElement(document), BAD_CAST name);
  std::string text = value != nullptr ? reinterpret_cast<const char*>(value) : "";
  xmlFree(value);
  return text;
}

// A series without a line style draws no curve and adds 0; any other adds 1.
int CurveCount(const Figure& figure) {
  int curves = 0;
  for (const Panel& panel : figure.panels) {
    for (const Series& series : panel.series) curves += series.style != LineStyle::kNone;
  }
  return curves;
}

// Each curve is one round-joined stroke, and nothing else is round-joined.
TEST(WritePlot, SvgIsWellFormedWithOnePathPerCurve) {
  for (const Example& example : kExamples) {
    SCOPED_TRACE(example.name);
    const fs::path path = WriteExample(example, ".svg");
    // The parser may not go to the network for anything the document refers to. It returns null
    // when the text is not well-formed.
    xmlDocPtr document = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    ASSERT_NE(document, nullptr) << "not well-formed XML";
    const PageSize page = FigurePageSize(example.make());
    EXPECT_EQ(RootAttribute(document, "width"), Whole(page.width) + "pt");
    EXPECT_EQ(RootAttribute(document, "height"), Whole(page.height) + "pt");
    EXPECT_EQ(XPathNumber(document, "count(//svg:path[contains(@style, 'stroke-linejoin:round')])"),
              CurveCount(example.make()));
    xmlFreeDoc(document);
  }
}

TEST(FigurePageSize, TwoColumnsOfThreeAndAHalfInchesUnlessOnePanel) {
  const PageSize three = FigurePageSize(ThreePanelFigure());
  const PageSize eight = FigurePageSize(EightPanelFigure());
  const PageSize single = FigurePageSize(SinglePanelFigure());
  // Two columns of 3.5 inches at 72 points are 504 points; one column is 252.
  EXPECT_EQ(three.width, 504);
  EXPECT_EQ(eight.width, 504);
  EXPECT_EQ(single.width, 252);
  EXPECT_GT(eight.height, three.height);  // four rows against two
  EXPECT_LE(eight.height, 9 * 72 + 36);   // fits a journal page of 9.5 inches
}

// A page asked for in points is drawn at that size in every format; a PNG
// has the page's pixels at its dpi (252 x 216 points at 300 dpi is 1050 x
// 900 pixels).
TEST(WritePlot, PageOfAGivenSizeAndDpiIsThatSizeInEachFormat) {
  const Example example{"page_300dpi", SinglePanelFigure};
  Figure figure = SinglePanelFigure();
  figure.page = {252.0, 216.0, 300.0};
  fs::create_directories(DERUVIVE_PLOT_EXAMPLE_DIR);
  const fs::path base = fs::path(DERUVIVE_PLOT_EXAMPLE_DIR) / example.name;
  for (const char* extension : {".png", ".svg", ".pdf"}) {
    const PlotError error = WritePlot(figure, base.string() + extension);
    // Stops at the first failure, since a file left in the build tree by an earlier run could
    // otherwise be read below in place of a new one.
    ASSERT_TRUE(error.ok()) << error.message;
  }
  const std::string png = ReadBytes(base.string() + ".png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(BigEndian32(png, 16), 1050u);
  EXPECT_EQ(BigEndian32(png, 20), 900u);
  EXPECT_NE(ReadBytes(base.string() + ".pdf").find("/MediaBox [ 0 0 252 216 ]"), std::string::npos);
  xmlDocPtr document = xmlReadFile((base.string() + ".svg").c_str(), nullptr, XML_PARSE_NONET);
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(RootAttribute(document, "width"), "252pt");
  EXPECT_EQ(RootAttribute(document, "height"), "216pt");
  xmlFreeDoc(document);
}

// The rows pin down that only the text after the last dot of the last path component counts: a dot
// in a directory name or an earlier one in the file name changes nothing.
TEST(FormatFromPath, ByExtensionInAnyCase) {
  struct Row {
    const char* path;
    std::optional<PlotFormat> expected;
  };
  const std::array<Row, 10> rows{{
      {"power.svg", PlotFormat::kSvg},
      {"power.PNG", PlotFormat::kPng},
      {"dir.d/power.Pdf", PlotFormat::kPdf},
      {"a.b.svg", PlotFormat::kSvg},
      {"power.gif", std::nullopt},
      {"power", std::nullopt},
      {"power.svg.txt", std::nullopt},
      {".png", std::nullopt},  // a hidden file named "png", no extension
      {"power.", std::nullopt},
      {"svg/power", std::nullopt},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    EXPECT_EQ(FormatFromPath(row.path), row.expected);
  }
}

// A directory of its own for each test of a failure.
class PlotFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process id and the test name keep tests running at the same time out of each other's
    // directories.
    directory_ = fs::temp_directory_path() /
                 ("deruvive_plot_" + std::to_string(::getpid()) + "_" + info->name());
    // Clears what an earlier process with the same id may have left, since the tests expect to
    // start from an empty directory.
    fs::remove_all(directory_);
    fs::create_directories(directory_);
  }
  void TearDown() override { fs::remove_all(directory_); }
  // Only builds the path; nothing is created.
  fs::path Path(const std::string& name) const { return directory_ / name; }
  bool DirectoryIsEmpty() const { return fs::is_empty(directory_); }

  fs::path directory_;
};

TEST_F(PlotFailure, UnknownExtensionMakesNoFile) {
  for (const char* name : {"power.gif", "power", "power.svg.txt"}) {
    SCOPED_TRACE(name);
    const PlotError error = WritePlot(ThreePanelFigure(), Path(name).string());
    EXPECT_EQ(error.kind, PlotError::kUnknownFormat);
    EXPECT_NE(error.message.find(name), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(".svg, .png or .pdf"), std::string::npos) << error.message;
  }
  // Looks at the whole directory, so a leftover under another name, such as a temporary file,
  // would fail the test too.
  EXPECT_TRUE(DirectoryIsEmpty());
}

TEST_F(PlotFailure, UnopenablePathGivesTheSystemReasonAndMakesNoFile) {
  // A directory under the target's name has a valid extension but cannot be opened for writing as
  // a file.
  fs::create_directory(Path("taken.png"));
  struct Row {
    std::string name;
    const char* reason;
  };
  const std::array<Row, 4> rows{{
      {"missing/power.svg", "No such file or directory"},
      {"missing/power.png", "No such file or directory"},
      {"missing/power.pdf", "No such file or directory"},
      {"taken.png", "Is a directory"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PlotError error = WritePlot(ThreePanelFigure(), Path(row.name).string());
    EXPECT_EQ(error.kind, PlotError::kCannotWrite);
    EXPECT_NE(error.message.find(Path(row.name).string()), std::string::npos) << error.message;
    EXPECT_NE(error.message.find(row.reason), std::string::npos) << error.message;
  }
  // The writer must not create the parent directory it lacks, nor replace the directory that
  // stands in its way.
  EXPECT_FALSE(fs::exists(Path("missing")));
  EXPECT_TRUE(fs::is_directory(Path("taken.png")));
}

// /dev/full, reached through a link, opens fine and fails every write with
// ENOSPC: the failure is reported, and the link left as it was.
TEST_F(PlotFailure, FailedWriteToADeviceIsReportedAndTheLinkKept) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  for (const char* name : {"full.svg", "full.png", "full.pdf"}) {
    SCOPED_TRACE(name);
    // The link's own name supplies the extension that selects the format, while the bytes go to
    // the device.
    fs::create_symlink("/dev/full", Path(name));
    const PlotError error = WritePlot(EightPanelFigure(), Path(name).string());
    EXPECT_EQ(error.kind, PlotError::kCannotWrite);
    EXPECT_NE(error.message.find("No space left on device"), std::string::npos) << error.message;
    // Looks at the link itself without following it, so removing it or putting a regular file in
    // its place would fail here.
    EXPECT_TRUE(fs::is_symlink(Path(name)));
  }
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(PlotFailure, InvalidFigureMakesNoFile) {
  Figure noPanels = ThreePanelFigure();
  noPanels.panels.clear();
  Figure shortY = ThreePanelFigure();
  // Indices count from 0 but the messages count panels from 1, so panels[1] is reported as panel
  // 2; the series is named by its label.
  shortY.panels[1].series[2].y.pop_back();
  Figure shortBars = SimulationFigure();
  shortBars.panels[2].series[1].errorHigh.pop_back();
  Figure lowOnly = SimulationFigure();
  // Only the upper bounds are emptied: having lower bounds alone is an error, not a one-sided bar.
  lowOnly.panels[0].series[1].errorHigh.clear();
  Figure tooLow = ThreePanelFigure();
  // Taken before the height is set, then undercut by one point to land just below the limit. If
  // the least height were 300, the message would speak of a page 299 points high and the 300
  // needed.
  const double least = MinimumPageSize(tooLow).height;
  tooLow.page.height = least - 1.0;
  const std::string lowMessage = "a page " + std::to_string(static_cast<int>(least) - 1) +
                                 " points high is lower than the " +
                                 std::to_string(static_cast<int>(least)) + " the figure needs";
  // The rows only point at the figures and at the text of lowMessage, so those must outlive the
  // loop.
  struct Row {
    const char* name;
    const Figure* figure;
    const char* message;
  };
  const std::array<Row, 5> rows{{
      {"no panels", &noPanels, "the figure has no panels"},
      {"page too low", &tooLow, lowMessage.c_str()},
      {"short y", &shortY, "panel 2, series \"\u03b1 = 0.05 (approx)\": x and y differ in length"},
      {"short bars", &shortBars,
       "panel 3, series \"\u03b1 = 0.01 (simulated)\": the error bounds are not one per point"},
      {"low bounds only", &lowOnly,
       "panel 1, series \"\u03b1 = 0.01 (simulated)\": the error bounds are not one per point"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The path is a valid one that could be written, so the error can only come from the figure.
    const PlotError error = WritePlot(*row.figure, Path("power.svg").string());
    EXPECT_EQ(error.kind, PlotError::kInvalidFigure);
    EXPECT_EQ(error.message, row.message);
  }
  EXPECT_TRUE(DirectoryIsEmpty());
}

}  // namespace
}  // namespace deruvive::plot

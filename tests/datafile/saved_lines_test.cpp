// The line layouts of the input data file: the columns of each line kind,
// the wider field or the extra decimals a value gets so that it reads back,
// the lines refused, and values that read back within the rounding of their
// fields.
#include "datafile/saved_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "input/number_word.h"

namespace deruvive::datafile {
namespace {

struct LineCase {
  const char* what;
  SavedLine line;
  std::string text;
  SavedLine::Fault fault;
};

void ExpectLines(const std::vector<LineCase>& rows) {
  for (const LineCase& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(row.line.fault, row.fault);
    if (row.fault != SavedLine::kUnsavedValue) {
      EXPECT_EQ(row.line.text, row.text);
    }
  }
}

constexpr SavedLine::Fault kOk = SavedLine::kNone;
constexpr SavedLine::Fault kUnsaved = SavedLine::kUnsavedValue;
constexpr SavedLine::Fault kTooWide = SavedLine::kPastLastColumn;

TEST(SavedLines, PairsAndTheRatioHaveTwoBlanksBeforeEachEightColumnField) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  ExpectLines({
      // No 0 before the point below 1; a minus sign before a negative value.
      {"0.25 0.8", CurveLine(0.25f, 0.8f), "    .25000    .80000", kOk},
      {"1.5 0.8", CurveLine(1.5f, 0.8f), "   1.50000    .80000", kOk},
      {"-0.5 1", CurveLine(-0.5f, 1.0f), "   -.50000   1.00000", kOk},
      {"rounded to 5 decimals", CurveLine(1.234567f, 0.5f), "   1.23457    .50000", kOk},
      // Too wide for F(8.5): the narrowest wider field.
      {"150 0.8", CurveLine(150.0f, 0.8f), "  150.00000    .80000", kOk},
      {"-12.5 1", CurveLine(-12.5f, 1.0f), "  -12.50000   1.00000", kOk},
      // A 'B' that five decimals would save as 0 gets the decimals it needs.
      {"B 0.000001", CurveLine(1.0f, 0.000001f), "   1.00000   .000001", kOk},
      {"B 1E-9", CurveLine(1.0f, 1e-9f), "   1.00000  .000000001", kOk},
      {"B 1E-10", CurveLine(1.0f, 1e-10f), "", kUnsaved},
      {"B 0", CurveLine(1.0f, 0.0f), "", kUnsaved},
      {"B -1", CurveLine(1.0f, -1.0f), "", kUnsaved},
      {"A NaN", CurveLine(nan, 1.0f), "", kUnsaved},
      {"A infinite", CurveLine(-inf, 1.0f), "", kUnsaved},
      // 33 digits and 5 decimals twice pass column 80; once they do not.
      {"A and B 1E32", CurveLine(1e32f, 1e32f),
       "  100000003318135351409612647563264.00000  100000003318135351409612647563264.00000",
       kTooWide},
      {"A 1E32", CurveLine(1e32f, 1.0f), "  100000003318135351409612647563264.00000   1.00000",
       kOk},
      {"0.3 0.5", CorrelationLine(0.3f, 0.5f), "    .30000    .50000", kOk},
      {"-0.99 0.99", CorrelationLine(-0.99f, 0.99f), "   -.99000    .99000", kOk},
      // Five and six decimals read back at or above the bivariate routine's
      // limit of 0.999999; seven do not.
      {"r 0.9999989", CorrelationLine(0.9999989f, 0.0f), "  .9999989    .00000", kOk},
      {"r 0.9999995", CorrelationLine(0.9999995f, 0.0f), "", kUnsaved},
      {"r -1", CorrelationLine(0.0f, -1.0f), "", kUnsaved},
      {"ratio 1", RatioLine(1.0f), "   1.00000", kOk},
      {"ratio 0.8", RatioLine(0.8f), "    .80000", kOk},
      {"ratio 100", RatioLine(100.0f), "  100.00000", kOk},
      {"ratio 0.000001", RatioLine(0.000001f), "   .000001", kOk},
      {"ratio 0", RatioLine(0.0f), "", kUnsaved},
  });
}

TEST(SavedLines, CategoryCountIsTwoBlanksAndATwoColumnInteger) {
  EXPECT_EQ(CategoryLine(3), "   3");
  EXPECT_EQ(CategoryLine(10), "  10");
}

TEST(SavedLines, FpfsAreSevenColumnFieldsThatReadBackIncreasing) {
  const std::vector<float> nine{0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f};
  const std::vector<float> nearOne{0.9999991f, 0.9999992f, 0.9999993f, 0.9999994f, 0.9999995f,
                                   0.9999996f, 0.9999997f, 0.9999998f, 0.9999999f};
  const auto line = [](std::vector<float> fpfs) { return FpfLine(fpfs); };
  ExpectLines({
      {"0.1 0.3 0.6", line({0.1f, 0.3f, 0.6f}), " .10000   .30000   .60000", kOk},
      {"nine FPFs: 79 columns", line(nine),
       " .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000   .90000", kOk},
      // Six decimals fill the seven columns.
      {"0.000004 0.999996", line({0.000004f, 0.999996f}), ".000004  .999996", kOk},
      // Five decimals would make the two equal: the second gets a sixth.
      {"0.100001 0.100002", line({0.100001f, 0.100002f}), " .10000  .100002", kOk},
      {"below 1E-9", line({1e-10f, 0.5f}), "", kUnsaved},
      {"1", line({0.5f, 1.0f}), "", kUnsaved},
      {"out of order", line({0.3f, 0.2f}), "", kUnsaved},
      {"the same 32-bit float", line({0.2f, 0.20000001f}), "", kUnsaved},
      // The first reads back as .999999 with six decimals, the others need
      // seven: 7 + 8 x 8 + 8 x 2 = 87 columns.
      {"nine FPFs near 1", line(nearOne),
       ".999999  .9999992  .9999993  .9999994  .9999995  .9999996  .9999997  .9999998  "
       ".9999999",
       kTooWide},
  });
  EXPECT_EQ(line(nine).text.size(), 79u);
}

// The words of a line, read as the entry reads them.
std::vector<float> ReadBack(const std::string& line) {
  std::vector<float> values;
  for (const std::string_view word : SplitWords(line)) {
    const NumberWord number = ParseNumberWord(word);
    EXPECT_TRUE(number.valid) << word;
    values.push_back(number.value);
  }
  return values;
}

// Each value read back lies within half a unit of the fifth decimal of the
// value saved (closer where more decimals were written), plus the rounding of
// the decimal text to a 32-bit float, and passes the entry's range check;
// the values the line gives as read back are those its text reads as.
void ExpectReadsBack(const SavedLine& line, const std::vector<float>& values,
                     const std::vector<ValueRange>& ranges) {
  ASSERT_TRUE(line.ok()) << line.text;
  ASSERT_LE(line.text.size(), 80u);
  const std::vector<float> read = ReadBack(line.text);
  ASSERT_EQ(read.size(), values.size()) << line.text;
  EXPECT_EQ(line.values, read) << line.text;
  for (std::size_t i = 0; i < values.size(); ++i) {
    const double tolerance =
        0.5e-5 + static_cast<double>(std::abs(std::nextafter(values[i], 1e30f) - values[i]));
    EXPECT_NEAR(read[i], values[i], tolerance) << line.text;
    EXPECT_TRUE(InAcceptedRange(read[i], ranges[i])) << line.text;
  }
}

TEST(SavedLines, RandomValuesReadBackWithinTheirRounding) {
  std::mt19937 random(20240521);
  std::uniform_real_distribution<float> curve(-9.0f, 9.0f);
  std::uniform_real_distribution<float> positive(1e-7f, 9.0f);
  std::uniform_real_distribution<float> correlation(-0.999f, 0.999f);
  std::uniform_real_distribution<float> fraction(1e-7f, 1.0f);
  std::uniform_int_distribution<int> categories(3, 10);
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const float a = curve(random), b = positive(random);
    ExpectReadsBack(CurveLine(a, b), {a, b}, {ValueRange::kAny, ValueRange::kCurveB});
    const float rn = correlation(random), rp = correlation(random);
    ExpectReadsBack(CorrelationLine(rn, rp), {rn, rp},
                    {ValueRange::kCorrelation, ValueRange::kCorrelation});
    const float ratio = positive(random);
    ExpectReadsBack(RatioLine(ratio), {ratio}, {ValueRange::kPositive});
    std::vector<float> fpfs(static_cast<std::size_t>(categories(random) - 1));
    for (float& f : fpfs) f = fraction(random);
    std::sort(fpfs.begin(), fpfs.end());
    if (std::adjacent_find(fpfs.begin(), fpfs.end()) != fpfs.end()) continue;
    const SavedLine fpfLine = FpfLine(fpfs);
    ExpectReadsBack(fpfLine, fpfs, std::vector<ValueRange>(fpfs.size(), ValueRange::kFraction));
    const std::vector<float> read = ReadBack(fpfLine.text);
    EXPECT_TRUE(std::adjacent_find(read.begin(), read.end(), std::greater_equal<>()) == read.end())
        << fpfLine.text;
  }
}

TEST(SavedLines, FileTextEndsEveryLine) {
  const Lines lines{"  1", "  2", "  3", "  4", "   3", " .1 .2", "   3", " .3 .4"};
  EXPECT_EQ(FileText(lines), "  1\n  2\n  3\n  4\n   3\n .1 .2\n   3\n .3 .4\n");
}

}  // namespace
}  // namespace deruvive::datafile

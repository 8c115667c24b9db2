/*
 * Renders a report into a string and compares it with text built here, as whole pages or as single
 * rows. The fixture fills the records with a base run, Report() writes them through a Console
 * bound to string streams, and SplitPages cuts the output so that page n is element n. Tests
 * change a few record fields first and then patch the matching lines of the expected page by
 * index, so the expected layout and those indexes have to stay in step. The last test leaves the
 * fixture aside and takes one accumulator record through two complete runs of clearing, adding,
 * averaging and reporting.
 */
#include "report/report.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {
namespace {

using Lines = std::vector<std::string>;

// n must not be negative: the cast would turn it into an enormous length.
std::string Blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

std::string Join(const Lines& lines) {
  std::string text;
  // The last line gets its newline too, so an expected page matches only if the report ends its
  // final line; an empty element stands for a blank line.
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Splits the console output at the form feeds that start the pages; the text
// before the first form feed is element 0.
Lines SplitPages(const std::string& out) {
  // Starting with one empty element keeps back() valid before any form feed arrives. The form
  // feeds themselves are dropped, and n of them give n + 1 elements.
  Lines pages(1);
  for (char c : out) {
    if (c == '\f') {
      pages.emplace_back();
    } else {
      pages.back() += c;
    }
  }
  return pages;
}

// A table row: case numbers in I(4), powers in F(5.3), as the text they show.
std::string Row(const std::string& negatives, const std::string& positives, const std::string& p1,
                const std::string& p2, const std::string& p3) {
  // The arguments bring their own padding, four columns for a case number and five for a power;
  // only the gaps are added here. An argument of another width would shift the rest of the row.
  return "   " + negatives + "        " + positives + "         " + p1 + "    " + p2 + "    " + p3;
}

// Five lines, the last two blank. Adjacent literals join into one line and only a comma starts the
// next, so a comma too many or too few moves the rows that follow.
const Lines kColumnHead{
    " # ACTUALLY"
    "  "
    "# ACTUALLY"
    "          "
    "ALPHA LEVEL",
    "  NEGATIVE "
    "  "
    " POSITIVE "
    "      "
    "0.01"
    "     "
    "0.05"
    "     "
    "0.1",
    "   CASES   "  // NOLINT(bugprone-suspicious-missing-comma): one line in column pieces
    "  "
    "  CASES   ",
    "", ""};

// Element 0 is a filler that lets the table row i, counted from 1, serve as the index.
const std::array<std::string, 13> kCases{"",     "  25", "  50", "  75", " 100", " 125", " 150",
                                         " 175", " 200", " 250", " 300", " 400", " 500"};

// Trailing blanks count, as in the heading and in one line of the second note, because the page is
// compared as a whole string.
const Lines kNotes{"    ** NOTES ** ",
                   "    (1). THIS PROGRAM PRODUCES TABLES OF POWER FOR THREE STATISTICAL",
                   "    TESTS AUTOMATICALLY. HOWEVER, IT IS IMPORTANT TO NOTE THAT GOOD",
                   "    STATISTICAL PRACTICE REQUIRES YOU TO USE THE TEST WITH THE MOST",
                   "    RELEVANT NULL HYPOTHESIS, AND NOT NECESSARILY THE TEST THAT PROVIDES",
                   "    THE HIGHEST POWER FOR YOUR ASSUMED SET OF PARAMETERS.  SIMILARLY, IF",
                   "    THE 'TRUE-POSITIVE FRACTION' TEST IS SELECTED, YOU MUST DECIDE IN",
                   "    ADVANCE THE FALSE-POSITIVE FRACTION (FPF) AT WHICH TRUE-POSITIVE",
                   "    FRACTIONS (TPF'S) ARE TO BE COMPARED MEANINGFULLY, AND NOT SIMPLY",
                   "    CHOOSE THE FPF THAT YIELDS THE HIGHEST POWER FOR YOUR ASSUMED PARAMETERS.",
                   "",
                   "    (2). THE ESTIMATES OF POWER PRODUCED BY THIS PROGRAM ARE BASED ON AN",
                   "    ASSUMPTION THAT EACH OF THE ROC CURVES IN QUESTION IS MEASURED ONCE",
                   "    (I.E., FROM A SINGLE READING OF EACH CASE IN EACH CONDITION). THE EFFECTS",
                   "    OF REPLICATION AND BETWEEN-READER VARIATION IN SKILL (SEE: KL DARNE AND",
                   "    TD HOLBURN. 'EVALUATION OF DIAGNOSTIC SYSTEMS: METHODS FROM ",
                   "    SIGNAL DETECTION THEORY.' ACADEMIC PRESS, 1982, CHAPTER 4) ARE NOT",
                   "    TAKEN INTO ACCOUNT."};

// Power values whose three decimals spell a code unique to the cell, so that
// a swapped index shows: value = code / 1000, printed " .ccc" (code < 1000).
float Coded(int code) {
  return static_cast<float>(code) / 1000.0f;
}
// Holds for three-digit codes only: 45 would give " .45", while 0.045 has the decimals .045.
std::string CodedText(int code) {
  return " ." + std::to_string(code);
}

int BivariateCode(int k, int i) {
  return 100 * k + i;
}  // .101 .. .312
int AreaCode(int k, int i) {
  return 500 + 100 * k + i;
}  // .601 .. .812
// Steps of 30 for k leave room for i up to 12, and k and i together add at most 72, less than the
// 100 between two values of j, so no two TPF cells share a code: TpfCode(4, 3, 12) = 400 + 60 + 12
// = 472. Codes of the bivariate and area tables do recur here, but those tables are on another
// page.
int TpfCode(int j, int k, int i) {
  return 100 * j + 30 * (k - 1) + i;
}  // .101 .. .672

// GoogleTest builds a new fixture and runs SetUp for each test, so a test may change the records
// freely without affecting the next one.
class ReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Year, month, day, hour, minute, second; the one-digit parts show that the report pads with
    // blanks, not zeros.
    start_ = {1989, 6, 5, 9, 5, 3};
    RunParameters& p = parameters_;
    p.aX = 1.5f;
    p.bX = 0.8f;
    p.aY = 0.75f;
    p.bY = 1.0f;
    p.rNegative = -0.5f;
    p.rPositive = 0.25f;
    p.ratio = 1.0f;
    p.categoriesX = 3;
    // Page 1 shows elements 2 to categoriesX, here .100 and .300. The end points 0 and 1 are
    // stored but not printed, so n categories give n - 1 printed fractions.
    p.fpfX = {0.0f, 0.0f, 0.1f, 0.3f, 1.0f};  // element 0 unused, fpf(1) = 0
    p.categoriesY = 4;
    p.fpfY = {0.0f, 0.0f, 0.05f, 0.25f, 0.625f, 1.0f};
    // Matches the ratio of 1 above, and lets both case columns of the expected rows use kCases.
    control_.positiveCases = control_.negativeCases;
    PowerAccumulators& acc = acc_;
    acc.areaX = 0.8413f;
    acc.areaY = 0.6123f;
    for (int k = 1; k <= 3; ++k) {
      for (int i = 1; i <= 12; ++i) {
        acc.bivariatePower[k][i] = Coded(BivariateCode(k, i));
        acc.areaPower[k][i] = Coded(AreaCode(k, i));
        for (int j = 1; j <= 6; ++j) acc.tpfPower[j][k][i] = Coded(TpfCode(j, k, i));
      }
    }
  }

  // The report's pages 1 to 5 as text (element 0 is what precedes page 1).
  Lines Report() const {
    // New streams and a new Console on each call keep the output of two calls in one test apart.
    std::istringstream in;
    std::ostringstream out;
    Console console;
    console.Bind(in, out);
    WriteReport(console, start_, parameters_, control_, acc_);
    return SplitPages(out.str());
  }

  // Page 1 of the run set up above, line by line.
  static Lines BasePage1() {
    // Tests replace lines of this page by index: 0 and 1 for date and time, 12 to 14 for the
    // parameters, 16 for the areas, 20 for the condition X fractions and 25 for the ratio. A line
    // added or removed here moves those that follow it.
    Lines page{Blanks(60) + "DATE -  6/ 5/1989",
               Blanks(60) + "TIME -  9: 5: 3",
               Blanks(17) + "D E R U V I V E  (JUNE 1989 VERSION) :",
               "",
               Blanks(10) + "P R E D I C T E D   S T A T I S T I C A L   P O W E R",
               Blanks(22) + "F O R   R O C   A N A L Y S I S",
               "",
               "",
               "",
               "",
               "    CORRELATED ROC CURVES WITH ASSUMED PARAMETERS ---",
               "",
               "      AX=1.500    AND  BX= .800 ,  WITH  3 CATEGORIES",
               "      AY= .750    AND  BY=1.000 ,  WITH  4 CATEGORIES",
               "      R(NEGATIVE CASES)=-.500 ,  R(POSITIVE CASES)= .250",
               "",
               "      AREA(X)=  .8413 ,  AREA(Y)=  .6123",
               "",
               "",
               "    ASSUMED FALSE-POSITIVE-FRACTIONS:",
               "      CONDITION X     "  // NOLINT(bugprone-suspicious-missing-comma)
               " .100  "
               " .300  ",
               "      CONDITION Y     "
               " .050  "
               " .250  "
               " .625  ",
               "",
               "",
               "    ASSUMED RATIO OF NUMBER OF ACTUALLY POSITIVE CASES TO NUMBER OF ACTUALLY",
               "    NEGATIVE CASES = 1.0000",
               "",
               ""};
    page.insert(page.end(), kNotes.begin(), kNotes.end());
    return page;
  }

  StartDateTime start_;
  RunParameters parameters_;
  RunControl control_;
  PowerAccumulators acc_;
};

// The three title lines after "TABLE OF POWER" and the column head.
void AppendTitleEndAndHead(Lines& page) {
  // Adds nine lines: the text, the rule, two blanks and the five of kColumnHead. After the three
  // lines that open page 2, the first table row is therefore page[12].
  page.push_back(Blanks(9) + "ASSUMING ONE MEASUREMENT OF EACH ROC");
  page.push_back(Blanks(7) + std::string(40, '-'));
  page.insert(page.end(), {"", ""});
  page.insert(page.end(), kColumnHead.begin(), kColumnHead.end());
}

// A template parameter accepts both a plain function such as BivariateCode and the lambda that
// carries j for a TPF table.
template <typename CodeOf>
void AppendCodedRows(Lines& page, CodeOf code) {
  for (int i = 1; i <= 12; ++i) {
    page.push_back(Row(kCases[static_cast<std::size_t>(i)], kCases[static_cast<std::size_t>(i)],
                       CodedText(code(1, i)), CodedText(code(2, i)), CodedText(code(3, i))));
  }
}

void AppendTpfTable(Lines& page, int j, const std::string& fpfText) {
  page.push_back(Blanks(19) + "TABLE OF POWER");
  page.push_back(Blanks(9) + "FOR TPF TEST STATISTIC WITH FPF=" + fpfText + ",");
  AppendTitleEndAndHead(page);
  AppendCodedRows(page, [j](int k, int i) { return TpfCode(j, k, i); });
}

TEST_F(ReportTest, WritesFivePagesAfterNothingElse) {
  const Lines pages = Report();
  // Five form feeds give six elements. The assertion stops the test on another count, so pages[0]
  // is read only from a result of the right size.
  ASSERT_EQ(pages.size(), 6u);
  EXPECT_EQ(pages[0], "");
}

TEST_F(ReportTest, FirstPageWithThreeCategoriesAndBlankPaddedDate) {
  EXPECT_EQ(Report().at(1), Join(BasePage1()));
}

TEST_F(ReportTest, FirstPageWithTenCategoriesAndOverwideValues) {
  start_ = {2023, 12, 31, 23, 59, 59};
  RunParameters& p = parameters_;
  p.aX = 10.0f;     // 10.000 needs six columns
  p.bX = -0.0625f;  // halfway: rounds away from zero
  p.aY = 9.9994f;   // still fits
  p.bY = -9.9996f;  // rounds to -10.000
  p.rNegative = 1.0f;
  p.rPositive = -0.999f;
  p.ratio = 20.5f;
  // A two-digit count fills its field, and ten categories bring nine printed fractions, elements 2
  // to 10 of fpfX.
  p.categoriesX = 10;
  p.fpfX = {0.0f, 0.0f, 0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.7f, 0.9f, 1.0f};
  acc_.areaX = 1.0f;
  acc_.areaY = 0.5f;

  Lines expected = BasePage1();
  expected[0] = Blanks(60) + "DATE - 12/31/2023";
  expected[1] = Blanks(60) + "TIME - 23:59:59";
  // The field has five columns. 10.000 needs six and is replaced by asterisks, while -.063 fits
  // because the zero before the point is dropped.
  expected[12] = "      AX=*****    AND  BX=-.063 ,  WITH 10 CATEGORIES";
  expected[13] = "      AY=9.999    AND  BY=***** ,  WITH  4 CATEGORIES";
  expected[14] = "      R(NEGATIVE CASES)=1.000 ,  R(POSITIVE CASES)=-.999";
  expected[16] = "      AREA(X)= 1.0000 ,  AREA(Y)=  .5000";
  expected[20] =
      "      CONDITION X     "
      " .020  "
      " .050  "
      " .100  "
      " .200  "
      " .300  "
      " .400  "
      " .500  "
      " .700  "
      " .900  ";
  // 20.5000 takes all seven columns, so no blank is left after the equals sign.
  expected[25] = "    NEGATIVE CASES =20.5000";
  EXPECT_EQ(Report().at(1), Join(expected));
}

TEST_F(ReportTest, RatioTooWideForItsFieldShowsAsterisks) {
  parameters_.ratio = 1000.0f;  // 1000.0000 in F(7.4)
  Lines expected = BasePage1();
  expected[25] = "    NEGATIVE CASES =*******";
  EXPECT_EQ(Report().at(1), Join(expected));
}

TEST_F(ReportTest, SecondPageHoldsBivariateThenAreaTable) {
  PowerAccumulators& acc = acc_;
  acc.bivariatePower[1][1] = 0.823f;
  acc.bivariatePower[3][12] = 1.0f;
  acc.areaPower[2][5] = std::numeric_limits<float>::quiet_NaN();
  acc.areaPower[1][12] = 0.0f;
  // Below 1, yet three decimals round it to 1.000, so the digit before the point has to appear.
  acc.areaPower[3][1] = 0.9996f;

  Lines page{"", Blanks(20) + "TABLE OF POWER", Blanks(12) + "FOR BIVARIATE TEST STATISTIC,"};
  AppendTitleEndAndHead(page);
  AppendCodedRows(page, BivariateCode);
  // Row i of the first table is page[11 + i], so 12 and 23 are the rows for 25 and 500 cases.
  page[12] = Row("  25", "  25", " .823", " .201", " .301");
  page[23] = Row(" 500", " 500", " .112", " .212", "1.000");
  page.insert(page.end(), 7, "");
  page.push_back(Blanks(19) + "TABLE OF POWER");
  page.push_back(Blanks(16) + "FOR AREA TEST STATISTIC,");
  AppendTitleEndAndHead(page);
  // Taken before the rows are added, so that offset i - 1 reaches row i of the area table: + 4 is
  // the row for 125 cases, + 11 the one for 500.
  const std::size_t firstAreaRow = page.size();
  AppendCodedRows(page, AreaCode);
  page[firstAreaRow] = Row("  25", "  25", " .601", " .701", "1.000");
  page[firstAreaRow + 4] = Row(" 125", " 125", " .605", "*****", " .805");
  page[firstAreaRow + 11] = Row(" 500", " 500", " .000", " .712", " .812");

  EXPECT_EQ(Report().at(2), Join(page));
}

TEST_F(ReportTest, TpfPagesHoldTwoTablesEachAndEndTheReport) {
  acc_.tpfPower[1][2][3] = std::numeric_limits<float>::quiet_NaN();
  acc_.tpfPower[6][3][12] = 1.0f;
  const Lines pages = Report();
  const std::array<std::string, 7> fpfText{"", " .02", " .05", " .10", " .15", " .20", " .25"};
  for (int page = 3; page <= 5; ++page) {
    SCOPED_TRACE(page);
    // Page 3 holds j = 1 and 2, page 4 holds 3 and 4, page 5 holds 5 and 6.
    const int j = 2 * (page - 3) + 1;
    Lines expected{""};
    AppendTpfTable(expected, j, fpfText[static_cast<std::size_t>(j)]);
    expected.insert(expected.end(), 7, "");
    AppendTpfTable(expected, j + 1, fpfText[static_cast<std::size_t>(j + 1)]);
    // One blank line, two title lines and the nine of AppendTitleEndAndHead put the first row at
    // index 12, so 14 is the third row, where the NaN of cell (1, 2, 3) shows as asterisks.
    if (page == 3) expected[14] = Row("  75", "  75", " .103", "*****", " .163");
    if (page == 5) expected.back() = Row(" 500", " 500", " .612", " .642", "1.000");
    EXPECT_EQ(pages.at(static_cast<std::size_t>(page)), Join(expected));
  }
}

TEST_F(ReportTest, PowerColumnsEndUnderTheAlphaLevels) {
  const std::string page = Report().at(2);
  const std::size_t headStart = page.find("  NEGATIVE ");
  const std::string head = page.substr(headStart, page.find('\n', headStart) - headStart);
  // The search starts at the newline to be sure of the beginning of a line; + 1 then steps over
  // it, so that columns in row and head count from the same place.
  const std::size_t rowStart = page.find("\n     25") + 1;
  const std::string row = page.substr(rowStart, page.find('\n', rowStart) - rowStart);
  EXPECT_EQ(row.find(".101") + 3, head.find("0.01") + 3);
  EXPECT_EQ(row.find(".201") + 3, head.find("0.05") + 3);
  // 0.1 has three characters, so + 2 is its last one and the further + 1 the column after it,
  // where the third decimal of .301 stands. The other two levels have four characters and end
  // level with the power.
  EXPECT_EQ(row.find(".301") + 3, head.find("0.1") + 2 + 1);
}

TEST_F(ReportTest, CaseNumbersTooWideShowAsterisks) {
  // Ratio 20.5: whole part of 500 x 20.5 + 0.5 has five digits.
  control_.positiveCases = {0,    513,  1025, 1538, 2050, 2563, 3075,
                            3588, 4100, 5125, 6150, 8200, 10250};
  const std::string page = Report().at(2);
  // 175 x 20.5 + 0.5 = 3588 just fills the four columns. The newline in the searched text ties the
  // match to the end of a line.
  EXPECT_NE(page.find(Row(" 175", "3588", " .107", " .207", " .307") + "\n"), std::string::npos);
  EXPECT_NE(page.find(Row(" 400", "8200", " .111", " .211", " .311") + "\n"), std::string::npos);
  EXPECT_NE(page.find(Row(" 500", "****", " .112", " .212", " .312") + "\n"), std::string::npos);
}

TEST_F(ReportTest, CaseNumberBeyondAnyIntegerShowsAsterisks) {
  // C++ leaves the conversion of a float this large, or of infinity, to an integer type undefined,
  // so the overflow has to be settled before any such conversion.
  control_.positiveCases[12] = 1.0e30f;  // an enormous ratio
  control_.positiveCases[11] = std::numeric_limits<float>::infinity();
  const std::string page = Report().at(2);
  EXPECT_NE(page.find(Row(" 400", "****", " .111", " .211", " .311") + "\n"), std::string::npos);
  EXPECT_NE(page.find(Row(" 500", "****", " .112", " .212", " .312") + "\n"), std::string::npos);
}

TEST_F(ReportTest, CaseNumbersPrintTheirWholePart) {
  control_.positiveCases[1] = 12.75f;  // the driver stores whole numbers; truncate regardless
  const std::string page = Report().at(2);
  // Rounding to nearest would show 13 here.
  EXPECT_NE(page.find(Row("  25", "  12", " .101", " .201", " .301") + "\n"), std::string::npos);
}

TEST_F(ReportTest, ReportChangesNoRecord) {
  // Copied before the first report and compared after the second, so a change made by either one
  // is noticed.
  const PowerAccumulators before = acc_;
  const Lines first = Report();
  EXPECT_EQ(first, Report());
  // Bit for bit, NaNs and signed zeros included.
  // NOLINTNEXTLINE(bugprone-suspicious-memory-comparison)
  EXPECT_EQ(std::memcmp(&before, &acc_, sizeof before), 0);
}

// A power a stage would add for cell (j, k, i) of two runs: multiples of 1/64,
// which every sum and average keeps exactly.
float StagePower(int j, int k, int i) {
  // The largest value used, StagePower(6, 3, 12) = 63/64, stays below 1, so it fits the five
  // columns of a power.
  return static_cast<float>(7 * j + 3 * k + i) / 64.0f;
}

// One run as the driver makes it: clear, let the power stages add, average,
// report.
std::string OneRun(PowerAccumulators& acc, const RunParameters& parameters,
                   const RunControl& control) {
  // Has to come before the additions: without it a second run on the same record would carry 42/64
  // instead of 21/64 in cell (0, 3, 12) and print .656.
  ResetPowerAccumulators(acc);
  PowerTable bivariate{};
  PowerTable area{};
  std::array<PowerTable, kTpfFpfs + 1> tpf{};
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      bivariate[k][i] = StagePower(0, k, i);
      area[k][i] = StagePower(1, k, i);
      for (int j = 1; j <= kTpfFpfs; ++j) tpf[j][k][i] = StagePower(j, k, i);
    }
  }
  AddPower(acc.bivariateSum, bivariate);
  AddPower(acc.areaSum, area);
  for (int j = 1; j <= kTpfFpfs; ++j) AddPower(acc.tpfSum[j], tpf[j]);
  // Fills the power tables from the sums; the report is written from the record after this step.
  AveragePower(acc);
  std::istringstream in;
  std::ostringstream out;
  Console console;
  console.Bind(in, out);
  // A fixed start time keeps the date and time lines of two runs alike, so that their whole texts
  // can be compared.
  WriteReport(console, StartDateTime{}, parameters, control, acc);
  return out.str();
}

TEST(ReportOfRuns, SecondRunDoesNotAddToTheFirst) {
  RunParameters parameters;
  parameters.categoriesX = 3;
  parameters.categoriesY = 3;
  RunControl control;
  control.positiveCases = control.negativeCases;
  PowerAccumulators acc;
  const std::string first = OneRun(acc, parameters, control);
  const std::string second = OneRun(acc, parameters, control);
  EXPECT_EQ(first, second);
  EXPECT_EQ(acc.bivariatePower[3][12], StagePower(0, 3, 12));
  EXPECT_EQ(acc.tpfPower[6][1][1], StagePower(6, 1, 1));
  // StagePower(0, 3, 12) = 21/64 = .328125 prints as .328 on the last bivariate row.
  EXPECT_NE(second.find(" .328\n"), std::string::npos);
}

}  // namespace
}  // namespace deruvive

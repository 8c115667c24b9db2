// The planning command through the real binaries: its approximate power is
// the report's to the last printed digit, its size search brackets the
// target, its results parse as CSV and JSON, and bad input gets one message
// and status 2 with nothing on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/fixed_field.h"
#include "support/csv_text.h"
#include "support/parameters.h"
#include "support/refusal.h"
#include "support/sanitizers.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// RFC 4180 records of a CSV text without quoted fields: CRLF line ends,
// fields split at commas.
std::vector<std::vector<std::string>> CsvRecords(const std::string& text) {
  std::vector<std::vector<std::string>> records;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = text.find("\r\n", at);
    EXPECT_NE(end, std::string::npos) << "a record without CRLF";
    if (end == std::string::npos) break;
    std::vector<std::string> fields;
    std::stringstream line(text.substr(at, end - at));
    for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
    records.push_back(fields);
    at = end + 2;
  }
  return records;
}

// The report's eight tables as printed: [table][row] = the three F(5.3) fields.
std::vector<std::vector<std::string>> ReportTables(const std::string& report) {
  std::vector<std::vector<std::string>> tables;
  std::stringstream lines(report);
  bool inTable = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("# ACTUALLY") != std::string::npos) {
      tables.emplace_back();
      inTable = true;
      continue;
    }
    // A row: I(4) negative cases at column 4, the three fields from column 29.
    if (inTable && line.size() == 51 && std::isdigit(static_cast<unsigned char>(line[6]))) {
      tables.back().push_back(line.substr(28));
    }
  }
  return tables;
}

const char* const kGoldenSets[] = {"S000.DAT", "S008.DAT", "S027.DAT", "S037.DAT",
                                   "S052.DAT", "X001.DAT", "X003.DAT"};

TEST(PlanEndToEnd, ApproxPowerIsTheReportsToTheLastDigit) {
  for (const char* set : kGoldenSets) {
    SCOPED_TRACE(set);
    Workspace workspace;
    workspace.Write(set, ReadFile(std::filesystem::path(DERUVIVE_GOLDEN_DIR) / set));
    const Outcome report = workspace.Run(std::string("y\n") + set + "\nQ\n");
    const auto tables = ReportTables(report.output);
    ASSERT_EQ(tables.size(), 8u);
    for (const auto& table : tables) ASSERT_EQ(table.size(), 12u);
    const PlanOutcome plan = RunPlan(workspace, std::string("power ") + set + " --format csv");
    ASSERT_EQ(plan.status, 0) << plan.err;
    const auto records = CsvRecords(plan.out);
    ASSERT_EQ(records.size(), 1u + 8 * 3 * 12);
    // Rows nest test, alpha, size: table t, alpha k, row i.
    for (std::size_t t = 0; t < 8; ++t) {
      for (std::size_t k = 0; k < 3; ++k) {
        for (std::size_t i = 0; i < 12; ++i) {
          const auto& fields = records[1 + (t * 3 + k) * 12 + i];
          const std::string printed =
              fields[8] == "NA" ? "*****" : FormatF(std::stof(fields[8]), 5, 3);
          EXPECT_EQ(printed, tables[t][i].substr(k * 9, 5)) << "table " << t << " row " << i;
        }
      }
    }
  }
}

const std::string kStudy = support::kExampleInputFile;

TEST(PlanEndToEnd, SizeFoundReachesTheTargetAndOneFewerDoesNot) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  const PlanOutcome size = RunPlan(
      workspace,
      "size STUDY.DAT --tests bivariate,area,tpf --alpha 0.05 --power 0.8,0.9 --format json");
  ASSERT_EQ(size.status, 0) << size.err;
  const auto result = nlohmann::json::parse(size.out);
  EXPECT_EQ(result["program"], "deruvive-plan");
  for (const auto& row : result["results"]) {
    SCOPED_TRACE(row.dump());
    ASSERT_EQ(row["outcome"], "found");
    const int n = row["negativeCases"];
    const std::string tpf = row["fpf"].is_null() ? "" : " --tpf-fpf " + row["fpf"].dump();
    const PlanOutcome power =
        RunPlan(workspace, "power STUDY.DAT --format json --alpha 0.05 --tests " +
                               row["test"].get<std::string>() + tpf + " --sizes " +
                               std::to_string(n - 1) + "," + std::to_string(n));
    ASSERT_EQ(power.status, 0) << power.err;
    const auto rows = nlohmann::json::parse(power.out)["results"];
    const double target = row["targetPower"];
    EXPECT_LT(rows[0]["power"].get<double>(), target);
    EXPECT_GE(rows[1]["power"].get<double>(), target);
    EXPECT_EQ(rows[1]["power"], row["power"]);
  }
}

// The CSV records of `outcome` without their header, each a map from the
// header's names to the fields, every record checked to end in CR LF.
std::vector<support::CsvRow> CsvRows(const PlanOutcome& outcome) {
  static_cast<void>(CsvRecords(outcome.out));  // for the checks of its line ends
  return support::CsvRows(outcome.out);
}

// A target no size reaches is said so, with the reason: curves that do not
// differ in the tested direction (identical curves; the example's X is the
// better one, so "Y greater" has nothing to find) never rise above alpha;
// nearly equal areas (1 / sqrt(2) = 0.707107 against 0.70711) rise, but not
// to .8 within a million cases.
TEST(PlanEndToEnd, SizeSaysWhyNoSizeReachesTheTarget) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  struct Case {
    const char* arguments;
    const char* outcome;
    const char* text;
  };
  const std::array<Case, 4> cases{{
      {"size --x 1,1 --y 1,1 --r 0.3,0.3 --ratio 1 --fpf-x 0.2,0.5 --fpf-y 0.2,0.5 --tests "
       "bivariate,area",
       "no-effect", "   no effect: power"},
      {"size STUDY.DAT --alternative y-greater --tests area,tpf --tpf-fpf 0.1", "no-effect",
       "No effect: the curves do not differ in the direction the test looks for"},
      {"size --x 1,1 --y 0.70711,0.0001 --r 0.3,0.3 --ratio 1 --fpf-x 0.2,0.5 --fpf-y 0.2,0.5 "
       "--tests area",
       "beyond-limit", "   beyond the search limit: power  .050 at 1000000 negative cases"},
      {"size STUDY.DAT --alternative y-less --tests area", "found", "        106        106"},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string arguments = std::string(c.arguments) + " --alpha 0.05 --method both";
    const PlanOutcome text = RunPlan(workspace, arguments);
    ASSERT_EQ(text.status, 0) << text.err;
    EXPECT_NE(text.out.find(c.text), std::string::npos) << text.out;
    const PlanOutcome csv = RunPlan(workspace, arguments + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    for (const auto& row : CsvRows(csv)) EXPECT_EQ(row.at("outcome"), c.outcome);
    const auto json = nlohmann::json::parse(RunPlan(workspace, arguments + " --format json").out);
    for (const auto& row : json["results"]) EXPECT_EQ(row["outcome"], c.outcome);
  }
}

// At ratio 0.01 the report's count gives 25 and 50 negative cases no positive
// case (0.01f x 50 = 0.49999999), the exact one 50 x 0.01 = 0.5, one case.
TEST(PlanEndToEnd, StudiesWithoutBothKindsOfCaseGetNoPower) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  const std::string power =
      "power STUDY.DAT --ratio 0.01 --sizes 25,50,100 --tests area --alpha 0.05 --method both";
  const PlanOutcome csv = RunPlan(workspace, power + " --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  const auto rows = CsvRows(csv);
  ASSERT_EQ(rows.size(), 6u);
  struct Expected {
    const char* positives;
    const char* outcome;
  };
  // approx at 25, 50, 100, then exact.
  const std::array<Expected, 6> expected{{{"0", "too-few-cases"},
                                          {"0", "too-few-cases"},
                                          {"1", "computed"},
                                          {"0", "too-few-cases"},
                                          {"1", "computed"},
                                          {"1", "computed"}}};
  for (std::size_t r = 0; r < rows.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(rows[r].at("positive_cases"), expected[r].positives);
    EXPECT_EQ(rows[r].at("outcome"), expected[r].outcome);
    EXPECT_EQ(rows[r].at("power") == "NA", expected[r].outcome != std::string("computed"));
  }
  const PlanOutcome text = RunPlan(workspace, power);
  EXPECT_NE(text.out.find(
                "         25           0           0          25          25        -        -\n"),
            std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("- : no power, for a study smaller than the model can describe"),
            std::string::npos);
  const auto json = nlohmann::json::parse(RunPlan(workspace, power + " --format json").out);
  EXPECT_EQ(json["results"][0]["outcome"], "too-few-cases");
  EXPECT_TRUE(json["results"][0]["power"].is_null());
  // A target just above alpha: the smallest study that has a power, never
  // one without a positive case.
  const PlanOutcome size =
      RunPlan(workspace,
              "size STUDY.DAT --ratio 0.01 --tests area --alpha 0.05 --power 0.05 --method both "
              "--format csv");
  ASSERT_EQ(size.status, 0) << size.err;
  for (const auto& row : CsvRows(size)) {
    SCOPED_TRACE(row.at("method"));
    EXPECT_EQ(row.at("outcome"), "found");
    EXPECT_GE(std::stoi(row.at("positive_cases")), 1);
  }
}

// Ratio 0.7 at 25 negative cases: the report's 17 positive cases, from the
// float just below 0.7, and the exact method's 18 = 17.5 rounded half up.
// The exact power is then that of 25 + 18 cases, which ratio 0.72 gives as
// well (25 x 0.72 = 18 exactly): the information per case does not depend
// on the ratio.
TEST(PlanEndToEnd, EachMethodPrintsItsOwnCountOfPositiveCases) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  const std::string power = "power STUDY.DAT --sizes 25 --tests area --alpha 0.05";
  const auto both = CsvRows(RunPlan(workspace, power + " --ratio 0.7 --method both --format csv"));
  ASSERT_EQ(both.size(), 2u);
  EXPECT_EQ(both[0].at("method"), "approx");
  EXPECT_EQ(both[0].at("positive_cases"), "17");
  EXPECT_EQ(both[1].at("positive_cases"), "18");
  const auto same =
      CsvRows(RunPlan(workspace, power + " --ratio 0.72 --method exact --format csv"));
  ASSERT_EQ(same.size(), 1u);
  EXPECT_EQ(same[0].at("positive_cases"), "18");
  EXPECT_EQ(both[1].at("power"), same[0].at("power"));
  const PlanOutcome text = RunPlan(workspace, power + " --ratio 0.7 --method both");
  EXPECT_NE(text.out.find("    POSITIVE    POSITIVE"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("    (approx)     (exact)"), std::string::npos);
  EXPECT_NE(text.out.find("         25          17          18"), std::string::npos);
  const PlanOutcome size = RunPlan(workspace,
                                   "size STUDY.DAT --ratio 0.7 --tests area --alpha 0.05 --power "
                                   "0.2 --method both --format csv");
  const auto sizes = CsvRows(size);
  ASSERT_EQ(sizes.size(), 2u);
  const int negatives = std::stoi(sizes[1].at("negative_cases"));
  EXPECT_EQ(std::stoi(sizes[1].at("positive_cases")), (negatives * 7 + 5) / 10);
}

// S031 loses significance in the 32-bit inversion, and its covariance block
// stays positive definite: the approximate numbers are printed, with a word
// that they may be inaccurate and where to get better ones.
TEST(PlanEndToEnd, LossOfSignificanceWarnsThatTheApproximateNumbersMayBeInaccurate) {
  Workspace workspace;
  workspace.Write("S031.DAT", ReadFile(std::filesystem::path(DERUVIVE_GOLDEN_DIR) / "S031.DAT"));
  const PlanOutcome approx = RunPlan(workspace, "power S031.DAT --tests area --sizes 100");
  ASSERT_EQ(approx.status, 0) << approx.err;
  EXPECT_NE(approx.err.find("loss of significance"), std::string::npos) << approx.err;
  EXPECT_NE(approx.err.find("the approximate method's powers and sizes"), std::string::npos);
  EXPECT_NE(approx.err.find("may be inaccurate; use --method exact"), std::string::npos);
  const auto json = nlohmann::json::parse(
      RunPlan(workspace, "size S031.DAT --tests area --format json --method both").out);
  // And the large-sample formulas do not hold at the sizes found: X's 3
  // categories leave the lowest to almost no actually positive case (90 of
  // 100 simulated studies of 38273 + 38273 could not be fitted).
  ASSERT_EQ(json["warnings"].size(), 2u);
  EXPECT_NE(json["warnings"][0].get<std::string>().find("may be inaccurate"), std::string::npos);
  EXPECT_NE(json["warnings"][1].get<std::string>().find("may be optimistic"), std::string::npos);
  // The exact method does not use the 32-bit inverse.
  const PlanOutcome exact =
      RunPlan(workspace, "power S031.DAT --tests area --sizes 100 --method exact");
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(exact.err.find("loss of significance"), std::string::npos) << exact.err;
}

// A 32-bit inversion that loses significance and leaves a covariance block
// that is not positive definite: every approximate power, size and curve is
// withheld, as the warning says; the exact method gives its own.
TEST(PlanEndToEnd, NoApproximateNumberFromACovarianceThatIsNotPositiveDefinite) {
  Workspace workspace;
  const std::string study =
      " --x 2.823,2.722 --y 1.26,1.955 --r 0.662,-0.424 --ratio 1 --fpf-x 0.52,0.965 "
      "--fpf-y 0.027,0.083,0.209,0.305,0.557,0.603,0.946 --tpf-fpf 0.1 --alpha 0.05 "
      "--method both --tests ";
  const PlanOutcome power =
      RunPlan(workspace, "power" + study + "bivariate,area,tpf --sizes 100,1000 --format csv");
  ASSERT_EQ(power.status, 0) << power.err;
  EXPECT_NE(power.err.find("not positive definite, so the approximate method gives no power "
                           "and no size (shown as not computable)"),
            std::string::npos)
      << power.err;
  const auto powers = CsvRows(power);
  ASSERT_EQ(powers.size(), 12u);
  for (const auto& row : powers) {
    SCOPED_TRACE(row.at("test") + " " + row.at("method") + " " + row.at("negative_cases"));
    const bool approx = row.at("method") == "approx";
    EXPECT_EQ(row.at("outcome"), approx ? "not_computable" : "computed");
    EXPECT_EQ(row.at("power") == "NA", approx);
  }
  const auto sizes =
      CsvRows(RunPlan(workspace, "size" + study + "bivariate,area,tpf --format csv"));
  ASSERT_EQ(sizes.size(), 6u);
  for (const auto& row : sizes) {
    SCOPED_TRACE(row.at("test") + " " + row.at("method"));
    if (row.at("method") == "approx") {
      EXPECT_EQ(row.at("outcome"), "not_computable");
      EXPECT_EQ(row.at("power"), "NA");
    } else {
      EXPECT_NE(row.at("outcome"), "not_computable");
    }
  }
  // One panel, one alpha: the exact curve is drawn, the approximate one not.
  const PlanOutcome plot =
      RunPlan(workspace, "power" + study + "area --sizes 20:400:20 --plot area.svg");
  ASSERT_EQ(plot.status, 0) << plot.err;
  EXPECT_EQ(Count(workspace.Read("area.svg"), "stroke-linejoin:round"), 1);
}

TEST(PlanEndToEnd, BadInputGetsOneMessageAndStatusTwo) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  std::string badLine = kStudy;
  badLine.replace(badLine.find(" .10000   .30000"), 16, " .30000   .10000");
  workspace.Write("BAD.DAT", badLine);
  workspace.Write("SHORT.DAT", "   1.50000    .80000\n");
  struct Case {
    const char* arguments;
    const char* message;
  };
  const std::array<Case, 9> cases{{
      {"power STUDY.DAT --ratio 0",
       "--ratio: the ratio of actually positive to actually negative "
       "cases must be greater than 0"},
      {"power STUDY.DAT --r 1,0.5", "--r: the correlations"},
      {"power STUDY.DAT --x 1e-3,1", "--x: the 'A' and 'B' values of condition X must be written"},
      {"power BAD.DAT",
       "BAD.DAT line 6: the false positive fractions of condition X must be in "
       "strictly increasing order"},
      {"power SHORT.DAT", "SHORT.DAT ends at line 1"},
      {"power --x 1,1", "missing the 'A' and 'B' values of condition Y"},
      {"power STUDY.DAT --alpha 1.5", "--alpha: '1.5' is not an alpha level"},
      {"power STUDY.DAT --sizes 10:5:1", "--sizes: '10:5:1' must run upwards"},
      {"power STUDY.DAT --frobnicate", "frobnicate"},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunPlan(workspace, c.arguments), c.message);
  }
}

TEST(PlanEndToEnd, JsonOfAFileNameThatIsNotUtf8HasTheReplacementCharacter) {
  Workspace workspace;
  workspace.Write(
      "ST\xff"
      "UDY.DAT",
      kStudy);  // a byte that no UTF-8 text holds
  const std::array<const char*, 3> commands{
      "power 'ST\xff"
      "UDY.DAT' --sizes 50",
      "size 'ST\xff"
      "UDY.DAT'",
      "simulate 'ST\xff"
      "UDY.DAT' --sizes 30 --replicates 4 --tests area",
  };
  for (const char* command : commands) {
    SCOPED_TRACE(command);
    const PlanOutcome run = RunPlan(workspace, std::string(command) + " --format json");
    ASSERT_EQ(run.status, 0) << run.err;
    const nlohmann::json j = nlohmann::json::parse(run.out);
    EXPECT_EQ(j["inputs"]["source"], "ST\uFFFDUDY.DAT");
    EXPECT_FALSE(j["results"].empty());
  }
}

TEST(PlanEndToEnd, ARequestPastTheLimitsNeedsLarge) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  struct Case {
    const char* arguments;
    const char* message;
  };
  const std::array<Case, 3> cases{{
      {"power STUDY.DAT --sizes 1:1000000:1 --format json",
       "deruvive-plan: the request gives 24000000 result rows (8 tests x 1 method x 3 alpha "
       "levels x 1000000 sizes), more than 10000000: give --large to run it\n"},
      {"simulate STUDY.DAT --sizes 1:1000000:1 --replicates 10000000",
       "deruvive-plan: the request gives 10000000000000 simulated studies (1000000 sizes x "
       "10000000 studies per size), more than 10000000000: give --large to run it\n"},
      {"simulate STUDY.DAT --sizes 1:1000000:1 --replicates 1",
       "deruvive-plan: the request gives 24000000 result rows (8 tests x 3 alpha levels x "
       "1000000 sizes), more than 10000000: give --large to run it\n"},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PlanOutcome run = RunPlan(workspace, c.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.substr(0, std::string(c.message).size()), c.message);
  }
}

TEST(PlanEndToEnd, OutOfMemoryIsReportedWithStatus1) {
  if (support::kAddressSanitizer || support::kThreadSanitizer) {
    GTEST_SKIP() << "a sanitizer's runtime cannot start under a memory limit";
  }
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // 8000000 rows of results take about 400 MB; at most 300000 KiB may be used.
  const PlanOutcome run = RunPlanUnderLimit(
      workspace, "-v 300000",
      "power STUDY.DAT --sizes 1:1000000:1 --tests all --alpha 0.05 --large --format csv");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "deruvive-plan: out of memory: the request needs more memory than the system gives; "
            "ask for fewer sizes, tests, alpha levels or methods\n");
}

TEST(PlanEndToEnd, HelpAndVersion) {
  Workspace workspace;
  const PlanOutcome help = RunPlan(workspace, "power --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("--sizes"), std::string::npos);
  EXPECT_NE(help.out.find("Examples:"), std::string::npos);
  const PlanOutcome version = RunPlan(workspace, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("deruvive-plan ", 0), 0u);
}

// A short command line builds only what it reads: --version alone writes its
// line before the parser is built, --help alone lists the subcommands by
// their names and help lines alone, and a line that names a subcommand first
// builds that one's options. Each shows what the parser with every
// subcommand whole shows (a second --help or --version makes the line one
// that builds them all), and each subcommand's help line in the listing is
// the one its own help opens with.
TEST(PlanEndToEnd, ShortCommandLinesShowWhatTheWholeParserShows) {
  Workspace workspace;
  const PlanOutcome version = RunPlan(workspace, "--version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, RunPlan(workspace, "--version --version").out);
  const PlanOutcome listing = RunPlan(workspace, "--help");
  EXPECT_EQ(listing.status, 0);
  EXPECT_EQ(listing.out, RunPlan(workspace, "--help --help").out);
  EXPECT_EQ(RunPlan(workspace, "-h").out, listing.out);
  for (const std::string name : {"power", "size", "fit", "simulate", "detectable"}) {
    SCOPED_TRACE(name);
    const PlanOutcome help = RunPlan(workspace, name + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out, RunPlan(workspace, "--help " + name).out);
    const std::string description = help.out.substr(0, help.out.find('\n'));
    std::string line = "  " + name;
    line.append(28 - name.size(), ' ').append(description).append("\n");
    EXPECT_NE(listing.out.find(line), std::string::npos) << listing.out;
  }
}

// Counts the occurrences of `needle` in `text`.
std::size_t Occurrences(const std::string& text, const std::string& needle) {
  std::size_t count = 0;
  for (std::size_t at = text.find(needle); at != std::string::npos;
       at = text.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

TEST(PlanEndToEnd, PlotsAreWrittenInEachFormat) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // Two panels of three alphas by two methods: twelve curves.
  const std::string plot = " --tests bivariate,area --sizes 20:400:20 --method both --plot ";
  for (const char* file : {"power.svg", "power.png", "power.pdf"}) {
    SCOPED_TRACE(file);
    const PlanOutcome power = RunPlan(workspace, "power STUDY.DAT" + plot + file);
    ASSERT_EQ(power.status, 0) << power.err;
    EXPECT_NE(power.out.find("POWER OF THE AREA TEST"), std::string::npos);
  }
  const std::string svg = workspace.Read("power.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_EQ(Occurrences(svg, "stroke-linejoin:round"), 12u);  // one round-joined stroke a curve
  const std::string png = workspace.Read("power.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  const std::string pdf = workspace.Read("power.pdf");
  EXPECT_EQ(pdf.rfind("%PDF", 0), 0u);
  EXPECT_NE(pdf.find("%%EOF"), std::string::npos);
  const PlanOutcome size = RunPlan(workspace, "size STUDY.DAT --tests area --plot size.png");
  EXPECT_EQ(size.status, 0) << size.err;
  EXPECT_TRUE(workspace.Exists("size.png"));
  const PlanOutcome bad = RunPlan(workspace, "power STUDY.DAT --plot power.gif");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_FALSE(workspace.Exists("power.gif"));
}

std::uint32_t PngSide(const std::string& png, std::size_t offset) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    value = value << 8 | static_cast<unsigned char>(png.at(offset + i));
  }
  return value;
}

TEST(PlanEndToEnd, PlotFlagsSetTheTitleTheAxisAndThePage) {
  Workspace workspace;
  std::filesystem::create_directories(workspace.dir() / "studies");
  workspace.Write("studies/STUDY.DAT", kStudy);
  const std::string power = "power studies/STUDY.DAT --tests area --sizes 20:300:20 ";
  // The default title names the study by its file's base name, never its folder.
  ASSERT_EQ(RunPlan(workspace, power + "--plot default.pdf").status, 0);
  const std::string pdf = workspace.Read("default.pdf");
  EXPECT_NE(pdf.find("/Title (Power against study size: STUDY.DAT)"), std::string::npos);
  EXPECT_EQ(pdf.find("studies/"), std::string::npos);
  ASSERT_EQ(RunPlan(workspace, power + "--plot titled.pdf --title 'Figure 2'").status, 0);
  EXPECT_NE(workspace.Read("titled.pdf").find("/Title (Figure 2)"), std::string::npos);
  // 3.5 by 3 inches at 300 dpi.
  const PlanOutcome png = RunPlan(
      workspace, power + "--plot page.png --width 1050 --height 900 --dpi 300 --x-axis total");
  ASSERT_EQ(png.status, 0) << png.err;
  const std::string bytes = workspace.Read("page.png");
  EXPECT_EQ(PngSide(bytes, 16), 1050u);
  EXPECT_EQ(PngSide(bytes, 20), 900u);
  const PlanOutcome svg =
      RunPlan(workspace, "size studies/STUDY.DAT --plot size.svg --width 400 --height 600");
  ASSERT_EQ(svg.status, 0) << svg.err;
  EXPECT_NE(workspace.Read("size.svg").find("width=\"400pt\" height=\"600pt\""), std::string::npos);
  const PlanOutcome simulated =
      RunPlan(workspace,
              "simulate studies/STUDY.DAT --tests area --sizes 50,100 --replicates 20 "
              "--plot simulated.svg --x-axis total --title ''");
  EXPECT_EQ(simulated.status, 0) << simulated.err;
  EXPECT_TRUE(workspace.Exists("simulated.svg"));
}

TEST(PlanEndToEnd, BadPlotFlagsGetStatusTwoNamingTheFlagAndMakeNoFile) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  struct Case {
    const char* arguments;
    const char* says;
  };
  const std::array<Case, 8> cases{{
      {"power STUDY.DAT --plot p.png --width 0", "--width: '0' is not a whole number"},
      {"power STUDY.DAT --plot p.png --dpi abc", "--dpi: 'abc' is not a whole number"},
      {"size STUDY.DAT --plot p.png --x-axis other", "--x-axis: 'other' is not a size axis"},
      {"power STUDY.DAT --plot p.svg --dpi 300", "--dpi: only a PNG plot has pixels"},
      {"power STUDY.DAT --title Power", "--title: goes with --plot FILE"},
      {"power STUDY.DAT --plot p.png --height 50", "--height: 50 pixels is too low"},
      {"power STUDY.DAT --plot p.pdf --width 100", "--width: 100 points is too narrow"},
      {"simulate STUDY.DAT --plot p.png --replicates 10 --width 20",
       "--width: 20 pixels is too narrow"},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const PlanOutcome outcome = RunPlan(workspace, c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind(std::string("deruvive-plan: ") + c.says, 0), 0u) << outcome.err;
    EXPECT_EQ(Occurrences(outcome.err, "\n"), 1u) << outcome.err;
    EXPECT_FALSE(workspace.Exists("p.png") || workspace.Exists("p.svg") ||
                 workspace.Exists("p.pdf"));
  }
}

TEST(PlanEndToEnd, APlotThatCannotBeWrittenKeepsTheOldOneAndLeavesNoOther) {
  if (support::kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer ends the process on SIGXFSZ";
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  workspace.Write("power.svg", "the old plot\n");
  // No file may grow past 0 bytes (ulimit -f 0).
  const PlanOutcome old = RunPlanUnderLimit(workspace, "-f 0", "power STUDY.DAT --plot power.svg");
  EXPECT_EQ(old.status, 1);
  EXPECT_NE(old.err.find("deruvive-plan: cannot write the plot file \"power.svg\": File too "
                         "large\n"),
            std::string::npos)
      << old.err;
  EXPECT_EQ(workspace.Read("power.svg"), "the old plot\n");
  const PlanOutcome fresh = RunPlanUnderLimit(workspace, "-f 0", "size STUDY.DAT --plot size.png");
  EXPECT_EQ(fresh.status, 1);
  EXPECT_NE(fresh.err.find("\"size.png\": File too large"), std::string::npos) << fresh.err;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(workspace.dir())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"STUDY.DAT", "power.svg"}));
}

TEST(PlanEndToEnd, AFailedWriteIsReported) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  const std::string command = "cd '" + workspace.dir().string() + "' && '" + DERUVIVE_PLAN_BINARY +
                              "' power STUDY.DAT > /dev/full 2> .err";
  const int raw = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, 1);
  EXPECT_NE(workspace.Read(".err").find("cannot write"), std::string::npos);
}

}  // namespace
}  // namespace deruvive::e2e

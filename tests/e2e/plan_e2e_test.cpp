// The planning command through the real binaries: its approximate power is
// the report's to the last printed digit, its size search brackets the
// target, its results parse as CSV and JSON, and bad input gets one message
// and status 2 with nothing on standard output.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/fixed_field.h"
#include "support/parameters.h"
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
              fields[7] == "NA" ? "*****" : FormatF(std::stof(fields[7]), 5, 3);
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

TEST(PlanEndToEnd, EqualAreasLeaveTheAreaTestUnreachable) {
  Workspace workspace;
  // 1 / sqrt(1 + 1) = 0.70711 / sqrt(1 + 0): the two areas are equal.
  const PlanOutcome size = RunPlan(workspace,
                                   "size --x 1,1 --y 0.70711,0.0001 --r 0.3,0.3 --ratio 1 "
                                   "--fpf-x 0.2,0.5 --fpf-y 0.2,0.5 --tests area --alpha 0.05");
  ASSERT_EQ(size.status, 0) << size.err;
  EXPECT_NE(size.out.find("not reachable"), std::string::npos) << size.out;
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
    const PlanOutcome outcome = RunPlan(workspace, c.arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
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

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;  // it reserves far more address space than a limit allows
#else
constexpr bool kAddressSanitizer = false;
#endif

TEST(PlanEndToEnd, OutOfMemoryIsReportedWithStatus1) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer cannot start under a memory limit";
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // 400000 rows of JSON take about 900 MB; at most 500000 KiB may be used.
  const PlanOutcome run = RunPlanUnderLimit(
      workspace, "-v 500000",
      "power STUDY.DAT --sizes 1:400000:1 --tests bivariate --alpha 0.05 --format json");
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

TEST(PlanEndToEnd, APlotThatCannotBeWrittenKeepsTheOldOneAndLeavesNoOther) {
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

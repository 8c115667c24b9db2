// deruvive-plan simulate through the real binary: the same seed gives the
// same output byte for byte on one thread and on four, a run stopped by
// Ctrl-C, SIGTERM or SIGHUP reports what it did as partial with status 128 +
// the signal's number, and bad options get one message and status 2.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/parameters.h"
#include "support/refusal.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

constexpr const char* kStudy = support::kExampleInputFile;

TEST(SimulateCommand, SameSeedGivesTheSameOutputOnOneThreadAndOnFour) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  for (const char* format : {"text", "csv", "json"}) {
    SCOPED_TRACE(format);
    const std::string arguments = std::string(
                                      "simulate STUDY1.DAT --sizes 25,60 --replicates 40 "
                                      "--seed 77 --format ") +
                                  format;
    const PlanOutcome one = RunPlan(workspace, arguments + " --threads 1");
    const PlanOutcome four = RunPlan(workspace, arguments + " --threads 4");
    EXPECT_EQ(one.status, 0) << one.err;
    EXPECT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(one.err, "");  // no progress bar when standard error is not a terminal
    EXPECT_FALSE(one.out.empty());
    EXPECT_EQ(one.out, four.out);
  }
}

TEST(SimulateCommand, JsonHoldsEveryRowWithItsPredictionsAndTheFits) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const PlanOutcome run =
      RunPlan(workspace,
              "simulate STUDY1.DAT --sizes 30,90 --replicates 25 --alpha 0.05,0.1 --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["command"], "simulate");
  EXPECT_EQ(j["simulation"]["complete"], true);
  EXPECT_EQ(j["simulation"]["seed"], 1);
  EXPECT_EQ(j["simulation"]["studiesDone"], 50);
  ASSERT_EQ(j["fits"].size(), 2U);
  // 8 tests (bivariate, area, TPF at six FPFs) x 2 alphas x 2 sizes.
  ASSERT_EQ(j["results"].size(), 32U);
  for (const nlohmann::json& row : j["results"]) {
    EXPECT_EQ(row["studies"], 25);
    EXPECT_EQ(row["complete"], true);
    const int rejections = row["rejections"];
    const int untested = row["notTested"];
    EXPECT_DOUBLE_EQ(row["simulatedPower"].get<double>(), rejections / 25.0);
    EXPECT_DOUBLE_EQ(row["testedPower"].get<double>(), rejections / (25.0 - untested));
    // An interval of some width around every simulated power, even 0 or 1.
    for (const char* power : {"simulated", "tested"}) {
      SCOPED_TRACE(power);
      const double p = row[std::string(power) + "Power"];
      const auto interval = row[std::string(power) + "Ci95"].get<std::vector<double>>();
      ASSERT_EQ(interval.size(), 2U);
      EXPECT_LE(interval[0], p);
      EXPECT_GE(interval[1], p);
      EXPECT_GT(interval[1] - interval[0], 0.05);
    }
    EXPECT_TRUE(row["predicted"]["approx"].is_number());
    EXPECT_TRUE(row["predicted"]["exact"].is_number());
  }
}

// Seeding 2, the multinomial draw of each table, is the default and says so
// in JSON; --seeding 1 draws a latent pair per case, and gives again the
// studies that the per-case draws gave the README's example (seed 1): these
// rows are what that example printed before the multinomial draw.
TEST(SimulateCommand, SeedingOneGivesThePerCaseStudiesAndTwoIsTheDefault) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const std::string example =
      "simulate STUDY1.DAT --sizes 100,200 --tests bivariate,area --alpha 0.05 --replicates 400 "
      "--seed 1";
  const PlanOutcome perCase = RunPlan(workspace, example + " --seeding 1");
  const PlanOutcome perTable = RunPlan(workspace, example);
  ASSERT_EQ(perCase.status, 0) << perCase.err;
  ASSERT_EQ(perTable.status, 0) << perTable.err;
  EXPECT_NE(perCase.out.find(
                "      100       100     200   0.05    .583   .589    .568  .0248    .517-.617"),
            std::string::npos)
      << perCase.out;
  EXPECT_NE(perCase.out.find(
                "      200       200     400   0.05    .900   .886    .915  .0139    .883-.940"),
            std::string::npos)
      << perCase.out;
  EXPECT_NE(perCase.out.find("SIMULATION: 400 STUDIES PER SIZE, SEED 1, SEEDING 1\n"),
            std::string::npos);
  EXPECT_NE(perTable.out.find("SIMULATION: 400 STUDIES PER SIZE, SEED 1, SEEDING 2\n"),
            std::string::npos);
  EXPECT_NE(perCase.out, perTable.out);
  EXPECT_EQ(RunPlan(workspace, example + " --seeding 2").out, perTable.out);
  for (const char* seeding : {"", " --seeding 1"}) {
    SCOPED_TRACE(seeding);
    const PlanOutcome json = RunPlan(workspace, example + seeding + " --format json");
    ASSERT_EQ(json.status, 0) << json.err;
    EXPECT_EQ(nlohmann::json::parse(json.out)["simulation"]["seeding"], *seeding == 0 ? 2 : 1);
  }
}

TEST(SimulateCommand, NullGivesYTheCurveOfXAndReportsTheSize) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const PlanOutcome run =
      RunPlan(workspace, "simulate STUDY1.DAT --null --sizes 50 --replicates 20 --tests bivariate");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("AY=1.500 BY=.800"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("SIZE OF THE BIVARIATE TEST"), std::string::npos) << run.out;
  // With identical curves the exact prediction is alpha itself.
  EXPECT_NE(run.out.find("0.05    .049   .050"), std::string::npos) << run.out;
}

TEST(SimulateCommand, BadOptionsGetOneMessageAndStatus2) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const std::array<const char*, 7> kArguments{"--replicates 0", "--seed -1",   "--seed 1x",
                                              "--threads 0",    "--seeding 0", "--seeding 3",
                                              "--method exact"};
  for (const char* arguments : kArguments) {
    SCOPED_TRACE(arguments);
    ExpectRefused(RunPlan(workspace, std::string("simulate STUDY1.DAT ") + arguments),
                  "deruvive-plan: ");
  }
  ExpectRefused(RunPlan(workspace, "simulate STUDY1.DAT --plot power.gif"),
                "must end in .svg, .png or .pdf");
}

TEST(SimulateCommand, PlotsThePredictedCurvesWithTheSimulatedPoints) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const PlanOutcome run = RunPlan(workspace,
                                  "simulate STUDY1.DAT --sizes 50,100 --tests area --alpha 0.05 "
                                  "--replicates 40 --threads 2 --plot sim.svg");
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string svg = workspace.Read("sim.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  // Two predicted curves (approx and exact) are drawn as lines; the simulated
  // points have none.
  std::size_t curves = 0;
  for (std::size_t at = svg.find("stroke-linejoin:round"); at != std::string::npos;
       at = svg.find("stroke-linejoin:round", at + 1)) {
    ++curves;
  }
  EXPECT_EQ(curves, 2u);
}

// Whether `pid` has a handler installed for `signal` (its SigCgt mask, Linux).
bool Catches(pid_t pid, int signal) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const unsigned long long mask = std::stoull(line.substr(7), nullptr, 16);
    return (mask >> (signal - 1)) & 1ULL;
  }
  return false;
}

// Starts the program in `dir` with standard output and error in files, sends
// it `signal` once it catches the signal and has worked for a while, and
// returns its exit status.
int InterruptedRun(const Workspace& workspace, const std::vector<std::string>& arguments,
                   int signal = SIGINT) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(workspace.dir().c_str()) != 0) ::_exit(127);
    if (std::freopen(".plan-out", "w", stdout) == nullptr) ::_exit(127);
    if (std::freopen(".plan-err", "w", stderr) == nullptr) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(DERUVIVE_PLAN_BINARY)};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(DERUVIVE_PLAN_BINARY, argv.data());
    ::_exit(127);
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!Catches(pid, signal) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  ::kill(pid, signal);
  int raw = 0;
  ::waitpid(pid, &raw, 0);
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(SimulateCommand, InterruptReportsPartialResultsWithStatus128PlusTheSignal) {
  struct Row {
    int signal;
    int status;
    const char* says;
  };
  // Ctrl-C, `timeout` or `kill`, and a terminal that closed.
  const std::array<Row, 3> rows{{
      {SIGINT, 130, "interrupted by Ctrl-C (SIGINT): "},
      {SIGTERM, 143, "interrupted by SIGTERM: "},
      {SIGHUP, 129, "interrupted by SIGHUP: "},
  }};
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.status);
    // Far more studies than can be done before the signal.
    const int status = InterruptedRun(workspace,
                                      {"simulate", "STUDY1.DAT", "--replicates", "10000000",
                                       "--threads", "2", "--format", "json"},
                                      row.signal);
    ASSERT_EQ(status, row.status);
    const nlohmann::json j = nlohmann::json::parse(workspace.Read(".plan-out"));
    EXPECT_EQ(j["simulation"]["complete"], false);
    const long long done = j["simulation"]["studiesDone"];
    EXPECT_GT(done, 0);
    EXPECT_LT(done, j["simulation"]["studiesRequested"].get<long long>());
    // Only the first size was reached, and nothing is marked complete.
    ASSERT_EQ(j["fits"].size(), 1U);
    EXPECT_EQ(j["fits"][0]["complete"], false);
    EXPECT_EQ(j["fits"][0]["studies"], done);
    EXPECT_EQ(j["results"].size(), 24U);  // 8 tests x 3 alphas at one size
    for (const nlohmann::json& result : j["results"]) {
      EXPECT_EQ(result["complete"], false);
      EXPECT_EQ(result["studies"], done);
    }
    const std::string err = workspace.Read(".plan-err");
    EXPECT_NE(err.find("deruvive-plan: " + std::string(row.says) + std::to_string(done) + " of "),
              std::string::npos)
        << err;
  }

  const int textStatus =
      InterruptedRun(workspace,
                     {"simulate", "STUDY1.DAT", "--replicates", "10000000", "--threads", "2",
                      "--tests", "bivariate", "--alpha", "0.05"},
                     SIGTERM);
  ASSERT_EQ(textStatus, 143);
  const std::string text = workspace.Read(".plan-out");
  EXPECT_EQ(text.rfind("PARTIAL RESULTS: the run was interrupted after ", 0), 0U) << text;
  EXPECT_EQ(Count(text, "  partial\n"), 2);  // the fit line and the power line of the one size
}

// Ratio 0.7 at 25 negative cases: the studies are drawn with the exact
// method's 18 positive cases (17.5 rounded half up), the approximate
// prediction is the report's, for its 17; the exact prediction is that of
// 25 + 18 cases, as the power command gives it for ratio 0.72 (25 x 0.72 = 18).
TEST(SimulateCommand, StudiesHaveTheExactCountAndApproxNamesItsOwn) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kStudy);
  const std::string common = " STUDY1.DAT --sizes 25 --tests area --alpha 0.05";
  const PlanOutcome run =
      RunPlan(workspace, "simulate" + common + " --ratio 0.7 --replicates 20 --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const nlohmann::json j = nlohmann::json::parse(run.out);
  EXPECT_EQ(j["fits"][0]["positiveCases"], 18);
  ASSERT_EQ(j["results"].size(), 1U);
  const nlohmann::json& row = j["results"][0];
  EXPECT_EQ(row["positiveCases"], 18);
  EXPECT_EQ(row["predicted"]["approxPositiveCases"], 17);
  const PlanOutcome exact =
      RunPlan(workspace, "power" + common + " --ratio 0.72 --method exact --format json");
  ASSERT_EQ(exact.status, 0) << exact.err;
  EXPECT_EQ(row["predicted"]["exact"], nlohmann::json::parse(exact.out)["results"][0]["power"]);
  const PlanOutcome text = RunPlan(workspace, "simulate" + common + " --ratio 0.7 --replicates 20");
  EXPECT_NE(text.out.find("17 rather than 18 at 25 negative cases"), std::string::npos) << text.out;
}

}  // namespace
}  // namespace deruvive::e2e

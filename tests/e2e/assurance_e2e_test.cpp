// --assurance through the real program on the example pilot: the point
// results unchanged beside the draws' columns, the same bytes on any number
// of threads, the sizes' percentiles in order and every draw accounted for,
// the refusals, and fit's covariance on the scales its intervals use.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/refusal.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// Runs the planning program on a copy of the example pilot and checks what it prints. Googletest
// builds a new fixture for every test, so SetUp writes pilot.csv into that test's own workspace
// and the command lines can name it without a path. RunPlan returns the status, output and error
// text. The tests check the status before they parse CSV or JSON, so a failed run shows its error
// text instead of a parse failure.
class AssuranceE2e : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ifstream pilot(std::filesystem::path(DERUVIVE_SOURCE_DIR) / "examples" / "pilot.csv");
    std::stringstream text;
    text << pilot.rdbuf();
    ws_.Write("pilot.csv", text.str());
  }
  Workspace ws_;
};

using Row = support::CsvRow;
using support::CsvRows;

TEST_F(AssuranceE2e, SizeKeepsThePointRowsAndIsTheSameOnAnyThreadCount) {
  // The trailing space matters: the options of each run are appended directly to this string.
  const std::string study = "size --pilot pilot.csv --tests bivariate,area --alpha 0.05 ";
  const PlanOutcome point = RunPlan(ws_, study + "--format csv");
  const PlanOutcome one = RunPlan(ws_, study + "--assurance 300 --threads 1 --format csv");
  const PlanOutcome three = RunPlan(ws_, study + "--assurance 300 --threads 3 --format csv");
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(three.status, 0) << three.err;
  EXPECT_EQ(one.out, three.out);
  ASSERT_EQ(point.status, 0) << point.err;
  const std::vector<Row> rows = CsvRows(one.out);
  const std::vector<Row> pointRows = CsvRows(point.out);
  ASSERT_EQ(rows.size(), 2u) << one.out;
  ASSERT_EQ(pointRows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    // The loop walks the point run's columns, so the draws' run may add columns but may not drop
    // or alter one.
    for (const auto& [name, value] : pointRows[i]) EXPECT_EQ(rows[i].at(name), value) << name;
    const int median = std::stoi(rows[i].at("size_median"));
    const int p80 = std::stoi(rows[i].at("size_p80"));
    const int p90 = std::stoi(rows[i].at("size_p90"));
    EXPECT_LE(median, p80);
    EXPECT_LE(p80, p90);
    // The pilot's uncertainty spreads the sizes about the point size.
    const int pointSize = std::stoi(rows[i].at("negative_cases"));
    // With the next check, this holds the median strictly between half and twice the point size: a
    // point size of 100 admits 51 to 199. Doubling the median avoids integer division.
    EXPECT_LT(median, 2 * pointSize);
    EXPECT_GT(2 * median, pointSize);
    // The percentiles above may tie, but the 90th must exceed the median, so draws that all gave
    // one size would fail.
    EXPECT_GT(p90, median);
    // The 300 is the count given to --assurance above; change them together.
    EXPECT_EQ(std::stoi(rows[i].at("size_found")) + std::stoi(rows[i].at("size_not_found")), 300);
    const double assurance = std::stod(rows[i].at("assurance"));
    EXPECT_GT(assurance, 0.5);
    EXPECT_LT(assurance, 0.9);
    EXPECT_GT(std::stod(rows[i].at("assurance_se")), 0.0);
  }
  // If the seed were ignored, equal bytes across thread counts would prove little; another seed
  // must change the output.
  const PlanOutcome otherSeed =
      RunPlan(ws_, study + "--assurance 300 --seed 2 --threads 2 --format csv");
  EXPECT_NE(otherSeed.out, one.out);
}

TEST_F(AssuranceE2e, PowerGivesTheMeanPowerInEveryFormat) {
  const std::string study =
      "power --pilot pilot.csv --tests area --alpha 0.05 --sizes 50,100 --assurance 200 ";
  const PlanOutcome json = RunPlan(ws_, study + "--format json");
  ASSERT_EQ(json.status, 0) << json.err;
  const nlohmann::json j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["assurance"]["draws"], 200);
  // No --seed is given, so this is the default, reported as the seed used.
  EXPECT_EQ(j["assurance"]["seed"], 1);
  ASSERT_EQ(j["results"].size(), 2u);
  // Starting at zero requires a positive mean at 50 cases, then a larger one at 100; the results
  // must therefore come in the order of --sizes.
  double previous = 0.0;
  for (const nlohmann::json& row : j["results"]) {
    const double mean = row["assurance"]["power"].get<double>();
    EXPECT_GT(mean, previous);  // the mean of powers that rise with the size
    previous = mean;
    EXPECT_EQ(row["assurance"]["draws"], 200);
  }
  const PlanOutcome text = RunPlan(ws_, study);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("ASSURANCE: THE MEAN POWER OVER THE PILOT'S UNCERTAINTY"),
            std::string::npos);
}

TEST_F(AssuranceE2e, RefusesWhatItCannotDraw) {
  // A parameter file holds no ratings, so it gives --assurance nothing to draw from, just like
  // parameters typed as options.
  ws_.Write("study.dat", "1.0 1.0\n1.2 1.0\n.5 .5\n1\n3\n.1 .5\n3\n.1 .5\n");
  // Each command is paired with the option its refusal must name. Counts of 0 and 1000001 are
  // refused as counts, while 1000000 is refused only for the work it makes over many sizes, under
  // --large. A seed or thread count without --assurance is refused too.
  const struct {
    const char* arguments;
    const char* flag;
  } cases[] = {
      {"power --assurance 10 --x 1,1 --y 1.2,1 --r 0.5,0.5 --fpf-x 0.1,0.5 --fpf-y 0.1,0.5",
       "--assurance"},
      {"size study.dat --assurance 10", "--assurance"},
      {"power --pilot pilot.csv --assurance 0", "--assurance"},
      {"size --pilot pilot.csv --assurance 1000001", "--assurance"},
      {"power --pilot pilot.csv --seed 3", "--seed"},
      {"power --pilot pilot.csv --threads 3", "--threads"},
      {"power --pilot pilot.csv --assurance 1000000 --sizes 1:20:1", "--large"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ExpectRefused(RunPlan(ws_, c.arguments), c.flag);
  }
}

// The covariance on the intervals' scales is the delta method's image of the
// standard errors fit reports: SE(ln b) = SE(b) / b, SE(atanh r) = SE(r) /
// (1 - r^2).
TEST_F(AssuranceE2e, FitGivesTheCovarianceOnTheIntervalsScales) {
  const PlanOutcome r = RunPlan(ws_, "fit pilot.csv --format json");
  ASSERT_EQ(r.status, 0) << r.err;
  const nlohmann::json j = nlohmann::json::parse(r.out);
  const nlohmann::json& c = j["covariance"];
  const std::vector<std::string> names = c["parameters"];
  // This also guards the indexing by position below, which reaches index 6.
  ASSERT_EQ(names.size(), 14u);  // 6 + 4 + 4 cutoffs of the 5 x 5 pilot
  // Looked up by name, because the covariance uses other names for transformed parameters, such as
  // log_bX for bX.
  std::map<std::string, std::pair<double, double>> estimates;
  for (const nlohmann::json& e : j["estimates"]) {
    estimates[e["name"]] = {e["estimate"].get<double>(), e["standardError"].get<double>()};
  }
  const auto sd = [&c](std::size_t i) { return std::sqrt(c["matrix"][i][i].get<double>()); };
  for (std::size_t a = 0; a < names.size(); ++a) {
    for (std::size_t b = 0; b < names.size(); ++b) {
      EXPECT_DOUBLE_EQ(c["matrix"][a][b].get<double>(), c["matrix"][b][a].get<double>());
    }
  }
  // The index is the position in the covariance's parameters and matrix; the two names are those
  // used there and in the estimates.
  const struct {
    std::size_t index;
    const char* name;
    const char* estimate;
    int scale;  // 0 as it is, 1 log, 2 atanh
  } cases[] = {{0, "aX", "aX", 0},
               {1, "log_bX", "bX", 1},
               {3, "log_bY", "bY", 1},
               {4, "atanh_rNegative", "rNegative", 2},
               {5, "atanh_rPositive", "rPositive", 2},
               {6, "cutoffX1", "cutoffX1", 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(names[k.index], k.name);
    const auto [value, se] = estimates.at(k.estimate);
    // An estimate of 0.8 with standard error 0.04 gives 0.05 on the log scale; 0.5 with 0.03 gives
    // 0.03 / 0.75 = 0.04 on the atanh scale.
    const double expected = k.scale == 0   ? se
                            : k.scale == 1 ? se / value
                                           : se / (1 - value * value);
    EXPECT_NEAR(sd(k.index), expected, 1e-9 * expected);
    const double mean = c["estimates"][k.index].get<double>();
    // The tolerance is absolute here because a transformed estimate can be negative or near zero:
    // ln 0.8 is about -0.223.
    EXPECT_NEAR(mean,
                k.scale == 0   ? value
                : k.scale == 1 ? std::log(value)
                               : std::atanh(value),
                1e-12);
  }
}

}  // namespace
}  // namespace deruvive::e2e

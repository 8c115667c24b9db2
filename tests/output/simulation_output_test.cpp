// The simulated power as it is written: the Monte Carlo standard error and
// the Clopper-Pearson interval, the CSV row of a result with studies left
// untested, and the marks of a partial run in the text.
#include "output/simulation_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/example_model.h"
#include "support/parameters.h"

namespace deruvive::simulation {
namespace {

TEST(Estimate, IsTheBinomialProportionWithItsStandardError) {
  struct Row {
    int count, studies;
    double value, standardError;
  };
  constexpr std::array<Row, 4> kRows{{
      {25, 100, 0.25, 0.043301270189221933},  // sqrt(0.25 0.75 / 100)
      {0, 40, 0.0, 0.0},
      {40, 40, 1.0, 0.0},
      {1, 3, 1.0 / 3.0, 0.27216552697590868},  // sqrt(2 / 27)
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.count << " of " << row.studies);
    const Proportion p = Estimate(row.count, row.studies);
    EXPECT_DOUBLE_EQ(p.value, row.value);
    EXPECT_NEAR(p.standardError, row.standardError, 1e-16);
  }
  const Proportion none = Estimate(0, 0);
  for (const double v : {none.value, none.standardError, none.lower, none.upper}) {
    EXPECT_TRUE(std::isnan(v));
  }
}

// P(X >= x) and P(X <= x) for X binomial (n, p), summed term by term.
double TailFrom(int x, int n, double p) {
  double sum = 0.0;
  for (int k = x; k <= n; ++k) {
    sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                    k * std::log(p) + (n - k) * std::log1p(-p));
  }
  return sum;
}
double TailTo(int x, int n, double p) {
  return x == n ? 1.0 : 1.0 - TailFrom(x + 1, n, p);
}

TEST(Estimate, IntervalBoundsLeaveTwoAndAHalfPercentInEachBinomialTail) {
  struct Row {
    int count, studies;
  };
  constexpr std::array<Row, 8> kRows{{
      {1, 10},
      {5, 20},
      {9, 10},
      {25, 100},
      {500, 1000},
      {3, 10000},
      {9990, 10000},
      {37, 40},
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.count << " of " << row.studies);
    const Proportion p = Estimate(row.count, row.studies);
    EXPECT_LT(p.lower, p.value);
    EXPECT_GT(p.upper, p.value);
    EXPECT_NEAR(TailFrom(row.count, row.studies, p.lower), 0.025, 1e-10);
    EXPECT_NEAR(TailTo(row.count, row.studies, p.upper), 0.025, 1e-10);
  }
}

TEST(Estimate, IntervalOfNoneOrAllHasItsClosedForm) {
  // 0 of n: P(X = 0) = (1 - upper)^n = 0.025; n of n: lower^n = 0.025.
  for (const int n : {1, 4, 40, 1000, 10000000}) {
    SCOPED_TRACE(n);
    const Proportion none = Estimate(0, n);
    EXPECT_EQ(none.standardError, 0.0);
    EXPECT_EQ(none.lower, 0.0);
    EXPECT_NEAR(none.upper, -std::expm1(std::log(0.025) / n), 1e-15);
    const Proportion all = Estimate(n, n);
    EXPECT_EQ(all.standardError, 0.0);
    EXPECT_NEAR(all.lower, std::exp(std::log(0.025) / n), 1e-15);
    EXPECT_EQ(all.upper, 1.0);
  }
}

// One bivariate row at 50 cases: 40 studies of 50 asked for, 4 not fitted, 5
// not tested, 9 rejections.
SimulationReport PartialReport() {
  SimulationReport report{
      {"simulate",
       "",
       "",
       support::ModelOf(support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f,
                                                {0.1f, 0.3f, 0.6f}, {0.2f, 0.5f})),
       {},
       {}},
      0,
      0,
      false,
      {},
      {}};
  report.seed = 9;
  report.replicates = 50;
  report.sizes = {{50, 50}, {100, 100}};
  report.result.studiesDone = 40;
  report.result.studiesRequested = 100;
  report.result.sizes.resize(2);
  report.result.sizes[0].studies = 40;
  report.result.sizes[0].outcomes[static_cast<std::size_t>(fit::FitOutcome::kConverged)] = 36;
  report.result.sizes[0].outcomes[static_cast<std::size_t>(fit::FitOutcome::kEmptyCategory)] = 4;
  report.result.sizes[0].convergedIterations = 180;
  return report;
}

SimulatedRow PartialRow() {
  SimulatedRow row;
  row.alpha = 0.05;
  row.negativeCases = 50;
  row.positiveCases = 50;
  row.approxPositiveCases = 49;
  row.approxPower = 0.25;
  row.exactPower = 0.3126;
  row.studies = 40;
  row.notFitted = 4;
  row.tested = 35;
  row.rejections = 9;
  return row;
}

std::vector<std::string> Fields(const std::string& record) {
  std::vector<std::string> fields;
  std::stringstream line(record);
  for (std::string field; std::getline(line, field, ',');) fields.push_back(field);
  return fields;
}

TEST(WriteSimulationResults, CsvRowCountsTheUntestedStudiesBothWays) {
  std::ostringstream out;
  WriteSimulationResults(out, output::Format::kCsv, PartialReport(), {PartialRow()});
  const std::string text = out.str();
  const std::size_t headerEnd = text.find("\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  ASSERT_EQ(text.substr(text.size() - 2), "\r\n");
  const std::vector<std::string> header = Fields(text.substr(0, headerEnd));
  const std::vector<std::string> row =
      Fields(text.substr(headerEnd + 2, text.size() - headerEnd - 4));
  ASSERT_EQ(row.size(), header.size());
  const std::array<std::string, 12> kExact{"bivariate", "NA",   "two-sided", "0.05", "50", "50",
                                           "49",        "0.25", "0.3126",    "40",   "4",  "5"};
  for (std::size_t c = 0; c < kExact.size(); ++c) {
    SCOPED_TRACE(header[c]);
    EXPECT_EQ(row[c], kExact[c]);
  }
  // 9 of all 40 studies, and 9 of the 35 tested: power, standard error and
  // the bounds that leave 2.5 % in each binomial tail.
  const std::array<std::string, 8> kNames{
      "simulated_power", "simulated_se", "simulated_ci_lower", "simulated_ci_upper",
      "tested_power",    "tested_se",    "tested_ci_lower",    "tested_ci_upper"};
  const std::array<double, 4> kEstimates{0.225, std::sqrt(0.225 * 0.775 / 40), 9.0 / 35.0,
                                         std::sqrt(9.0 * 26.0 / (35.0 * 35.0 * 35.0))};
  for (std::size_t part = 0; part < 2; ++part) {
    const std::size_t c = 12 + 4 * part;
    const int studies = part == 0 ? 40 : 35;
    EXPECT_EQ(header[c], kNames[4 * part]);
    EXPECT_NEAR(std::stod(row[c]), kEstimates[2 * part], 1e-15);
    EXPECT_EQ(header[c + 1], kNames[4 * part + 1]);
    EXPECT_NEAR(std::stod(row[c + 1]), kEstimates[2 * part + 1], 1e-15);
    EXPECT_EQ(header[c + 2], kNames[4 * part + 2]);
    EXPECT_NEAR(TailFrom(9, studies, std::stod(row[c + 2])), 0.025, 1e-10);
    EXPECT_EQ(header[c + 3], kNames[4 * part + 3]);
    EXPECT_NEAR(TailTo(9, studies, std::stod(row[c + 3])), 0.025, 1e-10);
  }
  EXPECT_EQ(header[header.size() - 2], "complete");
  EXPECT_EQ(row[row.size() - 2], "false");
  EXPECT_EQ(header.back(), "total_cases");
  EXPECT_EQ(row.back(), "100");
}

TEST(WriteSimulationResults, TextOfAPartialRunIsMarkedAtBothEndsAndOnEveryRow) {
  std::ostringstream out;
  WriteSimulationResults(out, output::Format::kText, PartialReport(), {PartialRow()});
  const std::string text = out.str();
  const std::string note = "PARTIAL RESULTS: the run was interrupted after 40 of its 100 studies";
  EXPECT_EQ(text.rfind(note, 0), 0U) << text;
  EXPECT_NE(text.find("\n" + note), std::string::npos) << text;
  EXPECT_NE(text.find("       50        50       100        40         0        36           4  "
                      "       5.0  4 empty category  partial\n"),
            std::string::npos)
      << text;
  // The intervals of 9 of 40 and of 9 of 35, by bisection on the binomial
  // tails: .10840 to .38451, .12489 to .43256.
  EXPECT_NE(
      text.find("       50        50     100   0.05    .250   .313    .225  .0660    .108-.385    "
                "     5   .257  .0739    .125-.433  partial\n"),
      std::string::npos)
      << text;
  // The size not reached is left out.
  EXPECT_EQ(text.find("      100       100"), std::string::npos) << text;
}

}  // namespace
}  // namespace deruvive::simulation

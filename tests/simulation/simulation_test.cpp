// The simulation of fitted and tested studies: the same counts on any number
// of threads, a stopped run that has done exactly the first studies, the
// rejection rules, and two statistical checks against the exact model: the
// size of every test with identical curves, and the distribution of the
// bivariate statistic against the noncentral chi-square it should follow.
#include "simulation/simulation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <boost/math/distributions/non_central_chi_squared.hpp>
#include <cmath>
#include <limits>
#include <vector>

#include "exact/exact_plan.h"

namespace deruvive::simulation {
namespace {

constexpr std::array<double, 3> kFpfsX{0.1, 0.3, 0.6};
constexpr std::array<double, 2> kFpfsY{0.2, 0.5};
constexpr std::array<float, 6> kTpfFpfs{0.02f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f};

std::vector<deruvive::Test> AllTests() {
  std::vector<deruvive::Test> tests{{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float f : kTpfFpfs) tests.push_back({TestKind::kTpf, f});
  return tests;
}

// The README's example study (4 by 3 categories), with Y's curve as given.
SimulationRequest ExampleRequest(double aY, double bY) {
  SimulationRequest request;
  request.model = exact::FromFpfs({1.5, 0.8, aY, bY}, 0.3, 0.5, kFpfsX, kFpfsY);
  request.tests = AllTests();
  request.alphas = {0.01, 0.05, 0.10};
  return request;
}

void ExpectSameCounts(const SimulationResult& a, const SimulationResult& b) {
  EXPECT_EQ(a.studiesDone, b.studiesDone);
  EXPECT_EQ(a.tested, b.tested);
  EXPECT_EQ(a.rejections, b.rejections);
  ASSERT_EQ(a.sizes.size(), b.sizes.size());
  for (std::size_t s = 0; s < a.sizes.size(); ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(a.sizes[s].studies, b.sizes[s].studies);
    EXPECT_EQ(a.sizes[s].outcomes, b.sizes[s].outcomes);
    EXPECT_EQ(a.sizes[s].convergedIterations, b.sizes[s].convergedIterations);
  }
}

TEST(Simulate, CountsTheSameOnOneThreadAndOnFour) {
  SimulationRequest request = ExampleRequest(1.2, 1.1);
  request.sizes = {{20, 20}, {60, 60}};
  request.replicates = 40;
  request.seed = 12345;
  Execution one;
  Execution four;
  four.threads = 4;
  const SimulationResult a = Simulate(request, one);
  const SimulationResult b = Simulate(request, four);
  EXPECT_TRUE(a.complete);
  EXPECT_EQ(a.studiesDone, 80);
  ExpectSameCounts(a, b);
  // A size is the same studies whichever other sizes the run holds.
  SimulationRequest alone = request;
  alone.sizes = {{60, 60}};
  const SimulationResult c = Simulate(alone, four);
  EXPECT_EQ(c.sizes[0].outcomes, a.sizes[1].outcomes);
  EXPECT_EQ(c.Rejections(0, 0, 1), a.Rejections(1, 0, 1));
}

TEST(Simulate, AnotherSeedGivesOtherStudies) {
  SimulationRequest request = ExampleRequest(1.2, 1.1);
  request.sizes = {{60, 60}};
  request.replicates = 30;
  const SimulationResult a = Simulate(request, {});
  request.seed = 2;
  const SimulationResult b = Simulate(request, {});
  EXPECT_NE(a.sizes[0].convergedIterations, b.sizes[0].convergedIterations);
}

TEST(Simulate, StoppedRunHasDoneExactlyTheFirstStudies) {
  SimulationRequest request = ExampleRequest(1.2, 1.1);
  request.sizes = {{20, 20}, {30, 30}, {40, 40}};
  request.replicates = 100000;  // far more than are done before the stop
  std::atomic<bool> stop{false};
  Execution execution;
  execution.threads = 3;
  execution.stop = &stop;
  execution.progressInterval = std::chrono::milliseconds(0);
  // Stop once 30 studies are done: the workers finish the studies they took.
  execution.progress = [&stop](std::int64_t done, std::int64_t) {
    if (done >= 30) stop.store(true);
  };
  const SimulationResult stopped = Simulate(request, execution);
  ASSERT_FALSE(stopped.complete);
  ASSERT_GE(stopped.studiesDone, 30);
  ASSERT_LT(stopped.studiesDone, 1000);
  // The same counts from the first studiesDone studies in their order.
  const PreparedSimulation prepared = Prepare(request);
  SimulationResult expected = EmptyResult(prepared);
  for (std::int64_t item = 0; item < stopped.studiesDone; ++item) {
    const int size = static_cast<int>(item / request.replicates);
    const int replicate = static_cast<int>(item % request.replicates);
    AddReplicate(expected, prepared, size, SimulateReplicate(prepared, size, replicate));
  }
  ExpectSameCounts(stopped, expected);
}

TEST(Simulate, StopBeforeTheStartDoesNothing) {
  SimulationRequest request = ExampleRequest(1.2, 1.1);
  request.sizes = {{20, 20}};
  const std::atomic<bool> stop{true};
  Execution execution;
  execution.stop = &stop;
  const SimulationResult result = Simulate(request, execution);
  EXPECT_FALSE(result.complete);
  EXPECT_EQ(result.studiesDone, 0);
  EXPECT_EQ(result.studiesRequested, 1000);
  EXPECT_EQ(result.sizes[0].studies, 0);
}

TEST(Rejects, AppliesTheRuleOfEachTestAndAlternative) {
  constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    TestKind test;
    Alternative alternative;
    double statistic;
    bool rejects;
  };
  // Critical value 2 throughout.
  constexpr std::array<Row, 14> kRows{{
      {TestKind::kBivariate, Alternative::kTwoSided, 2.5, true},
      {TestKind::kBivariate, Alternative::kTwoSided, 2.0, false},
      {TestKind::kBivariate, Alternative::kYGreater, 2.5, true},  // always two-sided
      {TestKind::kBivariate, Alternative::kTwoSided, kNan, false},
      {TestKind::kArea, Alternative::kTwoSided, -2.5, true},
      {TestKind::kArea, Alternative::kTwoSided, 2.5, true},
      {TestKind::kArea, Alternative::kTwoSided, 1.5, false},
      {TestKind::kTpf, Alternative::kTwoSided, kNan, false},
      // Y greater than X: X - Y negative.
      {TestKind::kArea, Alternative::kYGreater, -2.5, true},
      {TestKind::kArea, Alternative::kYGreater, 2.5, false},
      {TestKind::kTpf, Alternative::kYGreater, -2.0, false},
      {TestKind::kTpf, Alternative::kYLess, 2.5, true},
      {TestKind::kTpf, Alternative::kYLess, -2.5, false},
      {TestKind::kArea, Alternative::kYLess, kNan, false},
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(row.test) << " "
                                      << static_cast<int>(row.alternative) << " " << row.statistic);
    EXPECT_EQ(Rejects(row.test, row.statistic, 2.0, row.alternative), row.rejects);
  }
}

TEST(Simulate, SizeOfEveryTestIsAlphaWithIdenticalCurvesAndLargeStudies) {
  SimulationRequest request = ExampleRequest(1.5, 0.8);
  request.sizes = {{500, 500}};
  request.replicates = 3000;
  request.seed = 20240601;
  Execution execution;
  execution.threads = 4;
  const SimulationResult result = Simulate(request, execution);
  ASSERT_TRUE(result.complete);
  for (int t = 0; t < result.testCount; ++t) {
    const int tested = result.Tested(0, t);
    EXPECT_GE(tested, request.replicates - 3);  // large studies: (nearly) every fit succeeds
    for (int a = 0; a < result.alphaCount; ++a) {
      const double alpha = request.alphas[static_cast<std::size_t>(a)];
      SCOPED_TRACE(::testing::Message() << "test " << t << " alpha " << alpha);
      const double size = static_cast<double>(result.Rejections(0, t, a)) / tested;
      EXPECT_NEAR(size, alpha, 3.5 * std::sqrt(alpha * (1.0 - alpha) / tested));
    }
  }
}

// In studies of 300 + 300 cases the large-sample power holds: the power
// simulated on either version of the seeding, per case or per table, lies
// within 3 Monte Carlo standard errors of the exact method's prediction,
// for three studies and all three tests (powers from .55 to .80).
TEST(Simulate, BothSeedingsGiveThePredictedPowerOfLargeStudies) {
  const std::vector<double> fpfs10{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
  const std::vector<double> fpfs5{0.05, 0.2, 0.4, 0.7};
  struct Row {
    const char* name;
    exact::ModelParameters model;
  };
  const std::array<Row, 3> rows{{
      {"4x3", exact::FromFpfs({1.5, 0.8, 1.3, 0.95}, 0.3, 0.5, kFpfsX, kFpfsY)},
      {"5x5", exact::FromFpfs({1.5, 0.8, 1.35, 0.95}, 0.4, 0.5, fpfs5, fpfs5)},
      {"10x10", exact::FromFpfs({1.5, 0.8, 1.4, 0.95}, 0.4, 0.5, fpfs10, fpfs10)},
  }};
  constexpr int kCases = 300;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    exact::PlanRequest plan;
    plan.model = row.model;
    plan.negativeCases = {kCases};
    plan.alphas = {0.05};
    plan.tests = {{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}, {TestKind::kTpf, 0.1f}};
    const exact::PlanResult predicted = exact::ExactPlan(plan);
    ASSERT_EQ(predicted.rows.size(), 3U);  // bivariate, area, TPF at .1
    SimulationRequest request;
    request.model = row.model;
    request.sizes = {{kCases, kCases}};
    request.tests = plan.tests;
    request.alphas = {0.05};
    request.replicates = 1500;
    request.seed = 26;
    for (const Seeding seeding : {Seeding::kLatentPairs, Seeding::kCellCounts}) {
      SCOPED_TRACE(seeding == Seeding::kLatentPairs ? "seeding 1" : "seeding 2");
      request.seeding = seeding;
      Execution execution;
      execution.threads = 4;
      const SimulationResult result = Simulate(request, execution);
      for (int t = 0; t < result.testCount; ++t) {
        SCOPED_TRACE(::testing::Message() << "test " << t);
        const double power = predicted.rows[static_cast<std::size_t>(t)].power;
        const int tested = result.Tested(0, t);
        ASSERT_GE(tested, request.replicates - 3);
        const double simulated = static_cast<double>(result.Rejections(0, t, 0)) / tested;
        EXPECT_NEAR(simulated, power, 3.0 * std::sqrt(power * (1.0 - power) / tested));
      }
    }
  }
}

TEST(SimulateReplicate, BivariateStatisticFollowsTheNoncentralChiSquareOfTheExactModel) {
  // A noncentrality near 10 at 2000 + 2000 cases: a distribution well away
  // from the central one, with the estimates close to their limit.
  SimulationRequest request = ExampleRequest(1.42, 0.88);
  request.tests = {{TestKind::kBivariate, 0.0f}};
  request.sizes = {{2000, 2000}};
  const PreparedSimulation prepared = Prepare(request);
  constexpr int kReplicates = 2000;
  std::vector<double> statistics;
  for (int q = 0; q < kReplicates; ++q) {
    const ReplicateResult r = SimulateReplicate(prepared, 0, q);
    if (r.outcome == fit::FitOutcome::kConverged) statistics.push_back(r.statistics[0]);
  }
  ASSERT_GE(statistics.size(), kReplicates - 2U);
  exact::PlanRequest plan;
  plan.model = request.model;
  plan.negativeCases = {2000};
  plan.alphas = {0.05};
  plan.tests = {{TestKind::kBivariate, 0.0f}};
  const double noncentrality = exact::ExactPlan(plan).rows.front().effect;
  ASSERT_GT(noncentrality, 8.0);
  const boost::math::non_central_chi_squared_distribution<double> predicted(2.0, noncentrality);
  const double n = static_cast<double>(statistics.size());
  for (const double p : {0.1, 0.25, 0.5, 0.75, 0.9}) {
    SCOPED_TRACE(p);
    const double quantile = boost::math::quantile(predicted, p);
    const auto below = std::count_if(statistics.begin(), statistics.end(),
                                     [quantile](double s) { return s <= quantile; });
    // The fraction at or below the predicted quantile is p, with its binomial error.
    EXPECT_NEAR(static_cast<double>(below) / n, p, 3.5 * std::sqrt(p * (1.0 - p) / n));
  }
}

}  // namespace
}  // namespace deruvive::simulation

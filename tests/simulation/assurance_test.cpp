#include "simulation/assurance.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "exact/cell_model.h"
#include "exact/likelihood.h"
#include "fit/fit.h"
#include "planning/planning.h"

namespace deruvive::simulation {
namespace {

// A 5 x 5 study whose curves differ: X's area about 0.80, Y's about 0.87.
exact::ModelParameters TrueModel() {
  exact::ModelParameters m;
  m.aX = 1.2;
  m.bX = 1.1;
  m.aY = 1.6;
  m.bY = 0.9;
  m.rNegative = 0.5;
  m.rPositive = 0.4;
  m.categoriesX = m.categoriesY = 5;
  m.cutoffX = {-0.3, 0.4, 1.0, 1.6};
  m.cutoffY = {-0.2, 0.5, 1.1, 1.8};
  return m;
}

// The fit of tables that hold exactly the expected counts of `negatives`
// actually negative and as many positive cases: its estimates are the true
// model, its covariance the inverse information of that many cases.
fit::FitResult FitOfExpectedCounts(double negatives) {
  const exact::ModelParameters m = TrueModel();
  const exact::CellModel cells = exact::ComputeCellModel(m);
  exact::CellCounts counts;
  counts.categoriesX = counts.categoriesY = 5;
  for (int I = 0; I < 5; ++I) {
    for (int J = 0; J < 5; ++J) {
      counts.negative[I][J] = negatives * cells.negative[I][J].probability;
      counts.positive[I][J] = negatives * cells.positive[I][J].probability;
    }
  }
  fit::FitResult result = fit::FitCellCounts(counts);
  EXPECT_EQ(result.outcome, fit::FitOutcome::kConverged);
  return result;
}

model::Design SmallDesign() {
  model::Design d;
  d.tests = model::TestsAt({TestKind::kBivariate, TestKind::kArea, TestKind::kTpf}, {0.1f});
  d.negativeCases = {40, 100};
  d.alphas = {0.05};
  d.targets = {0.8};
  return d;
}

// Draws on the drawing scale have the distribution's mean and covariance,
// and, with a small covariance, the parameters transformed back have the
// fit's covariance: the delta method's derivatives and the inverse
// transform agree.
TEST(AssuranceDraws, SampleMomentsMatchTheFit) {
  for (const double negatives : {200.0, 2.0e7}) {
    SCOPED_TRACE(negatives);
    const fit::FitResult f = FitOfExpectedCounts(negatives);
    const DrawingDistribution d = DistributionOf(f.estimates, f.covariance);
    const exact::CholeskyFactor factor = exact::CholeskyFactorOf(d.covariance);
    ASSERT_EQ(factor.status, exact::Status::kOk);
    const int n = d.mean.size;
    const int draws = 40000;
    std::vector<exact::Vector> scale, theta;
    for (int i = 0; i < draws; ++i) {
      scale.push_back(DrawPoint(d, factor.lower, 7, i));
      theta.push_back(
          exact::ToParameterVector(FromDrawingScale(scale.back(), d.categoriesX, d.categoriesY)));
    }
    const bool small = negatives > 1.0e6;
    const auto& sample = small ? theta : scale;
    const exact::Vector mean = small ? exact::ToParameterVector(f.estimates) : d.mean;
    const exact::Matrix& covariance = small ? f.covariance : d.covariance;
    for (int r = 0; r < n; ++r) {
      double m = 0.0;
      for (const exact::Vector& v : sample) m += v[r];
      m /= draws;
      const double sd = std::sqrt(covariance(r, r));
      EXPECT_NEAR(m, mean[r], 5.0 * sd / std::sqrt(draws)) << "parameter " << r;
      for (int c = 0; c <= r; ++c) {
        double s = 0.0;
        for (const exact::Vector& v : sample) s += (v[r] - mean[r]) * (v[c] - mean[c]);
        s /= draws;
        // A covariance's sampling error is at most about sd_r sd_c sqrt(2 / draws).
        const double scaleOf = sd * std::sqrt(covariance(c, c));
        EXPECT_NEAR(s, covariance(r, c), 6.0 * scaleOf * std::sqrt(2.0 / draws))
            << "element " << r << ", " << c;
      }
    }
  }
}

TEST(AssuranceDraws, TheMeanTransformsBackToTheEstimates) {
  const exact::ModelParameters e = TrueModel();
  const fit::FitResult f = FitOfExpectedCounts(500.0);
  const exact::ModelParameters back = FromDrawingScale(DistributionOf(e, f.covariance).mean, 5, 5);
  const exact::Vector a = exact::ToParameterVector(e);
  const exact::Vector b = exact::ToParameterVector(back);
  for (int i = 0; i < a.size; ++i) EXPECT_NEAR(b[i], a[i], 1e-14) << i;
}

// With a pilot so large that the estimates hardly vary, the assurance is the
// point model's power, and every draw needs the point model's size or one
// next to it.
TEST(Assurance, OfATinyCovarianceIsThePointPower) {
  const fit::FitResult f = FitOfExpectedCounts(1.0e12);
  const DrawingDistribution d = DistributionOf(f.estimates, f.covariance);
  const model::Design design = SmallDesign();
  const std::optional<model::Model> point = DrawnModel(f.estimates, 1.0f);
  ASSERT_TRUE(point.has_value());
  const auto pointModel = planning::PowerModel::Make(*point, false);
  ASSERT_TRUE(pointModel.ok());
  const std::vector<planning::PowerRow> rows = planning::PowerGrid(pointModel.value(), design);
  const auto assured = AssurePower(d, 1.0f, design, {200, 1, 2});
  ASSERT_TRUE(assured.ok());
  EXPECT_EQ(assured.value().invalidDraws, 0);
  ASSERT_EQ(assured.value().rows.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(assured.value().rows[i].assurance, rows[i].power, 1e-5);
    EXPECT_LT(assured.value().rows[i].standardError, 1e-5);
    EXPECT_EQ(assured.value().rows[i].draws, 200);
  }
  const std::vector<planning::SizeRow> sizes = planning::SizeGrid(pointModel.value(), design);
  const auto sized = AssureSize(d, 1.0f, design, sizes, {200, 1, 2});
  ASSERT_TRUE(sized.ok());
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(sizes[i].result.outcome, planning::SizeResult::Outcome::kFound);
    EXPECT_NEAR(sized.value().sizes[i].median, sizes[i].result.negativeCases, 1);
    EXPECT_NEAR(sized.value().sizes[i].p90, sizes[i].result.negativeCases, 1);
    EXPECT_NEAR(sized.value().power[i].assurance, sizes[i].result.power, 1e-5);
  }
}

// A pilot's uncertainty spreads the required sizes, and the same seed gives
// the same bits on any number of threads.
TEST(Assurance, IsTheSameOnAnyThreadCount) {
  const fit::FitResult f = FitOfExpectedCounts(150.0);
  const DrawingDistribution d = DistributionOf(f.estimates, f.covariance);
  const model::Design design = SmallDesign();
  const std::optional<model::Model> point = DrawnModel(f.estimates, 1.0f);
  const auto pointModel = planning::PowerModel::Make(*point, false);
  const std::vector<planning::SizeRow> sizes = planning::SizeGrid(pointModel.value(), design);
  const auto one = AssureSize(d, 1.0f, design, sizes, {150, 3, 1});
  const auto four = AssureSize(d, 1.0f, design, sizes, {150, 3, 4});
  const auto otherSeed = AssureSize(d, 1.0f, design, sizes, {150, 4, 4});
  ASSERT_TRUE(one.ok() && four.ok() && otherSeed.ok());
  bool anyDiffers = false;
  for (std::size_t i = 0; i < sizes.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(one.value().power[i].assurance, four.value().power[i].assurance);
    EXPECT_EQ(one.value().sizes[i].median, four.value().sizes[i].median);
    EXPECT_EQ(one.value().sizes[i].p90, four.value().sizes[i].p90);
    EXPECT_LE(one.value().sizes[i].median, one.value().sizes[i].p80);
    EXPECT_LE(one.value().sizes[i].p80, one.value().sizes[i].p90);
    anyDiffers =
        anyDiffers || one.value().power[i].assurance != otherSeed.value().power[i].assurance;
  }
  EXPECT_TRUE(anyDiffers);
}

TEST(AssuranceQuantile, IsASizeThatADrawNeeded) {
  const std::vector<int> sizes = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100};
  const struct {
    double q;
    int expected;
  } cases[] = {{0.5, 50}, {0.8, 80}, {0.9, 90}, {0.85, 90}, {0.01, 10}, {0.999, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.q);
    EXPECT_EQ(Quantile(sizes, c.q), c.expected);
  }
  EXPECT_EQ(Quantile({7}, 0.9), 7);
}

}  // namespace
}  // namespace deruvive::simulation

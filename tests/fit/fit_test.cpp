// The maximum-likelihood fit against what it must find: the true parameters
// from their own expected counts, estimates within a few standard errors of
// the truth on large simulated studies, standard errors that match the
// spread of estimates over repeated studies, a maximum at least as high as
// an independent optimiser finds, and a stated outcome, not an estimate, for
// every table the model cannot be fitted to.
#include "fit/fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exact/cell_model.h"
#include "exact/likelihood.h"
#include "exact/model.h"
#include "simulated_ratings.h"

namespace deruvive::fit {
namespace {

using exact::CellCounts;
using exact::ModelParameters;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// FPFs that give every category the same share of the actually negative cases.
std::vector<double> SpreadFpfs(int categories) {
  std::vector<double> fpfs;
  for (int i = 1; i < categories; ++i) fpfs.push_back(static_cast<double>(i) / categories);
  return fpfs;
}

struct ModelRow {
  const char* name;
  int categoriesX, categoriesY;
  exact::CurveParameters curves;
  double rNegative, rPositive;
};

ModelParameters Build(const ModelRow& row) {
  return exact::FromFpfs(row.curves, row.rNegative, row.rPositive, SpreadFpfs(row.categoriesX),
                         SpreadFpfs(row.categoriesY));
}

const std::array<ModelRow, 8> kModels{{
    {"3x3", 3, 3, {1.5, 0.8, 1.2, 1.1}, 0.3, 0.5},
    {"3x5", 3, 5, {1.0, 1.0, 1.8, 0.6}, 0.6, 0.2},
    {"4x4", 4, 4, {0.7, 1.3, 0.9, 0.9}, -0.2, 0.4},
    {"5x5", 5, 5, {2.0, 1.2, 1.6, 0.7}, 0.5, 0.7},
    {"6x4", 6, 4, {1.2, 0.5, 1.4, 1.5}, 0.0, 0.8},
    {"7x8", 7, 8, {1.7, 0.9, 1.7, 0.9}, 0.8, 0.3},
    {"9x6", 9, 6, {0.4, 1.1, 2.2, 1.4}, 0.4, -0.1},
    {"10x10", 10, 10, {1.5, 0.8, 1.2, 1.1}, 0.3, 0.5},
}};

CellCounts ExpectedCounts(const ModelParameters& model, double negatives, double positives) {
  const exact::CellModel cells = exact::ComputeCellModel(model);
  CellCounts counts;
  counts.categoriesX = model.categoriesX;
  counts.categoriesY = model.categoriesY;
  for (int I = 0; I < model.categoriesX; ++I) {
    for (int J = 0; J < model.categoriesY; ++J) {
      counts.negative[I][J] = negatives * cells.negative[I][J].probability;
      counts.positive[I][J] = positives * cells.positive[I][J].probability;
    }
  }
  return counts;
}

// The tables with X and Y exchanged.
CellCounts Transposed(const CellCounts& counts) {
  CellCounts t;
  t.categoriesX = counts.categoriesY;
  t.categoriesY = counts.categoriesX;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      t.negative[J][I] = counts.negative[I][J];
      t.positive[J][I] = counts.positive[I][J];
    }
  }
  return t;
}

double StandardError(const FitResult& fit, int k) {
  return std::sqrt(fit.covariance(k, k));
}

TEST(FitCellCounts, FindsTheTrueParametersFromTheirExpectedCounts) {
  // The expected counts N p(theta) are maximised by theta itself (Gibbs'
  // inequality), whatever N, and the covariance is then the inverse of the
  // study's information at theta.
  for (const ModelRow& row : kModels) {
    SCOPED_TRACE(row.name);
    const ModelParameters truth = Build(row);
    const FitResult fit = FitCellCounts(ExpectedCounts(truth, 200.0, 300.0));
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    EXPECT_TRUE(fit.message.empty());
    EXPECT_DOUBLE_EQ(fit.negativeCases, 200.0);
    EXPECT_DOUBLE_EQ(fit.positiveCases, 300.0);
    const exact::Vector expected = exact::ToParameterVector(truth);
    const exact::Vector found = exact::ToParameterVector(fit.estimates);
    ASSERT_EQ(found.size, expected.size);
    for (int k = 0; k < expected.size; ++k) EXPECT_NEAR(found[k], expected[k], 1e-6) << k;
    const exact::InversionResult inverse = exact::InvertPositiveDefinite(exact::StudyInformation(
        exact::ExpectedInformationPerCase(exact::ComputeCellModel(truth)), 200.0, 300.0));
    for (int k = 0; k < expected.size; ++k) {
      EXPECT_NEAR(fit.covariance(k, k), inverse.inverse(k, k), 1e-5 * inverse.inverse(k, k)) << k;
    }
    EXPECT_LE(fit.iterations, 10);
  }
}

TEST(FitCellCounts, RecoversTheParametersOfALargeSimulatedStudy) {
  for (std::size_t i = 0; i < kModels.size(); ++i) {
    const ModelRow& row = kModels[i];
    SCOPED_TRACE(row.name);
    const ModelParameters truth = Build(row);
    const FitResult fit = FitCellCounts(testing::SimulateCounts(truth, 150000, 150000, 100 + i));
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    const exact::Vector expected = exact::ToParameterVector(truth);
    const exact::Vector found = exact::ToParameterVector(fit.estimates);
    for (int k = 0; k < expected.size; ++k) {
      // 4.5 standard errors: over the 109 parameters of the table, a miss
      // by chance has a probability below 1 in 1000.
      EXPECT_NEAR(found[k], expected[k], 4.5 * StandardError(fit, k)) << k;
      EXPECT_LT(StandardError(fit, k), 0.02) << k;
    }
  }
}

TEST(FitCellCounts, StandardErrorsMatchTheSpreadOverRepeatedStudies) {
  const ModelParameters truth = Build(kModels[2]);  // 4x4
  constexpr int kStudies = 400;
  constexpr int kParameters = 7;  // the curves, the correlations, the first cutoff of X
  std::array<double, kParameters> sum{}, sumSquares{}, sumStandardErrors{};
  for (int s = 0; s < kStudies; ++s) {
    const FitResult fit = FitCellCounts(testing::SimulateCounts(truth, 300, 300, 5000 + s));
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    const exact::Vector theta = exact::ToParameterVector(fit.estimates);
    for (int k = 0; k < kParameters; ++k) {
      sum[k] += theta[k];
      sumSquares[k] += theta[k] * theta[k];
      sumStandardErrors[k] += StandardError(fit, k);
    }
  }
  for (int k = 0; k < kParameters; ++k) {
    SCOPED_TRACE(k);
    const double mean = sum[k] / kStudies;
    const double spread = std::sqrt((sumSquares[k] - kStudies * mean * mean) / (kStudies - 1));
    // The spread of 400 estimates is itself uncertain by about 3.5 %.
    EXPECT_NEAR(sumStandardErrors[k] / kStudies / spread, 1.0, 0.15);
  }
}

TEST(FitCellCounts, IsTheSameFitWithXAndYExchanged) {
  const ModelParameters truth = Build(kModels[4]);  // 6x4
  const CellCounts counts = testing::SimulateCounts(truth, 120, 90, 7);
  const FitResult fit = FitCellCounts(counts);
  const FitResult swapped = FitCellCounts(Transposed(counts));
  ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
  ASSERT_EQ(swapped.outcome, FitOutcome::kConverged) << swapped.message;
  EXPECT_NEAR(fit.logLikelihood, swapped.logLikelihood, 1e-9);
  const ModelParameters& e = fit.estimates;
  const ModelParameters& t = swapped.estimates;
  EXPECT_NEAR(e.aX, t.aY, 1e-6);
  EXPECT_NEAR(e.bX, t.bY, 1e-6);
  EXPECT_NEAR(e.aY, t.aX, 1e-6);
  EXPECT_NEAR(e.bY, t.bX, 1e-6);
  EXPECT_NEAR(e.rNegative, t.rNegative, 1e-6);
  EXPECT_NEAR(e.rPositive, t.rPositive, 1e-6);
  for (int m = 0; m + 1 < e.categoriesX; ++m) EXPECT_NEAR(e.cutoffX[m], t.cutoffY[m], 1e-6);
}

// ---- an independent optimiser ---------------------------------------------

// The log-likelihood on the unconstrained scale of the fit (a, log b, atanh
// r, first cutoff and log gaps), -inf where the model is not valid.
double LogLikelihoodAt(const std::vector<double>& phi, const CellCounts& counts) {
  ModelParameters m;
  m.categoriesX = counts.categoriesX;
  m.categoriesY = counts.categoriesY;
  m.aX = phi[0];
  m.bX = std::exp(phi[1]);
  m.aY = phi[2];
  m.bY = std::exp(phi[3]);
  m.rNegative = std::tanh(phi[4]);
  m.rPositive = std::tanh(phi[5]);
  std::size_t at = 6;
  for (int c = 0; c < 2; ++c) {
    auto& cutoffs = c == 0 ? m.cutoffX : m.cutoffY;
    const int k = c == 0 ? m.categoriesX : m.categoriesY;
    cutoffs[0] = phi[at++];
    for (int i = 1; i + 1 < k; ++i) cutoffs[i] = cutoffs[i - 1] + std::exp(phi[at++]);
  }
  if (exact::CheckDomain(m) != exact::Status::kOk) return -kInfinity;
  const double ll = exact::LogLikelihood(exact::ComputeCellModel(m), counts);
  return std::isfinite(ll) ? ll : -kInfinity;
}

// Nelder and Mead (1965), Comput. J. 7, 308-313, maximising, with the
// coefficients 1, 2, 1/2, 1/2 (Lagarias et al. (1998), SIAM J. Optim. 9, 112-147).
struct Optimum {
  double value = -kInfinity;
  std::vector<double> point;
};

template <typename F>
Optimum NelderMeadMaximum(F f, const std::vector<double>& start, double size, int evaluations) {
  const std::size_t n = start.size();
  std::vector<std::vector<double>> simplex(n + 1, start);
  std::vector<double> value(n + 1);
  for (std::size_t i = 0; i < n; ++i) simplex[i + 1][i] += size;
  for (std::size_t i = 0; i <= n; ++i) value[i] = f(simplex[i]);
  auto point = [&](const std::vector<double>& centre, const std::vector<double>& worst, double t) {
    std::vector<double> p(n);
    for (std::size_t j = 0; j < n; ++j) p[j] = centre[j] + t * (worst[j] - centre[j]);
    return p;
  };
  for (int used = static_cast<int>(n) + 1; used < evaluations;) {
    std::vector<std::size_t> order(n + 1);
    for (std::size_t i = 0; i <= n; ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](auto a, auto b) { return value[a] > value[b]; });
    const std::size_t best = order[0], worst = order[n], second = order[n - 1];
    std::vector<double> centre(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j)
        centre[j] += simplex[order[i]][j] / static_cast<double>(n);
    }
    const auto reflected = point(centre, simplex[worst], -1.0);
    const double fr = f(reflected);
    ++used;
    if (fr > value[best]) {
      const auto expanded = point(centre, simplex[worst], -2.0);
      const double fe = f(expanded);
      ++used;
      simplex[worst] = fe > fr ? expanded : reflected;
      value[worst] = std::max(fe, fr);
    } else if (fr > value[second]) {
      simplex[worst] = reflected;
      value[worst] = fr;
    } else {
      const bool outside = fr > value[worst];
      const auto contracted = point(centre, simplex[worst], outside ? -0.5 : 0.5);
      const double fc = f(contracted);
      ++used;
      if (fc > std::max(fr, value[worst])) {
        simplex[worst] = contracted;
        value[worst] = fc;
      } else {
        for (std::size_t i = 1; i <= n; ++i) {
          simplex[order[i]] = point(simplex[best], simplex[order[i]], 0.5);
          value[order[i]] = f(simplex[order[i]]);
          ++used;
        }
      }
    }
  }
  const auto best = std::max_element(value.begin(), value.end()) - value.begin();
  return {value[static_cast<std::size_t>(best)], simplex[static_cast<std::size_t>(best)]};
}

// A random start on the unconstrained scale around a plausible model.
std::vector<double> RandomStart(int parameters, std::mt19937_64& random) {
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  std::vector<double> start{1.0 + unit(random), 0.5 * unit(random), 1.0 + unit(random),
                            0.5 * unit(random), unit(random),       unit(random)};
  const int cutoffsX = (parameters - 6) / 2;  // the tables of this test are square
  for (int c = 0; c < 2; ++c) {
    start.push_back(-0.5 + unit(random));
    for (int i = 1; i < cutoffsX; ++i) start.push_back(-0.5 + 0.5 * unit(random));
  }
  return start;
}

struct SmallTableRow {
  const char* name;
  ModelRow model;
  int negatives, positives;
  int studies;
};

TEST(FitCellCounts, FindsAMaximumAtLeastAsHighAsNelderMeadFromRandomStarts) {
  // Small square tables, from balanced ones to those in which few cases of
  // a class reach some categories (where scoring alone converges slowly).
  const std::array<SmallTableRow, 2> rows{{
      {"3x3, 40 + 40 cases", {"3x3", 3, 3, {0.8, 1.0, 0.6, 0.9}, 0.4, 0.3}, 40, 40, 6},
      {"4x4, 15 + 15 cases", {"4x4", 4, 4, {1.5, 0.8, 1.2, 1.1}, 0.3, 0.5}, 15, 15, 10},
  }};
  for (const SmallTableRow& row : rows) {
    int compared = 0;
    const ModelParameters truth = Build(row.model);
    for (int study = 1; study <= row.studies; ++study) {
      SCOPED_TRACE(std::string(row.name) + ", study " + std::to_string(study));
      const CellCounts counts = testing::SimulateCounts(truth, row.negatives, row.positives,
                                                        static_cast<std::uint64_t>(study));
      const FitResult fit = FitCellCounts(counts);
      if (fit.outcome != FitOutcome::kConverged) continue;
      ++compared;
      std::mt19937_64 random(static_cast<std::uint64_t>(study));
      const auto f = [&](const std::vector<double>& phi) { return LogLikelihoodAt(phi, counts); };
      double best = -kInfinity;
      for (int restart = 0; restart < 2; ++restart) {
        std::vector<double> start = RandomStart(exact::ToParameterVector(truth).size, random);
        // Restarted from its own best point, as Nelder-Mead stalls in 10 and more dimensions.
        Optimum optimum{f(start), start};
        for (int round = 0; round < 3; ++round) {
          optimum = NelderMeadMaximum(f, optimum.point, 0.3, 1500);
        }
        best = std::max(best, optimum.value);
      }
      // The fit stops when the gain that its next step predicts is below
      // 1E-8: that much may be left to a search that goes on.
      EXPECT_GE(fit.logLikelihood, best - 1e-8);
      // And the search is a real one: it comes as near as that too.
      EXPECT_LT(fit.logLikelihood - best, 1e-4);
      EXPECT_DOUBLE_EQ(fit.logLikelihood,
                       exact::LogLikelihood(exact::ComputeCellModel(fit.estimates), counts));
    }
    EXPECT_GE(compared, row.studies / 2) << row.name;
  }
}

// A pilot of 300 actually negative and 900 actually positive cases on 4 x 5
// categories with FPFs near .01 and .99, highly correlated ratings and one
// actually positive case rated 4 of X and 1 of Y. The correlations that the
// margins suggest give that case's cell a probability that rounds to 0.
CellCounts CorrelatedPilot() {
  CellCounts c;
  c.categoriesX = 4;
  c.categoriesY = 5;
  const double negative[4][5] = {
      {2, 1, 0, 0, 0}, {2, 54, 87, 2, 0}, {0, 6, 91, 47, 3}, {0, 0, 1, 3, 1}};
  const double positive[4][5] = {
      {0, 0, 0, 0, 0}, {0, 12, 41, 0, 0}, {0, 1, 286, 346, 20}, {1, 0, 0, 87, 106}};
  for (int I = 0; I < 4; ++I) {
    for (int J = 0; J < 5; ++J) {
      c.negative[I][J] = negative[I][J];
      c.positive[I][J] = positive[I][J];
    }
  }
  return c;
}

TEST(FitCellCounts, FitsAPilotWhoseMarginsSuggestACorrelationTooHigh) {
  const CellCounts counts = CorrelatedPilot();
  const FitResult fit = FitCellCounts(counts);
  ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
  EXPECT_DOUBLE_EQ(fit.negativeCases, 300.0);
  EXPECT_DOUBLE_EQ(fit.positiveCases, 900.0);
  // The maximum, as an optimiser that knows nothing of scoring finds it
  // from a start of moderate correlations.
  const auto f = [&](const std::vector<double>& phi) { return LogLikelihoodAt(phi, counts); };
  std::vector<double> start{1.5,           0.0,           1.2,           0.0,           0.5,
                            0.5,           -2.0,          std::log(2.0), std::log(2.2), -2.0,
                            std::log(1.2), std::log(1.7), std::log(1.4)};
  Optimum optimum{f(start), start};
  for (int round = 0; round < 6; ++round) optimum = NelderMeadMaximum(f, optimum.point, 0.2, 3000);
  // Its case in a cell of probability about 1E-12 leaves the log-likelihood
  // resolved to about 1E-4, and the fit stops within that of the maximum.
  EXPECT_GE(fit.logLikelihood, optimum.value - 1e-4);
  EXPECT_LT(fit.logLikelihood - optimum.value, 1e-2);
  EXPECT_GT(fit.estimates.rNegative, 0.6);
  EXPECT_LT(fit.estimates.rPositive, 0.95);
}

// ---- what cannot be fitted -------------------------------------------------

CellCounts StudyOf(int row, int negatives, int positives, std::uint64_t seed) {
  return testing::SimulateCounts(Build(kModels[static_cast<std::size_t>(row)]), negatives,
                                 positives, seed);
}

// Every actually negative case below category `split` of X, every actually
// positive case at or above it: the ratings of X separate the classes.
CellCounts Separated(int split) {
  CellCounts c = StudyOf(2, 200, 200, 11);  // 4x4
  for (int I = 0; I < c.categoriesX; ++I) {
    for (int J = 0; J < c.categoriesY; ++J) {
      if (I >= split) {
        c.negative[split - 1][J] += c.negative[I][J];
        c.negative[I][J] = 0.0;
      } else {
        c.positive[split][J] += c.positive[I][J];
        c.positive[I][J] = 0.0;
      }
    }
  }
  return c;
}

// The actually negative cases rated alike under X and Y: their correlation runs to 1.
CellCounts Concordant() {
  CellCounts c = StudyOf(2, 200, 200, 12);
  for (int I = 0; I < c.categoriesX; ++I) {
    for (int J = 0; J < c.categoriesY; ++J) {
      if (I == J) continue;
      c.negative[I][I] += c.negative[I][J];
      c.negative[I][J] = 0.0;
    }
  }
  return c;
}

// The actually positive cases only in the two outer categories of X: b of X runs to 0.
CellCounts OuterPositives() {
  CellCounts c = StudyOf(2, 200, 200, 13);
  for (int J = 0; J < c.categoriesY; ++J) {
    for (int I = 1; I + 1 < c.categoriesX; ++I) {
      c.positive[I < c.categoriesX / 2 ? 0 : c.categoriesX - 1][J] += c.positive[I][J];
      c.positive[I][J] = 0.0;
    }
  }
  return c;
}

// One case of each class in each diagonal cell of a 10x10 table: 20 cases, 24 parameters.
CellCounts Diagonal() {
  CellCounts c;
  c.categoriesX = c.categoriesY = 10;
  for (int I = 0; I < 10; ++I) c.negative[I][I] = c.positive[I][I] = 1.0;
  return c;
}

struct DegenerateRow {
  const char* name;
  CellCounts counts;
  FitOutcome outcome;
  const char* says;  // a phrase of the message
};

std::vector<DegenerateRow> DegenerateRows() {
  std::vector<DegenerateRow> rows;
  CellCounts c = StudyOf(2, 50, 50, 1);
  c.categoriesX = 2;
  rows.push_back({"two categories", c, FitOutcome::kInvalidCounts, "3 to 10 categories"});
  c = StudyOf(2, 50, 50, 1);
  c.negative[1][2] = -1.0;
  rows.push_back({"a negative count", c, FitOutcome::kInvalidCounts, "non-negative"});
  c.negative[1][2] = std::nan("");
  rows.push_back({"a NaN count", c, FitOutcome::kInvalidCounts, "finite"});
  c = StudyOf(2, 50, 0, 1);
  rows.push_back({"no positive case", c, FitOutcome::kOneTruthClass, "no actually positive"});
  c = StudyOf(2, 0, 50, 1);
  rows.push_back({"no negative case", c, FitOutcome::kOneTruthClass, "no actually negative"});
  c = StudyOf(2, 100, 100, 1);
  for (int I = 0; I < 4; ++I) c.negative[I][2] = c.positive[I][2] = 0.0;
  rows.push_back({"an empty category", c, FitOutcome::kEmptyCategory, "category 3 of Y"});
  rows.push_back({"20 cases, 24 parameters", Diagonal(), FitOutcome::kTooFewCases,
                  "fewer than the 24 parameters"});
  rows.push_back({"separated at category 3 of X", Separated(2), FitOutcome::kNoInteriorMaximum,
                  "no maximum inside the parameter space"});
  rows.push_back({"separated at category 2 of X", Separated(1), FitOutcome::kNoInteriorMaximum,
                  "no maximum inside the parameter space"});
  rows.push_back({"negatives rated alike", Concordant(), FitOutcome::kNoInteriorMaximum,
                  "correlation of the actually negative cases runs to +1"});
  rows.push_back({"positives in the outer categories", OuterPositives(),
                  FitOutcome::kNoInteriorMaximum, "B of X runs to 0"});
  return rows;
}

TEST(FitCellCounts, StatesWhyTablesCannotBeFitted) {
  for (const DegenerateRow& row : DegenerateRows()) {
    SCOPED_TRACE(row.name);
    const FitResult fit = FitCellCounts(row.counts);
    EXPECT_EQ(fit.outcome, row.outcome) << Describe(fit.outcome) << ": " << fit.message;
    EXPECT_NE(fit.message.find(row.says), std::string::npos) << fit.message;
  }
}

TEST(FitCellCounts, StopsASlowRunToTheEdgeEarly) {
  // With three categories each margin is saturated: a class that never uses
  // a category drives its probability there to 0, a little less each step.
  CellCounts c = StudyOf(0, 200, 200, 14);  // 3x3
  for (int J = 0; J < 3; ++J) {
    c.positive[1][J] += c.positive[0][J];
    c.positive[0][J] = 0.0;
  }
  const FitResult fit = FitCellCounts(c);
  EXPECT_EQ(fit.outcome, FitOutcome::kNoInteriorMaximum);
  EXPECT_NE(fit.message.find("no actually positive case is rated in category 1 of X"),
            std::string::npos)
      << fit.message;
  EXPECT_LE(fit.iterations, 30);
}

TEST(FitCellCounts, StopsAtTheIterationLimit) {
  FitOptions options;
  options.maxIterations = 1;
  const FitResult fit = FitCellCounts(StudyOf(5, 100, 100, 3), options);  // 7x8
  EXPECT_EQ(fit.outcome, FitOutcome::kNotConverged);
  EXPECT_EQ(fit.iterations, 1);
  EXPECT_NE(fit.message.find("within 1 iterations"), std::string::npos) << fit.message;
}

TEST(FitCellCounts, GivesTheSameFitsOnSeveralThreadsAtOnce) {
  std::vector<CellCounts> studies(16);
  for (std::size_t s = 0; s < studies.size(); ++s) {
    studies[s] = StudyOf(static_cast<int>(s % 8), 80, 120, s);
  }
  std::vector<FitResult> alone(studies.size());
  for (std::size_t s = 0; s < studies.size(); ++s) alone[s] = FitCellCounts(studies[s]);
  std::vector<FitResult> together(studies.size());
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (std::size_t i = t; i < studies.size(); i += 4) together[i] = FitCellCounts(studies[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (std::size_t i = 0; i < studies.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(together[i].outcome, alone[i].outcome);
    EXPECT_EQ(together[i].iterations, alone[i].iterations);
    EXPECT_EQ(together[i].logLikelihood, alone[i].logLikelihood);  // bit for bit
    EXPECT_EQ(together[i].estimates.aX, alone[i].estimates.aX);
  }
}

// Newton's steps with the observed information in closed form against the
// same steps with it by differences of the score, on studies that take more
// than the ten scoring steps (and a pilot of 300 cases that does not, where
// the two are the same fit). The differences' own error, about 1E-8 of the
// information times its condition, moves their iterates off the closed
// form's by up to 2E-7 standard errors in these fits.
TEST(FitCellCounts, NewtonStepsInClosedFormAgreeWithThoseByDifferences) {
  struct Row {
    const char* name;
    ModelRow model;
    std::vector<double> fpfsX, fpfsY;
    int cases;
    std::uint64_t seed;
    FitOutcome outcome;
  };
  const std::vector<double> fpfs10{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
  const std::vector<double> fpfs5{0.05, 0.2, 0.4, 0.7};
  const std::vector<double> fpfs4{0.1, 0.3, 0.6}, fpfs3{0.2, 0.5};
  const ModelRow model10{"10x10", 10, 10, {1.5, 0.8, 1.2, 1.0}, 0.4, 0.5};
  const ModelRow model5{"5x5", 5, 5, {1.5, 0.8, 1.2, 1.0}, 0.85, 0.9};
  const ModelRow model43{"4x3", 4, 3, {1.5, 0.8, 1.2, 1.1}, 0.3, 0.5};
  const std::array<Row, 8> rows{{
      {"10x10 pilot, scoring only", model10, fpfs10, fpfs10, 150, 2026, FitOutcome::kConverged},
      {"10x10, 20 + 20", model10, fpfs10, fpfs10, 20, 35, FitOutcome::kConverged},
      {"10x10, 30 + 30", model10, fpfs10, fpfs10, 30, 28, FitOutcome::kConverged},
      {"5x5 near 1, 20 + 20", model5, fpfs5, fpfs5, 20, 6, FitOutcome::kConverged},
      {"5x5 near 1, 30 + 30", model5, fpfs5, fpfs5, 30, 26, FitOutcome::kConverged},
      {"4x3, 30 + 30", model43, fpfs4, fpfs3, 30, 32, FitOutcome::kConverged},
      {"5x5 near 1, to the edge", model5, fpfs5, fpfs5, 20, 19, FitOutcome::kNoInteriorMaximum},
      {"4x3, to the edge", model43, fpfs4, fpfs3, 20, 24, FitOutcome::kNoInteriorMaximum},
  }};
  FitOptions byDifferences;
  byDifferences.observedInformationByDifferences = true;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ModelParameters model = exact::FromFpfs(row.model.curves, row.model.rNegative,
                                                  row.model.rPositive, row.fpfsX, row.fpfsY);
    const CellCounts counts = testing::SimulateCounts(model, row.cases, row.cases, row.seed);
    const FitResult closed = FitCellCounts(counts);
    const FitResult differences = FitCellCounts(counts, byDifferences);
    ASSERT_EQ(closed.outcome, row.outcome) << closed.message;
    ASSERT_EQ(differences.outcome, row.outcome) << differences.message;
    if (row.cases < 100) {
      EXPECT_GT(closed.iterations, 10);
    }
    if (row.outcome != FitOutcome::kConverged) continue;
    EXPECT_EQ(closed.iterations, differences.iterations);
    const exact::Vector a = exact::ToParameterVector(closed.estimates);
    const exact::Vector b = exact::ToParameterVector(differences.estimates);
    for (int k = 0; k < a.size; ++k) {
      SCOPED_TRACE(::testing::Message() << "parameter " << k);
      const double se = StandardError(closed, k);
      EXPECT_NEAR(a[k], b[k], 1e-6 * se);
      EXPECT_NEAR(se, StandardError(differences, k), 1e-6 * se);
    }
  }
}

// The fit with the quadrants by the Gauss-Legendre rule against the same fit
// with them by Owen's T: the same iterations to the same estimates, within
// 1E-9, and standard errors within 1E-6, on pilots of 3x3 to 10x10
// categories, correlations whose rules have 7 to 20 nodes, and a study of 60
// cases that takes Newton's steps. (Where the last step's predicted gain is
// below what the log-likelihood resolves, its line search halves it as often
// as rounding says, with either method: such a fit, as the 10x10 study of
// 30 + 30 cases of seed 28 in the test above, ends up to a few 1E-8 apart, as
// far as the fit by Owen's T moves when X and Y are exchanged.)
TEST(FitCellCounts, QuadratureGivesTheFitOfOwensT) {
  struct Row {
    const char* name;
    ModelParameters model;
    int cases;
    std::uint64_t seed;
  };
  const std::vector<double> fpfs5{0.05, 0.2, 0.4, 0.7};
  const std::array<Row, 10> rows{{
      {"3x3", Build(kModels[0]), 150, 1},
      {"3x5", Build(kModels[1]), 150, 2},
      {"4x4", Build(kModels[2]), 150, 3},
      {"5x5", Build(kModels[3]), 150, 4},
      {"6x4", Build(kModels[4]), 150, 5},
      {"7x8", Build(kModels[5]), 150, 6},
      {"9x6", Build(kModels[6]), 150, 7},
      {"10x10", Build(kModels[7]), 150, 2026},
      {"5x5 near 1", exact::FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.85, 0.9, fpfs5, fpfs5), 150, 8},
      {"5x5 near 1, 30 + 30, Newton's steps",
       exact::FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.85, 0.9, fpfs5, fpfs5), 30, 26},
  }};
  FitOptions owensT;
  owensT.quadrants = exact::QuadrantMethod::kOwensT;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const CellCounts counts = testing::SimulateCounts(row.model, row.cases, row.cases, row.seed);
    const FitResult reference = FitCellCounts(counts, owensT);
    const FitResult fit = FitCellCounts(counts);
    ASSERT_EQ(reference.outcome, FitOutcome::kConverged) << reference.message;
    ASSERT_EQ(fit.outcome, FitOutcome::kConverged) << fit.message;
    EXPECT_EQ(fit.iterations, reference.iterations);
    EXPECT_NEAR(fit.logLikelihood, reference.logLikelihood, 1e-9);
    const exact::Vector a = exact::ToParameterVector(fit.estimates);
    const exact::Vector b = exact::ToParameterVector(reference.estimates);
    for (int k = 0; k < a.size; ++k) {
      SCOPED_TRACE(::testing::Message() << "parameter " << k);
      EXPECT_NEAR(a[k], b[k], 1e-9);
      EXPECT_NEAR(StandardError(fit, k), StandardError(reference, k), 1e-6);
    }
  }
}

}  // namespace
}  // namespace deruvive::fit

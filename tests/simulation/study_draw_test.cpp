// The simulated studies: the rating of a latent pair at the cutoffs, and the
// frequencies of many drawn cases against the model's cell probabilities,
// which the cell model computes from the bivariate normal distribution
// independently of the per-case draws; and the multinomial draw of whole
// tables from those probabilities.
#include "simulation/study_draw.h"

#include <gtest/gtest.h>

#include <array>
#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <limits>

#include "exact/cell_model.h"

namespace deruvive::simulation {
namespace {

// A rating's category is the number of cutoffs strictly below it, so a rating equal to a cutoff
// stays in the lower category: 0.0 has only -1.0 below it and gets 1, while 1e-300 gets 2. With 4
// categories just the first three cutoffs may count; the zeros that fill the rest of the array
// would otherwise lift +infinity above category 3.
TEST(Category, RatesAPairAtTheCutoffsWithTheCutoffInTheLowerCategory) {
  const std::array<double, exact::kMaxCutoffs> cutoffs{-1.0, 0.0, 2.0};
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  struct Row {
    double rating;
    int category;
  };
  constexpr std::array<Row, 8> kRows{{{-kInfinity, 0},
                                      {-5.0, 0},
                                      {-1.0, 0},
                                      {-0.5, 1},
                                      {0.0, 1},
                                      {1e-300, 2},
                                      {2.0, 2},
                                      {kInfinity, 3}}};
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.rating);
    EXPECT_EQ(Category(row.rating, cutoffs, 4), row.category);
  }
}

// Negative cases keep the cutoffs c unchanged, hence the exact comparison; for positive cases a
// cutoff becomes b * c - a, with a and b 1.2 and 0.7 on X and 0.4 and 1.5 on Y. Different values
// on each axis make a swap of X and Y show.
TEST(LatentModelOf, MapsThePositiveCutoffsOntoThePositiveAxes) {
  const std::array<double, 2> fpfX{0.2, 0.6};
  const std::array<double, 3> fpfY{0.1, 0.3, 0.7};
  const exact::ModelParameters model = exact::FromFpfs({1.2, 0.7, 0.4, 1.5}, 0.2, -0.6, fpfX, fpfY);
  const LatentModel latent = LatentModelOf(model);
  EXPECT_EQ(latent.negative.cutoffX, model.cutoffX);
  EXPECT_DOUBLE_EQ(latent.positive.cutoffX[1], 0.7 * model.cutoffX[1] - 1.2);
  EXPECT_DOUBLE_EQ(latent.positive.cutoffY[2], 1.5 * model.cutoffY[2] - 0.4);
  // The root belongs to the positive correlation, the last argument: 1 - (-0.6)^2 = 0.64, root
  // 0.8. Taking the negative cases' 0.2 would give the root of 0.96 instead.
  EXPECT_DOUBLE_EQ(latent.positive.root, std::sqrt(1.0 - 0.36));
}

// Pearson's X^2 of the table against its cell probabilities (cells with
// expected counts of at least 5 only, their remainder pooled in one class).
struct Pearson {
  double statistic = 0;
  int degrees = 0;
};

// `cases` must be the total that `counts` holds for the chosen kind, since it scales the
// probabilities to expected counts. `cells` has to be the grid of that same kind; nothing here
// checks either.
Pearson PearsonStatistic(const exact::CellGrid& cells, const exact::CellCounts& counts,
                         bool positive, double cases) {
  Pearson pearson;
  double pooledExpected = 0, pooledObserved = 0;
  int classes = 0;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      const double expected = cases * cells[I][J].probability;
      const double observed = positive ? counts.positive[I][J] : counts.negative[I][J];
      if (expected < 5.0) {
        pooledExpected += expected;
        pooledObserved += observed;
        continue;
      }
      pearson.statistic += (observed - expected) * (observed - expected) / expected;
      ++classes;
    }
  }
  // The pooled class counts even when its own expected count is below 5, so no case is dropped
  // from the statistic. With nothing pooled it is skipped, which avoids 0 / 0 and a class too
  // many.
  if (pooledExpected > 0) {
    pearson.statistic +=
        (pooledObserved - pooledExpected) * (pooledObserved - pooledExpected) / pooledExpected;
    ++classes;
  }
  // One degree is lost because the counts add up to a fixed number of cases; nothing is estimated
  // from the table. A 5 by 3 table without pooling has 15 classes and 14 degrees.
  pearson.degrees = classes - 1;
  return pearson;
}

TEST(DrawStudy, FrequenciesFollowTheCellProbabilitiesOfBothKindsOfCase) {
  const std::array<double, 4> fpfX{0.05, 0.2, 0.4, 0.7};
  const std::array<double, 2> fpfY{0.3, 0.6};
  struct Row {
    const char* name;
    exact::ModelParameters model;
  };
  // The second row passes the FPFs in the opposite order, so its table is 3 by 5 rather than 5 by
  // 3, and an exchange of rows and columns cannot go unnoticed.
  const std::array<Row, 2> rows{{
      {"correlated, b below 1", exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfX, fpfY)},
      {"negative correlation, b above 1",
       exact::FromFpfs({0.6, 1.7, 2.0, 0.9}, -0.4, 0.8, fpfY, fpfX)},
  }};
  constexpr int kNegative = 60000;
  constexpr int kPositive = 40000;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const exact::CellModel cells = exact::ComputeCellModel(row.model);
    // The fixed key makes the draw the same on each run, so the test does not fail now and then by
    // chance. Changing the key changes the study, and with it the statistic.
    RandomStream stream(StreamKey(11, kNegative, 0));
    const exact::CellCounts counts =
        DrawStudy(LatentModelOf(row.model), kNegative, kPositive, stream);
    ASSERT_EQ(counts.categoriesX, row.model.categoriesX);
    ASSERT_EQ(counts.categoriesY, row.model.categoriesY);
    for (const bool positive : {false, true}) {
      SCOPED_TRACE(positive ? "positive cases" : "negative cases");
      const Pearson pearson = PearsonStatistic(positive ? cells.positive : cells.negative, counts,
                                               positive, positive ? kPositive : kNegative);
      // The distribution needs at least one degree of freedom, so at least two classes must remain
      // after pooling. For 14 degrees the bound below is about 36.1.
      const boost::math::chi_squared_distribution<double> chi2(pearson.degrees);
      // The upper 0.1 % point: a fault in the axes or the correlation moves
      // X^2 by thousands at these numbers of cases.
      EXPECT_LT(pearson.statistic, boost::math::quantile(boost::math::complement(chi2, 0.001)));
    }
  }
}

// The multinomial draw against the same cell probabilities, in one large
// study (binomials of large means: Hormann's BTRD) and summed over many small
// ones (means below 10: inversion); the sum of independent multinomials of
// the same cells is the multinomial of their cases.
TEST(DrawCellCounts, FrequenciesFollowTheCellProbabilitiesInLargeAndSmallStudies) {
  const std::array<double, 4> fpfX{0.05, 0.2, 0.4, 0.7};
  const std::array<double, 2> fpfY{0.3, 0.6};
  const std::array<double, 9> fpf10{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
  struct Row {
    const char* name;
    exact::ModelParameters model;
    int negative, positive, studies;
  };
  // The third row adds up to 20 * 3000 = 60000 negative and 15 * 3000 = 45000 positive cases, so
  // the summed tables are about as large as the single big studies above.
  const std::array<Row, 4> rows{{
      {"5x3, one large study", exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfX, fpfY), 60000,
       40000, 1},
      {"3x5, b above 1, one large study",
       exact::FromFpfs({0.6, 1.7, 2.0, 0.9}, -0.4, 0.8, fpfY, fpfX), 60000, 40000, 1},
      {"5x3, many small studies", exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfX, fpfY), 20,
       15, 3000},
      {"10x10, many small studies", exact::FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.4, 0.5, fpf10, fpf10),
       25, 25, 3000},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const exact::CellModel cells = exact::ComputeCellModel(row.model);
    const CellDrawModel draw = CellDrawModelOf(row.model);
    // The sums below rely on a fresh table holding zeros; the category counts are set by hand
    // because no draw fills them in here.
    exact::CellCounts total;
    total.categoriesX = row.model.categoriesX;
    total.categoriesY = row.model.categoriesY;
    for (int q = 0; q < row.studies; ++q) {
      // The study number q is part of the key, so each small study has its own stream. One key for
      // them all would repeat a single study 3000 times, and the sum would no longer be
      // multinomial.
      RandomStream stream(StreamKey(11, row.negative, q));
      const exact::CellCounts counts = DrawCellCounts(draw, row.negative, row.positive, stream);
      ASSERT_EQ(counts.categoriesX, row.model.categoriesX);
      ASSERT_EQ(counts.categoriesY, row.model.categoriesY);
      for (int I = 0; I < counts.categoriesX; ++I) {
        for (int J = 0; J < counts.categoriesY; ++J) {
          total.negative[I][J] += counts.negative[I][J];
          total.positive[I][J] += counts.positive[I][J];
        }
      }
    }
    for (const bool positive : {false, true}) {
      SCOPED_TRACE(positive ? "positive cases" : "negative cases");
      // Expected counts refer to the summed table, so the cases of one study are multiplied by the
      // number of studies. Pooling is then decided on the totals, not on the tiny expected counts
      // of one study.
      const double cases =
          static_cast<double>(row.studies) * (positive ? row.positive : row.negative);
      const Pearson pearson =
          PearsonStatistic(positive ? cells.positive : cells.negative, total, positive, cases);
      const boost::math::chi_squared_distribution<double> chi2(pearson.degrees);
      EXPECT_LT(pearson.statistic, boost::math::quantile(boost::math::complement(chi2, 0.001)));
    }
  }
}

TEST(DrawCellCounts, IsTheSameStudyFromTheSameStreamWithEveryCase) {
  const std::array<double, 2> fpfs{0.2, 0.5};
  const CellDrawModel draw = CellDrawModelOf(exact::FromFpfs({1, 1, 1, 1}, 0.5, 0.5, fpfs, fpfs));
  // The halving is integer division: 0 gives an empty study, and 1 gives one negative and no
  // positive case, so both kinds are also drawn with zero cases.
  for (const int cases : {0, 1, 40, 100000}) {
    SCOPED_TRACE(cases);
    // Two streams with equal keys are needed, because drawing twice from one stream would continue
    // it and give a different study.
    RandomStream a(StreamKey(3, cases, 7));
    RandomStream b(StreamKey(3, cases, 7));
    const exact::CellCounts first = DrawCellCounts(draw, cases, cases / 2, a);
    const exact::CellCounts second = DrawCellCounts(draw, cases, cases / 2, b);
    EXPECT_EQ(first.negative, second.negative);
    EXPECT_EQ(first.positive, second.positive);
    double negatives = 0, positives = 0;
    for (int I = 0; I < 3; ++I) {
      for (int J = 0; J < 3; ++J) {
        // The totals alone would not show a negative cell that another cell makes up for.
        EXPECT_GE(first.negative[I][J], 0.0);
        EXPECT_GE(first.positive[I][J], 0.0);
        negatives += first.negative[I][J];
        positives += first.positive[I][J];
      }
    }
    // Exact comparison of doubles is sound here, as whole counts of this size and their sums have
    // no rounding error.
    EXPECT_EQ(negatives, cases);
    EXPECT_EQ(positives, cases / 2);
  }
}

TEST(DrawStudy, IsTheSameStudyFromTheSameStream) {
  const std::array<double, 2> fpfs{0.2, 0.5};
  const LatentModel latent = LatentModelOf(exact::FromFpfs({1, 1, 1, 1}, 0.5, 0.5, fpfs, fpfs));
  RandomStream a(StreamKey(3, 40, 7));
  RandomStream b(StreamKey(3, 40, 7));
  // Unequal numbers of cases, 40 and 30, let the totals below reveal negative and positive cases
  // that changed places.
  const exact::CellCounts first = DrawStudy(latent, 40, 30, a);
  const exact::CellCounts second = DrawStudy(latent, 40, 30, b);
  EXPECT_EQ(first.negative, second.negative);
  EXPECT_EQ(first.positive, second.positive);
  double negatives = 0, positives = 0;
  for (int I = 0; I < 3; ++I) {
    for (int J = 0; J < 3; ++J) {
      negatives += first.negative[I][J];
      positives += first.positive[I][J];
    }
  }
  EXPECT_EQ(negatives, 40.0);
  EXPECT_EQ(positives, 30.0);
}

}  // namespace
}  // namespace deruvive::simulation

// The summary of a fit: intervals that are symmetric on the scale they are
// formed on, area standard errors against a numerical delta method, the
// goodness of fit of exactly fitting counts, the tests of two conditions
// fitted alike, and the FPFs of the cutoffs against the complementary error
// function.
#include "fit/fit_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "exact/cell_model.h"
#include "exact/curve_tests.h"
#include "fit/fit.h"
#include "simulated_ratings.h"

namespace deruvive::fit {
namespace {

// The tests below rely on this list: its length sets how many TPF tests a summary holds, and its
// first value, 0.02, must come back as the FPF of the first of them.
const std::vector<double> kReportFpfs{0.02, 0.05, 0.10, 0.15, 0.20, 0.25};

// Three FPFs of X and four of Y cut the scales into 4 and 5 categories. With four curve parameters
// and two correlations that makes 4 + 2 + 3 + 4 = 13 parameters, the 13 in the degrees of freedom
// tested below.
exact::ModelParameters Model4x5() {
  return exact::FromFpfs({1.4, 0.9, 1.1, 1.2}, 0.4, 0.6, std::vector<double>{0.2, 0.45, 0.7},
                         std::vector<double>{0.1, 0.3, 0.55, 0.8});
}

// Returns a reference into `s`, so the summary must outlive it. An unknown name fails the test but
// still returns the first estimate, which needs a list that is not empty.
const ReportedEstimate& Find(const FitSummary& s, const std::string& name) {
  for (const ReportedEstimate& e : s.estimates) {
    if (e.name == name) return e;
  }
  ADD_FAILURE() << "no estimate " << name;
  return s.estimates.front();
}

// Keeps the fit and its counts beside the summary, so that a test can recompute a reported value
// from the estimates and covariance it came from.
struct Fitted {
  exact::CellCounts counts;
  FitResult fit;
  FitSummary summary;
};

Fitted FitAndSummarise(const exact::CellCounts& counts) {
  Fitted f{counts, FitCellCounts(counts), {}};
  // An ASSERT needs a function that returns void, so a fit that did not converge is recorded here
  // and still summarised.
  EXPECT_EQ(f.fit.outcome, FitOutcome::kConverged) << f.fit.message;
  f.summary = Summarise(f.fit, counts, kReportFpfs);
  return f;
}

TEST(Summarise, ListsEveryEstimateInOrder) {
  const Fitted f = FitAndSummarise(testing::SimulateCounts(Model4x5(), 200, 100, 1));
  std::vector<std::string> names;
  for (const ReportedEstimate& e : f.summary.estimates) names.push_back(e.name);
  EXPECT_EQ(names, (std::vector<std::string>{"aX", "bX", "aY", "bY", "rNegative", "rPositive",
                                             "areaX", "areaY", "cutoffX1", "cutoffX2", "cutoffX3",
                                             "cutoffY1", "cutoffY2", "cutoffY3", "cutoffY4"}));
  // Names count cutoffs from 1 and the arrays from 0, so cutoffY3 is element 2. Exact equality
  // holds the summary to the fit's own value, not one recomputed with rounding.
  EXPECT_EQ(Find(f.summary, "cutoffY3").estimate, f.fit.estimates.cutoffY[2]);
  EXPECT_EQ(Find(f.summary, "cutoffY3").standardError,
            std::sqrt(f.fit.covariance(exact::CutoffYIndex(4, 2), exact::CutoffYIndex(4, 2))));
  EXPECT_DOUBLE_EQ(f.summary.ratio, 0.5);
}

// A standard error is carried to another scale by the slope there. For b = 0.9 with standard error
// 0.1, the half width in log b is 1.96 * 0.1 / 0.9 = 0.218, which gives about 0.724 to 1.119:
// uneven around 0.9, but never below 0. In the same way atanh keeps the limits of a correlation
// between -1 and 1.
TEST(Summarise, FormsEachIntervalSymmetricallyOnItsOwnScale) {
  const Fitted f = FitAndSummarise(testing::SimulateCounts(Model4x5(), 150, 150, 2));
  const double z = 1.959963984540054;  // the 97.5 % point of the standard normal
  struct Row {
    const char* name;
    double (*scale)(double);
    double (*slope)(double);  // d scale / d value
  };
  const std::array<Row, 6> rows{{
      {"aX", [](double a) { return a; }, [](double) { return 1.0; }},
      {"aY", [](double a) { return a; }, [](double) { return 1.0; }},
      {"bX", [](double b) { return std::log(b); }, [](double b) { return 1.0 / b; }},
      {"bY", [](double b) { return std::log(b); }, [](double b) { return 1.0 / b; }},
      {"rNegative", [](double r) { return std::atanh(r); },
       [](double r) { return 1.0 / (1.0 - r * r); }},
      {"rPositive", [](double r) { return std::atanh(r); },
       [](double r) { return 1.0 / (1.0 - r * r); }},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const ReportedEstimate& e = Find(f.summary, row.name);
    ASSERT_TRUE(e.hasInterval);
    const double centre = row.scale(e.estimate);
    const double halfWidth = z * e.standardError * row.slope(e.estimate);
    EXPECT_NEAR(row.scale(e.lower), centre - halfWidth, 1e-12);
    EXPECT_NEAR(row.scale(e.upper), centre + halfWidth, 1e-12);
  }
  EXPECT_FALSE(Find(f.summary, "cutoffX1").hasInterval);
}

TEST(Summarise, GivesTheAreasStandardErrorByTheDeltaMethod) {
  const Fitted f = FitAndSummarise(testing::SimulateCounts(Model4x5(), 150, 150, 3));
  const exact::ModelParameters& e = f.fit.estimates;
  // The truncation error of a central difference is of order h^2 = 1E-12 and its rounding error
  // about 1E-10, both well within the 1E-8 allowed below.
  const double h = 1e-6;
  for (const bool x : {true, false}) {
    SCOPED_TRACE(x ? "X" : "Y");
    const double a = x ? e.aX : e.aY, b = x ? e.bX : e.bY;
    // Needs b to follow a directly in the parameter order, for both conditions.
    const int ia = x ? exact::kIndexAX : exact::kIndexAY, ib = ia + 1;
    // Central differences of the area itself.
    const double ga = (exact::BinormalArea(a + h, b) - exact::BinormalArea(a - h, b)) / (2 * h);
    const double gb = (exact::BinormalArea(a, b + h) - exact::BinormalArea(a, b - h)) / (2 * h);
    const exact::Matrix& v = f.fit.covariance;
    const double se =
        std::sqrt(ga * ga * v(ia, ia) + 2 * ga * gb * v(ia, ib) + gb * gb * v(ib, ib));
    const ReportedEstimate& area = Find(f.summary, x ? "areaX" : "areaY");
    // The area is the normal distribution function at a / sqrt(1 + b^2): for a = 1.4 and b = 0.9
    // that is at 1.041, an area of about 0.851.
    EXPECT_NEAR(area.estimate, 0.5 * std::erfc(-a / std::sqrt(1 + b * b) / std::numbers::sqrt2),
                1e-15);
    EXPECT_NEAR(area.standardError, se, 1e-8);
    EXPECT_LT(area.lower, area.estimate);
    EXPECT_GT(area.upper, area.estimate);
    EXPECT_LT(area.upper, 1.0);
  }
}

TEST(GoodnessOfFitOf, IsZeroForCountsThatTheModelFitsExactly) {
  const exact::ModelParameters m = Model4x5();
  const exact::CellModel cells = exact::ComputeCellModel(m);
  exact::CellCounts counts;
  counts.categoriesX = 4;
  counts.categoriesY = 5;
  int sparse = 0;
  for (int I = 0; I < 4; ++I) {
    for (int J = 0; J < 5; ++J) {
      // Expected counts, not whole numbers: each cell is the class total times its probability, so
      // observed and expected agree up to rounding.
      counts.negative[I][J] = 300.0 * cells.negative[I][J].probability;
      counts.positive[I][J] = 100.0 * cells.positive[I][J].probability;
      // Each comparison adds 0 or 1, so the two classes of a cell count separately, out of 40.
      sparse += (counts.negative[I][J] < 5.0) + (counts.positive[I][J] < 5.0);
    }
  }
  const GoodnessOfFit g = GoodnessOfFitOf(m, counts);
  EXPECT_NEAR(g.pearson, 0.0, 1e-12);
  EXPECT_NEAR(g.deviance, 0.0, 1e-10);
  EXPECT_EQ(g.cells, 40);
  // One degree of freedom goes for the fixed total of each class and 13 for the parameters, which
  // leaves 25.
  EXPECT_EQ(g.degreesOfFreedom, 40 - 2 - 13);
  EXPECT_NEAR(g.pearsonPValue, 1.0, 1e-12);
  EXPECT_EQ(g.sparseCells, sparse);
  // Moving one case from a cell to another adds 1/E1 + 1/E2 to X^2.
  counts.negative[1][1] += 1.0;
  // Taking the case from the same class keeps its total at 300, and with it every expected count;
  // otherwise all the cells would add to X^2.
  counts.negative[2][3] -= 1.0;
  const double e1 = 300.0 * cells.negative[1][1].probability;
  const double e2 = 300.0 * cells.negative[2][3].probability;
  EXPECT_NEAR(GoodnessOfFitOf(m, counts).pearson, 1.0 / e1 + 1.0 / e2, 1e-10);
}

TEST(Summarise, FindsNoDifferenceBetweenConditionsFittedAlike) {
  // Tables equal to their transposes: X and Y get the same estimates.
  exact::ModelParameters m = Model4x5();
  // The number of categories and the cutoffs must change together: 4 categories need the three
  // cutoffs copied from X.
  m.categoriesY = 4;
  m.cutoffY = m.cutoffX;
  m.aY = m.aX;
  m.bY = m.bX;
  const exact::CellCounts drawn = testing::SimulateCounts(m, 200, 200, 4);
  exact::CellCounts symmetric = drawn;
  for (int I = 0; I < 4; ++I) {
    for (int J = 0; J < 4; ++J) {
      // Reads from `drawn`, since summing in place would use cells already changed: 3 and 5 would
      // become 8 and then 13. Diagonal cells double, so each class ends with 400 cases.
      symmetric.negative[I][J] = drawn.negative[I][J] + drawn.negative[J][I];
      symmetric.positive[I][J] = drawn.positive[I][J] + drawn.positive[J][I];
    }
  }
  const Fitted f = FitAndSummarise(symmetric);
  // Two tests that take no FPF from the list, then one TPF test for each of its six values: 8 in
  // all, with the TPF tests from index 2.
  ASSERT_EQ(f.summary.tests.size(), 2 + kReportFpfs.size());
  for (const PilotTest& t : f.summary.tests) {
    SCOPED_TRACE(static_cast<int>(t.test));
    EXPECT_NEAR(t.statistic, 0.0, 1e-5);
    EXPECT_NEAR(t.pValue, 1.0, 1e-5);
  }
  EXPECT_EQ(f.summary.tests[0].test, TestKind::kBivariate);
  EXPECT_EQ(f.summary.tests[2].test, TestKind::kTpf);
  EXPECT_EQ(f.summary.tests[2].fpf, 0.02);
}

TEST(Summarise, GivesTheFpfsOfTheCutoffsInIncreasingOrder) {
  const Fitted f = FitAndSummarise(testing::SimulateCounts(Model4x5(), 150, 150, 5));
  const exact::ModelParameters& e = f.fit.estimates;
  ASSERT_EQ(f.summary.fpfX.size(), 3u);
  ASSERT_EQ(f.summary.fpfY.size(), 4u);
  for (std::size_t i = 0; i < 3; ++i) {
    // The FPF is the normal tail above a cutoff, so the highest cutoff has the smallest FPF and
    // the cutoffs are read from the last to the first. For the model's X, the FPF 0.2 belongs to
    // the cutoff 0.84 and 0.7 to -0.52.
    EXPECT_NEAR(f.summary.fpfX[i], 0.5 * std::erfc(e.cutoffX[2 - i] / std::numbers::sqrt2), 1e-15);
  }
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(f.summary.fpfY[i], 0.5 * std::erfc(e.cutoffY[3 - i] / std::numbers::sqrt2), 1e-15);
    if (i > 0) {
      EXPECT_GT(f.summary.fpfY[i], f.summary.fpfY[i - 1]);
    }
  }
}

}  // namespace
}  // namespace deruvive::fit

// Tests of the category tables: every value is checked against its
// definition evaluated independently in double (the normal distribution
// through erfc, the bivariate normal distribution by Simpson integration of
// phi(s) Phi((y - rho s) / sqrt(1 - rho^2))), and against the properties of a
// probability table: independence at correlation 0, cells summing to 1, the
// floor on small cells, the fixed border values, and no dependence on an
// earlier run.
#include "records/category_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/oracles.h"
#include "support/parameters.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// The least probability a cell may hold. It is a float because one test compares a raised cell
// with it for exact equality.
constexpr float kFloor = 5.0E-8f;

// One set of curves with its cutoffs, from which both the parameter record and the expected values
// are made. The cutoffs must ascend, and n of them separate n + 1 categories: three in cutsX give
// Kx() = 4, with boundaries numbered 1 to 5.
struct Scenario {
  const char* name;
  float aX, bX, aY, bY, rNegative, rPositive;
  std::vector<float> cutsX;  // the finite cutoffs 2..KX
  std::vector<float> cutsY;
  int Kx() const { return static_cast<int>(cutsX.size()) + 1; }
  int Ky() const { return static_cast<int>(cutsY.size()) + 1; }
};

RunParameters ParametersOf(const Scenario& s) {
  return support::MakeCurveParameters(s.aX, s.bX, s.aY, s.bY, s.rNegative, s.rPositive, s.Kx(),
                                      s.Ky());
}

// The tables of the scenario's cutoffs (border slots 0, as derived).
CategoryTables RunTables(const Scenario& s) {
  return ComputeCategoryTables(ParametersOf(s), support::MakeCutoffs(s.cutsX, s.cutsY));
}

using support::ExactNormalDensity;
using support::ExactPhi;

// P(X <= x, Y <= y) for a standard bivariate normal pair, by composite
// Simpson integration over X from -12 (the tail below is under 1E-32).
double BivariateCdfD(double x, double y, double rho) {
  constexpr double kLow = -12.0;
  constexpr int kIntervals = 4000;
  // The left tail is taken as 0, which also keeps an infinite lower boundary out of the step width
  // below. An infinite upper x has no such case, so callers must use the marginal distribution
  // there.
  if (x <= kLow) return 0.0;
  // Needs |rho| < 1, or the conditional deviation would be zero or not a number.
  const double sd = std::sqrt(1.0 - rho * rho);
  // The density of X at s times the probability of Y <= y given X = s, where Y is normal with mean
  // rho s and deviation sd. Integrating over s gives the joint probability.
  const auto f = [&](double s) { return ExactNormalDensity(s) * ExactPhi((y - rho * s) / sd); };
  const double h = (x - kLow) / kIntervals;
  double sum = f(kLow) + f(x);
  // Simpson's weights are 1, 4, 2, ..., 2, 4, 1, so the interval count must be even. For x = 0.5
  // the step is 12.5 / 4000 = 0.003125.
  for (int k = 1; k < kIntervals; ++k) sum += f(kLow + k * h) * (k % 2 == 1 ? 4.0 : 2.0);
  return sum * h / 3.0;
}

// Boundary b of a scale with K categories on the given axis: -inf, cutoffs, +inf.
double BoundaryD(const std::vector<float>& cuts, int b) {
  // With three cutoffs the boundaries run from 1 to 5: 1 is minus infinity, 2 to 4 are cuts[0] to
  // cuts[2], and 5 is plus infinity.
  if (b == 1) return -std::numeric_limits<double>::infinity();
  if (b == static_cast<int>(cuts.size()) + 2) return std::numeric_limits<double>::infinity();
  return static_cast<double>(cuts[static_cast<size_t>(b - 2)]);
}

// The positive-case boundary zX(i-1) = b cutoff - a, in double.
double PositiveZD(float cut, float b, float a) {
  return static_cast<double>(cut) * static_cast<double>(b) - static_cast<double>(a);
}

// Cells are numbered from 1, and only the kx by ky block in use is added.
double CellSum(const Table<10, 10>& cells, int kx, int ky) {
  double sum = 0.0;
  for (int i = 1; i <= kx; ++i)
    for (int j = 1; j <= ky; ++j) sum += static_cast<double>(cells[i][j]);
  return sum;
}

const Scenario kModerate{
    "moderate 4x5",           1.2f, 0.9f, 1.6f, 1.1f, 0.4f, 0.55f, {-0.5f, 0.3f, 1.1f},
    {-0.8f, 0.0f, 0.6f, 1.4f}};
const Scenario kThreeByThree{"3x3", 1.5f, 1.0f,         1.0f,         0.8f,
                             0.6f,  0.3f, {0.2f, 1.0f}, {-0.4f, 0.9f}};
const Scenario kNegativeRho{"7x3 negative correlations",
                            0.8f,
                            1.3f,
                            1.1f,
                            0.7f,
                            -0.35f,
                            -0.5f,
                            {-1.2f, -0.6f, 0.0f, 0.4f, 0.9f, 1.5f},
                            {-0.3f, 0.7f}};
// Nine cutoffs on each axis give more categories than any other scenario here. That makes it the
// earlier run in the tests that look for values carried over into a later one.
const Scenario kTenByTen{"10x10",
                         1.0f,
                         1.0f,
                         1.3f,
                         0.9f,
                         0.5f,
                         0.7f,
                         {-1.6f, -1.2f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f, 1.6f},
                         {-1.5f, -1.1f, -0.7f, -0.3f, 0.1f, 0.5f, 0.9f, 1.3f, 1.7f}};

// At correlation 0 a joint probability is the product of its marginals, so the expected cells need
// no bivariate integration.
TEST(CategoryTables, IndependentRatingsGiveProductOfMarginals) {
  Scenario s = kModerate;
  s.rNegative = 0.0f;
  s.rPositive = 0.0f;
  const CategoryTables t = RunTables(s);
  for (int i = 1; i <= s.Kx(); ++i) {
    for (int j = 1; j <= s.Ky(); ++j) {
      SCOPED_TRACE("cell " + std::to_string(i) + "," + std::to_string(j));
      // Cell i lies between boundaries i and i + 1. For cell (1, 1) of kModerate this is Phi(-0.5)
      // - 0 = 0.3085 for X and Phi(-0.8) - 0 = 0.2119 for Y, so the product is about 0.0654.
      const double negX = ExactPhi(BoundaryD(s.cutsX, i + 1)) - ExactPhi(BoundaryD(s.cutsX, i));
      const double negY = ExactPhi(BoundaryD(s.cutsY, j + 1)) - ExactPhi(BoundaryD(s.cutsY, j));
      EXPECT_NEAR(static_cast<double>(t.cellNegative[i][j]), negX * negY, 1E-6);
      // Positive cases use the same cutoffs moved to their own scale, b cutoff - a: the first X
      // cutoff gives 0.9 * -0.5 - 1.2 = -1.65. The infinite boundaries stay infinite because b is
      // positive.
      const auto posX = [&](int b) {
        return ExactPhi(static_cast<double>(s.bX) * BoundaryD(s.cutsX, b) -
                        static_cast<double>(s.aX));
      };
      const auto posY = [&](int b) {
        return ExactPhi(static_cast<double>(s.bY) * BoundaryD(s.cutsY, b) -
                        static_cast<double>(s.aY));
      };
      EXPECT_NEAR(static_cast<double>(t.cellPositive[i][j]),
                  (posX(i + 1) - posX(i)) * (posY(j + 1) - posY(j)), 1E-6);
    }
  }
}

TEST(CategoryTables, CellsSumToOneWhenNoneIsFloored) {
  for (const Scenario& s : {kThreeByThree, kModerate, kNegativeRho, kTenByTen}) {
    SCOPED_TRACE(s.name);
    const CategoryTables t = RunTables(s);
    for (int i = 1; i <= s.Kx(); ++i) {
      for (int j = 1; j <= s.Ky(); ++j) {
        // The sum is a check on the probabilities only while no cell was raised. A hundred cells
        // at the floor could add 5E-6, more than the tolerance of 1E-6 below.
        ASSERT_GT(t.cellNegative[i][j], kFloor) << "cell " << i << "," << j;
        ASSERT_GT(t.cellPositive[i][j], kFloor) << "cell " << i << "," << j;
      }
    }
    EXPECT_NEAR(CellSum(t.cellNegative, s.Kx(), s.Ky()), 1.0, 1E-6);
    EXPECT_NEAR(CellSum(t.cellPositive, s.Kx(), s.Ky()), 1.0, 1E-6);
  }
}

TEST(CategoryTables, CellBelowFloorHoldsExactlyTheFloor) {
  // On the positive-case scale cell (1, 1) lies below 0.5 - 6 on both axes,
  // so its probability is far below Phi(-5.5), about 1.9E-8. (At rPositive
  // 0.5 the bivariate routine takes its series form there; in its limit form,
  // e.g. at 0.2, the rounding of 1 / (2 pi) to 0.1591549 and of Phi near 1
  // leaves about 1E-7 in such a cell.)
  const Scenario s{"far apart", 6.0f, 1.0f, 6.0f, 1.0f, 0.3f, 0.5f, {0.5f, 1.0f}, {0.5f, 1.0f}};
  // Confirms with the oracle that the true probability is under the floor; otherwise the equality
  // below would not show that the cell was raised.
  ASSERT_LT(BivariateCdfD(-5.5, -5.5, 0.5), 5.0E-8);
  const CategoryTables t = RunTables(s);
  EXPECT_EQ(t.cellPositive[1][1], kFloor);
  // The negative-case cell of the same cutoffs is large and keeps its value.
  EXPECT_NEAR(static_cast<double>(t.cellNegative[1][1]), BivariateCdfD(0.5, 0.5, 0.3), 2E-6);
  // Each raised cell only adds to the total.
  EXPECT_GE(CellSum(t.cellPositive, 3, 3), 1.0 - 1E-6);
}

TEST(CategoryTables, CounterIsOneAfterComputing) {
  // The count is expected to be 1 however many tables were computed earlier in the same process.
  EXPECT_EQ(RunTables(kModerate).cutoffSetCounter, 1);
  EXPECT_EQ(RunTables(kModerate).bivariateNormalFailures, 0);
}

// MDBNOR refuses |rho| >= 0.999999: each refused call leaves its entry 0 and is
// counted, for the caller to report with the error record.
TEST(CategoryTables, CorrelationAtTheLimitCountsEachFailedCall) {
  Scenario s = kModerate;
  // Only the negative-case correlation is past the limit; rPositive stays at 0.55, so the
  // positive-case entries must still be computed.
  s.rNegative = 0.9999995f;
  const CategoryTables t = RunTables(s);
  // One failure is expected for each pair of finite cutoffs, here 3 * 4 = 12. Boundaries at
  // infinity add none, as their values are fixed or come from one marginal.
  EXPECT_EQ(t.bivariateNormalFailures, (s.Kx() - 1) * (s.Ky() - 1));
  for (int i = 2; i <= s.Kx(); ++i) {
    for (int j = 2; j <= s.Ky(); ++j) {
      SCOPED_TRACE("boundary " + std::to_string(i) + "," + std::to_string(j));
      EXPECT_EQ(t.cdfNegative[i][j], 0.0f);
      EXPECT_GT(t.cdfPositive[i][j], 0.0f);
    }
  }
}

TEST(CategoryTables, ComputingTwiceGivesIdenticalValues) {
  // The result is dropped on purpose: this larger run comes first so that anything it left behind
  // would have a chance to show in the next one.
  RunTables(kTenByTen);
  const CategoryTables first = RunTables(kModerate);
  const CategoryTables again = RunTables(kModerate);
  // The comparisons are exact and take whole tables, so slots outside the categories in use must
  // agree as well.
  EXPECT_EQ(first.cellNegative, again.cellNegative);
  EXPECT_EQ(first.cellPositive, again.cellPositive);
  EXPECT_EQ(first.cdfNegative, again.cdfNegative);
  EXPECT_EQ(first.cdfPositive, again.cdfPositive);
  EXPECT_EQ(first.kernelNegative, again.kernelNegative);
  EXPECT_EQ(first.kernelPositive, again.kernelPositive);
  EXPECT_EQ(first.condPositiveX, again.condPositiveX);
  EXPECT_EQ(first.condPositiveY, again.condPositiveY);
  EXPECT_EQ(first.condNegativeX, again.condNegativeX);
  EXPECT_EQ(first.condNegativeY, again.condNegativeY);
  EXPECT_EQ(first.densX, again.densX);
  EXPECT_EQ(first.densY, again.densY);
}

// Checks the entries that do not depend on the cutoffs. Boundary 1 stands for minus infinity and K
// + 1 for plus infinity, so densities and kernels are 0 there, and distributions are 0 at the
// lower end. The marginals on the upper borders do depend on the cutoffs and are left to
// ExpectInteriorMatchesDefinitions.
void ExpectOuterBoundaries(const CategoryTables& t, int kx, int ky) {
  EXPECT_EQ(t.densX[1], 0.0f);
  EXPECT_EQ(t.densX[kx + 1], 0.0f);
  EXPECT_EQ(t.densY[1], 0.0f);
  EXPECT_EQ(t.densY[ky + 1], 0.0f);
  for (int j = 1; j <= ky + 1; ++j) {
    SCOPED_TRACE("j = " + std::to_string(j));
    EXPECT_EQ(t.cdfNegative[1][j], 0.0f);
    EXPECT_EQ(t.cdfPositive[1][j], 0.0f);
    // condPositiveY is conditioned on the X boundary of its row. At an infinite X boundary the
    // table holds 0 in the whole row, even in the last column, where the rows between hold 1.
    for (int i : {1, kx + 1}) {
      EXPECT_EQ(t.condPositiveY[i][j], 0.0f);
      EXPECT_EQ(t.kernelNegative[i][j], 0.0f);
      EXPECT_EQ(t.kernelPositive[i][j], 0.0f);
    }
  }
  for (int i = 1; i <= kx + 1; ++i) {
    SCOPED_TRACE("i = " + std::to_string(i));
    // The mirror case: condPositiveX is conditioned on the Y boundary of its column, so the first
    // and last columns are 0 in each row.
    EXPECT_EQ(t.condPositiveX[i][1], 0.0f);
    EXPECT_EQ(t.condPositiveX[i][ky + 1], 0.0f);
    if (i >= 2) {
      EXPECT_EQ(t.cdfNegative[i][1], 0.0f);
      EXPECT_EQ(t.cdfPositive[i][1], 0.0f);
    }
    // The first and last rows were checked above and hold 0 in the last column, so the expectation
    // of 1 below applies only to rows 2 to kx.
    if (i < 2 || i > kx) continue;
    EXPECT_EQ(t.condPositiveY[i][1], 0.0f);
    EXPECT_EQ(t.condPositiveY[i][ky + 1], 1.0f);
    EXPECT_EQ(t.kernelNegative[i][1], 0.0f);
    EXPECT_EQ(t.kernelNegative[i][ky + 1], 0.0f);
    EXPECT_EQ(t.kernelPositive[i][1], 0.0f);
    EXPECT_EQ(t.kernelPositive[i][ky + 1], 0.0f);
    // The conditioning index of condNegativeY counts finite cutoffs from 1, one less than the
    // boundary number. With kx = 4, boundaries 2 to 4 are rows 1 to 3.
    EXPECT_EQ(t.condNegativeY[i - 1][1], 0.0f);
    EXPECT_EQ(t.condNegativeY[i - 1][ky + 1], 1.0f);
  }
  for (int j = 2; j <= ky; ++j) {
    SCOPED_TRACE("j = " + std::to_string(j));
    EXPECT_EQ(t.condPositiveX[1][j], 0.0f);
    EXPECT_EQ(t.condPositiveX[kx + 1][j], 1.0f);
    // condNegativeX keeps the full boundary number for X and has the shifted index on Y, the
    // reverse of condNegativeY.
    EXPECT_EQ(t.condNegativeX[1][j - 1], 0.0f);
    EXPECT_EQ(t.condNegativeX[kx + 1][j - 1], 1.0f);
  }
  EXPECT_EQ(t.cdfNegative[kx + 1][ky + 1], 1.0f);
  EXPECT_EQ(t.cdfPositive[kx + 1][ky + 1], 1.0f);
}

TEST(CategoryTables, OuterBoundariesHoldTheirFixedValues) {
  for (const Scenario& s : {kThreeByThree, kModerate, kNegativeRho, kTenByTen}) {
    SCOPED_TRACE(s.name);
    {
      SCOPED_TRACE("prepared");
      // The borders must already be in place before any cutoffs are given, and the second check
      // shows that computing keeps them.
      ExpectOuterBoundaries(PrepareCategoryTables(ParametersOf(s)), s.Kx(), s.Ky());
    }
    SCOPED_TRACE("computed");
    ExpectOuterBoundaries(RunTables(s), s.Kx(), s.Ky());
  }
}

// Every interior entry and the marginal distributions against their
// definitions, evaluated in double from the same 32-bit inputs.
void ExpectInteriorMatchesDefinitions(const Scenario& s, const CategoryTables& t) {
  // The floats are widened before any arithmetic, so the expected values start from exactly the
  // inputs the tables were given.
  const double r0 = static_cast<double>(s.rNegative);
  const double r1 = static_cast<double>(s.rPositive);
  EXPECT_NEAR(static_cast<double>(t.condVarNegative), 1.0 - r0 * r0, 1E-7);
  EXPECT_NEAR(static_cast<double>(t.condVarPositive), 1.0 - r1 * r1, 1E-7);
  EXPECT_NEAR(static_cast<double>(t.condSdNegative), std::sqrt(1.0 - r0 * r0), 1E-7);
  EXPECT_NEAR(static_cast<double>(t.condSdPositive), std::sqrt(1.0 - r1 * r1), 1E-7);
  const double sd0 = std::sqrt(1.0 - r0 * r0);
  const double sd1 = std::sqrt(1.0 - r1 * r1);
  for (int i = 2; i <= s.Kx(); ++i) {
    SCOPED_TRACE("i = " + std::to_string(i));
    const double c = BoundaryD(s.cutsX, i);
    // zX is stored one slot lower than densX for the same boundary. In kModerate, i = 2 gives u =
    // 0.9 * -0.5 - 1.2 = -1.65, expected in zX[1], and exp(-u^2 / 2), about 0.256, in densX[2].
    const double u = PositiveZD(s.cutsX[static_cast<size_t>(i - 2)], s.bX, s.aX);
    EXPECT_NEAR(static_cast<double>(t.zX[i - 1]), u, 1E-6);
    // densX leaves out the factor 1 / sqrt(2 pi), so ExactNormalDensity would not match it.
    EXPECT_NEAR(static_cast<double>(t.densX[i]), std::exp(-u * u / 2.0), 1E-6);
    // The last column has Y unbounded above, so the joint distribution reduces to the marginal of
    // X.
    EXPECT_NEAR(static_cast<double>(t.cdfNegative[i][s.Ky() + 1]), ExactPhi(c), 1E-6);
    EXPECT_NEAR(static_cast<double>(t.cdfPositive[i][s.Ky() + 1]), ExactPhi(u), 1E-6);
    for (int n = 1; n <= s.Ky() - 1; ++n) {
      // Column n stands for the finite cutoff at boundary n + 1.
      const double dn = BoundaryD(s.cutsY, n + 1);
      EXPECT_NEAR(static_cast<double>(t.condNegativeX[i][n]), ExactPhi((c - r0 * dn) / sd0), 1E-6);
    }
    for (int j = 2; j <= s.Ky(); ++j) {
      SCOPED_TRACE("j = " + std::to_string(j));
      const double d = BoundaryD(s.cutsY, j);
      const double v = PositiveZD(s.cutsY[static_cast<size_t>(j - 2)], s.bY, s.aY);
      // The exponential part of the bivariate normal density, without its constant factor.
      const double kernel0 = std::exp(-(c * c - 2.0 * r0 * c * d + d * d) / (2.0 * (1 - r0 * r0)));
      const double kernel1 = std::exp(-(u * u - 2.0 * r1 * u * v + v * v) / (2.0 * (1 - r1 * r1)));
      // The tolerance is relative because a kernel can be very small, where a fixed tolerance
      // would accept almost any value.
      EXPECT_NEAR(static_cast<double>(t.kernelNegative[i][j]), kernel0, 1E-5 * kernel0);
      EXPECT_NEAR(static_cast<double>(t.kernelPositive[i][j]), kernel1, 1E-5 * kernel1);
      EXPECT_NEAR(static_cast<double>(t.condPositiveY[i][j]), ExactPhi((v - r1 * u) / sd1), 1E-6);
      EXPECT_NEAR(static_cast<double>(t.condPositiveX[i][j]), ExactPhi((u - r1 * v) / sd1), 1E-6);
      // The joint distribution gets twice the tolerance of the one-dimensional entries.
      EXPECT_NEAR(static_cast<double>(t.cdfNegative[i][j]), BivariateCdfD(c, d, r0), 2E-6);
      EXPECT_NEAR(static_cast<double>(t.cdfPositive[i][j]), BivariateCdfD(u, v, r1), 2E-6);
    }
  }
  // The Y marginals do not vary with i, so they are checked once here rather than in the nested
  // loop.
  for (int j = 2; j <= s.Ky(); ++j) {
    SCOPED_TRACE("j = " + std::to_string(j));
    const double d = BoundaryD(s.cutsY, j);
    const double v = PositiveZD(s.cutsY[static_cast<size_t>(j - 2)], s.bY, s.aY);
    EXPECT_NEAR(static_cast<double>(t.zY[j - 1]), v, 1E-6);
    EXPECT_NEAR(static_cast<double>(t.densY[j]), std::exp(-v * v / 2.0), 1E-6);
    EXPECT_NEAR(static_cast<double>(t.cdfNegative[s.Kx() + 1][j]), ExactPhi(d), 1E-6);
    EXPECT_NEAR(static_cast<double>(t.cdfPositive[s.Kx() + 1][j]), ExactPhi(v), 1E-6);
    for (int m = 1; m <= s.Kx() - 1; ++m) {
      const double cm = BoundaryD(s.cutsX, m + 1);
      EXPECT_NEAR(static_cast<double>(t.condNegativeY[m][j]), ExactPhi((d - r0 * cm) / sd0), 1E-6);
    }
  }
}

TEST(CategoryTables, InteriorEntriesMatchTheirDefinitions) {
  for (const Scenario& s : {kThreeByThree, kModerate, kNegativeRho, kTenByTen}) {
    SCOPED_TRACE(s.name);
    ExpectInteriorMatchesDefinitions(s, RunTables(s));
  }
}

TEST(CategoryTables, ThreeByThreeCellsAreRectanglesOfTheDistribution) {
  const Scenario& s = kThreeByThree;
  const CategoryTables t = RunTables(s);
  const auto F = [&](int i, int j) {
    return BivariateCdfD(BoundaryD(s.cutsX, i), BoundaryD(s.cutsY, j),
                         static_cast<double>(s.rNegative));
  };
  const auto margin = [&](int b, const std::vector<float>& cuts) {
    return ExactPhi(BoundaryD(cuts, b));
  };
  // Boundaries 1..4: F on the borders is 0 below and the marginal above.
  const auto cdf = [&](int i, int j) {
    // The order of the cases matters: a lower border gives 0 even when the other index is 4, and
    // the corner (4, 4) is settled before the marginals. That leaves F only finite boundaries, as
    // its integration needs.
    if (i == 1 || j == 1) return 0.0;
    if (i == 4 && j == 4) return 1.0;
    if (i == 4) return margin(j, s.cutsY);
    if (j == 4) return margin(i, s.cutsX);
    return F(i, j);
  };
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      SCOPED_TRACE("cell " + std::to_string(i) + "," + std::to_string(j));
      // Inclusion and exclusion over the four corners of the cell. For cell (1, 1) only cdf(2, 2)
      // is not zero; for cell (3, 3) it is 1 less both marginals at boundary 3, plus F(3, 3).
      const double expected = cdf(i + 1, j + 1) - cdf(i + 1, j) - cdf(i, j + 1) + cdf(i, j);
      EXPECT_NEAR(static_cast<double>(t.cellNegative[i][j]), expected, 2E-6);
    }
  }
}

// Compares exactly, but only inside the given inclusive ranges. Slots beyond the categories in use
// are not examined.
template <typename TwoDimensional>
void ExpectSameInRange(const TwoDimensional& a, const TwoDimensional& b, int rowLow, int rowHigh,
                       int columnLow, int columnHigh, const char* name) {
  for (int i = rowLow; i <= rowHigh; ++i)
    for (int j = columnLow; j <= columnHigh; ++j)
      EXPECT_EQ(a[i][j], b[i][j]) << name << " (" << i << ", " << j << ")";
}

TEST(CategoryTables, RunWithFewerCategoriesMatchesAFreshRun) {
  const Scenario small{"4x3 after 10x10",   1.1f,        0.8f, 0.9f, 1.2f, 0.45f, 0.25f,
                       {-0.2f, 0.5f, 1.3f}, {0.1f, 0.8f}};
  // The reference is computed before the 10x10 run and the second result after it, so a difference
  // would point to values carried over from the larger tables.
  const CategoryTables fresh = RunTables(small);
  RunTables(kTenByTen);
  const CategoryTables t = RunTables(small);
  const int kx = small.Kx();
  const int ky = small.Ky();
  ExpectOuterBoundaries(t, kx, ky);
  ExpectSameInRange(t.cellNegative, fresh.cellNegative, 1, kx, 1, ky, "cellNegative");
  ExpectSameInRange(t.cellPositive, fresh.cellPositive, 1, kx, 1, ky, "cellPositive");
  ExpectSameInRange(t.cdfNegative, fresh.cdfNegative, 1, kx + 1, 1, ky + 1, "cdfNegative");
  ExpectSameInRange(t.cdfPositive, fresh.cdfPositive, 1, kx + 1, 1, ky + 1, "cdfPositive");
  ExpectSameInRange(t.kernelNegative, fresh.kernelNegative, 1, kx + 1, 1, ky + 1, "kernelNeg");
  ExpectSameInRange(t.kernelPositive, fresh.kernelPositive, 1, kx + 1, 1, ky + 1, "kernelPos");
  ExpectSameInRange(t.condPositiveX, fresh.condPositiveX, 1, kx + 1, 1, ky + 1, "condPosX");
  ExpectSameInRange(t.condPositiveY, fresh.condPositiveY, 1, kx + 1, 1, ky + 1, "condPosY");
  // The last two ranges are shorter because the conditioning index of these tables runs over the
  // finite cutoffs: kx - 1 = 3 rows here, and ky - 1 = 2 columns in the next call.
  ExpectSameInRange(t.condNegativeY, fresh.condNegativeY, 1, kx - 1, 1, ky + 1, "condNegY");
  ExpectSameInRange(t.condNegativeX, fresh.condNegativeX, 1, kx + 1, 1, ky - 1, "condNegX");
  // The sums do not rely on `fresh`, so they would also catch an error that both runs share.
  EXPECT_NEAR(CellSum(t.cellNegative, kx, ky), 1.0, 1E-6);
  EXPECT_NEAR(CellSum(t.cellPositive, kx, ky), 1.0, 1E-6);
}

}  // namespace
}  // namespace deruvive

// The bivariate normal quadrants and orthant in double against numerical
// integration, closed forms and exact identities.
#include "exact/bivariate_normal.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "oracles.h"

namespace deruvive::exact {
namespace {

using testing::LowerOrthantByIntegral;
using testing::Phi;
using testing::UpperOrthantByIntegral;
using testing::UpperPhi;

constexpr double kInf = std::numeric_limits<double>::infinity();

struct Point {
  double x, y, rho;
};

TEST(BivariateNormalCdf, MatchesIntegralOfTheConditionalDistribution) {
  const std::array<Point, 12> rows{{
      {0.5, -0.3, 0.4},
      {-2.0, -1.0, 0.8},
      {2.0, 2.5, 0.95},
      {1.3, 0.7, -0.6},
      {-0.4, 1.9, -0.9},
      {3.1, -2.2, 0.2},
      {-1.5, -1.5, -0.5},
      {0.01, -0.02, 0.999},  // near the axes, correlation near 1
      {1e-9, 0.8, 0.3},      // x nearly 0: a_x huge
      {-3.5, 0.2, 0.7},
      {0.9, 0.9, 0.0},
      {2.4, -0.1, -0.99},
  }};
  for (const Point& p : rows) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.rho);
    EXPECT_NEAR(BivariateNormalCdf(p.x, p.y, p.rho), LowerOrthantByIntegral(p.x, p.y, p.rho),
                1e-12);
  }
}

TEST(BivariateNormalCdf, ClosedFormsOnTheAxesAndWithoutCorrelation) {
  // rho = 0: the product of the margins.
  for (const double x : {-2.5, -0.3, 0.0, 1.1}) {
    for (const double y : {-1.7, 0.0, 0.6, 3.0}) {
      SCOPED_TRACE(::testing::Message() << x << ", " << y);
      EXPECT_NEAR(BivariateNormalCdf(x, y, 0.0), Phi(x) * Phi(y), 4e-16);
    }
  }
  // x = y = 0: 1/4 + arcsin(rho) / (2 pi) (Sheppard).
  for (const double rho : {-0.95, -0.5, 0.0, 0.3, 0.5, 0.999}) {
    SCOPED_TRACE(rho);
    EXPECT_NEAR(BivariateNormalCdf(0.0, 0.0, rho), 0.25 + std::asin(rho) / (2.0 * std::numbers::pi),
                2e-16);
  }
  // One coordinate on the axis.
  for (const Point& p : {Point{0.0, 1.0, 0.3}, Point{1.0, 0.0, 0.3}, Point{0.0, -2.0, -0.7},
                         Point{-0.6, 0.0, 0.85}}) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.rho);
    EXPECT_NEAR(BivariateNormalCdf(p.x, p.y, p.rho), LowerOrthantByIntegral(p.x, p.y, p.rho),
                1e-12);
  }
  EXPECT_EQ(BivariateNormalCdf(0.0, 1.0, 0.3), BivariateNormalCdf(1.0, 0.0, 0.3));
}

TEST(BivariateNormalCdf, InfiniteArgumentsGiveTheMargins) {
  EXPECT_EQ(BivariateNormalCdf(-kInf, 0.4, 0.5), 0.0);
  EXPECT_EQ(BivariateNormalCdf(0.4, -kInf, 0.5), 0.0);
  EXPECT_NEAR(BivariateNormalCdf(kInf, 0.4, 0.5), Phi(0.4), 1e-16);
  EXPECT_NEAR(BivariateNormalCdf(-1.2, kInf, 0.5), Phi(-1.2), 1e-16);
  EXPECT_EQ(BivariateNormalCdf(kInf, kInf, 0.5), 1.0);
}

TEST(BivariateNormalQuadrants, FourQuadrantsPartitionThePlane) {
  const std::array<Point, 6> rows{{
      {0.5, -0.3, 0.4},
      {-2.0, 1.0, -0.8},
      {0.0, 0.0, 0.6},
      {0.0, 1.3, -0.4},
      {1.7, 0.0, 0.2},
      {4.0, 4.0, 0.9},
  }};
  for (const Point& p : rows) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.rho);
    const Quadrants q = BivariateNormalQuadrants(p.x, p.y, p.rho);
    EXPECT_NEAR(q.lowerLower + q.lowerUpper + q.upperLower + q.upperUpper, 1.0, 4e-16);
    EXPECT_NEAR(q.lowerLower + q.lowerUpper, Phi(p.x), 2e-16);
    EXPECT_NEAR(q.lowerLower + q.upperLower, Phi(p.y), 2e-16);
    // Reflections: P(U > x, V > y) = P(U <= -x, V <= -y), and with one
    // coordinate reflected the correlation changes sign.
    EXPECT_NEAR(q.upperUpper, BivariateNormalCdf(-p.x, -p.y, p.rho), 2e-16);
    EXPECT_NEAR(q.lowerUpper, BivariateNormalCdf(p.x, -p.y, -p.rho), 2e-16);
  }
}

// A quadrant far in a tail is accurate to 2E-15 times the larger of its two
// marginal tails: to full relative accuracy while it is not much smaller than
// its margins, and only absolutely where it is (the last two rows).
TEST(BivariateNormalQuadrants, SmallQuadrantsAreAccurateToTheirMarginalTails) {
  const std::array<Point, 6> rows{{
      {6.0, 6.0, 0.3},
      {7.5, 5.0, 0.8},
      {8.0, 8.0, 0.95},
      {5.0, 9.0, 0.5},
      {5.0, 9.0, -0.2},
      {3.0, 3.0, -0.9},
  }};
  for (const Point& p : rows) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.rho);
    const double upper = UpperOrthantByIntegral(p.x, p.y, p.rho);
    const double tolerance = 1e-14 * std::fmax(UpperPhi(p.x), UpperPhi(p.y));
    EXPECT_NEAR(BivariateNormalQuadrants(p.x, p.y, p.rho).upperUpper, upper, tolerance);
    // The mirror images, each formed directly.
    EXPECT_NEAR(BivariateNormalQuadrants(-p.x, -p.y, p.rho).lowerLower, upper, tolerance);
    EXPECT_NEAR(BivariateNormalQuadrants(p.x, -p.y, -p.rho).upperLower, upper, tolerance);
  }
}

TEST(BivariateNormalQuadrants, NoQuadrantExceedsItsMargins) {
  for (const double rho : {-0.6, 0.0, 0.6}) {
    SCOPED_TRACE(rho);
    const Quadrants q = BivariateNormalQuadrants(12.0, 0.5, rho);
    EXPECT_LE(q.upperUpper, UpperPhi(12.0));
    EXPECT_LE(q.upperLower, UpperPhi(12.0));
    EXPECT_EQ(BivariateNormalQuadrants(-45.0, -1.0, rho).lowerLower, 0.0);
  }
}

TEST(BivariateNormalDensity, IntegratesToTheOrthant) {
  // d/dx P(U <= x, V <= y) = phi(x) Phi((y - rho x)/s); the density itself
  // against the closed form of the standard bivariate normal.
  const double x = 0.7, y = -0.4, rho = 0.55;
  const double s2 = 1.0 - rho * rho;
  const double expected = std::exp(-(x * x - 2.0 * rho * x * y + y * y) / (2.0 * s2)) /
                          (2.0 * std::numbers::pi * std::sqrt(s2));
  EXPECT_NEAR(BivariateNormalDensity(x, y, rho), expected, 1e-16);
  // dF/drho = f (Plackett 1954), by a central difference.
  const double h = 1e-5;
  const double derivative =
      (BivariateNormalCdf(x, y, rho + h) - BivariateNormalCdf(x, y, rho - h)) / (2.0 * h);
  EXPECT_NEAR(derivative, expected, 1e-9);
}

}  // namespace
}  // namespace deruvive::exact

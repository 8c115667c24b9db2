// The bivariate normal quadrants by the Gauss-Legendre rule in the
// correlation against those by Owen's T (an independent method: Owen's
// reduction and boost's owens_t) and against numerical integration of the
// conditional distribution.
#include "exact/bivariate_quadrature.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "exact/bivariate_normal.h"
#include "oracles.h"

namespace deruvive::exact {
namespace {

// The largest difference of any quadrant from Owen's T's over x, y in
// [-9, 9] on a grid whose steps are not multiples of each other.
double LargestDifferenceFromOwensT(double rho) {
  double largest = 0.0;
  for (double x = -9.0; x <= 9.0; x += 0.137) {
    for (double y = -9.0; y <= 9.0; y += 0.151) {
      const Quadrants q = BivariateNormalQuadrantsByQuadrature(x, y, rho);
      const Quadrants t = BivariateNormalQuadrants(x, y, rho);
      largest = std::max(
          {largest, std::fabs(q.lowerLower - t.lowerLower), std::fabs(q.lowerUpper - t.lowerUpper),
           std::fabs(q.upperLower - t.upperLower), std::fabs(q.upperUpper - t.upperUpper)});
    }
  }
  return largest;
}

// Every rule at both ends of the range of rho it is chosen for, and within.
TEST(BivariateNormalQuadrantsByQuadrature, AgreeWithOwensTAtEveryCorrelationWithARule) {
  constexpr std::array<double, 16> kRho{0.0,  0.05,  0.4,  0.41, 0.6,   0.61, 0.75,  0.85,
                                        0.86, 0.925, 0.93, 0.96, 0.965, 0.97, 0.975, 0.98};
  for (const double r : kRho) {
    for (const double rho : {r, -r}) {
      SCOPED_TRACE(rho);
      EXPECT_LE(LargestDifferenceFromOwensT(rho), 4e-16);
    }
  }
}

TEST(BivariateNormalQuadrantsByQuadrature, MatchIntegralsOfTheConditionalDistribution) {
  struct Point {
    double x, y, rho;
  };
  constexpr std::array<Point, 6> kPoints{{
      {0.5, -0.3, 0.4},
      {-2.0, -1.0, 0.8},
      {2.0, 2.5, 0.95},
      {1.3, 0.7, -0.6},
      {0.0, 0.0, 0.3},  // on both axes: 1/4 + asin(rho) / (2 pi) (Sheppard)
      {3.1, -2.2, 0.2},
  }};
  for (const Point& p : kPoints) {
    SCOPED_TRACE(::testing::Message() << p.x << ", " << p.y << ", " << p.rho);
    const Quadrants q = BivariateNormalQuadrantsByQuadrature(p.x, p.y, p.rho);
    EXPECT_NEAR(q.lowerLower, testing::LowerOrthantByIntegral(p.x, p.y, p.rho), 1e-12);
    EXPECT_NEAR(q.upperUpper, testing::UpperOrthantByIntegral(p.x, p.y, p.rho), 1e-12);
  }
}

// Above the largest correlation with a rule the quadrants are Owen's T's,
// bit for bit.
TEST(BivariateNormalQuadrantsByQuadrature, AreOwensTBeyondTheLargestCorrelation) {
  EXPECT_EQ(QuadratureRuleFor(0.981).count, 0);
  EXPECT_EQ(QuadratureRuleFor(-0.999).count, 0);
  for (const double rho : {0.981, -0.999999}) {
    SCOPED_TRACE(rho);
    const Quadrants q = BivariateNormalQuadrantsByQuadrature(1.2, -0.4, rho);
    const Quadrants t = BivariateNormalQuadrants(1.2, -0.4, rho);
    EXPECT_EQ(q.lowerLower, t.lowerLower);
    EXPECT_EQ(q.upperUpper, t.upperUpper);
  }
}

}  // namespace
}  // namespace deruvive::exact

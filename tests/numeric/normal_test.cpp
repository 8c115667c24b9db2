#include "numeric/normal.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include "support/oracles.h"

namespace deruvive {
namespace {

using support::ExactNormalDensity;
using support::ExactNormalQuantile;
using support::ExactPhi;

struct SpecialRow {
  float p;
  float x;
  float density;
  CoreStatus status;
};

TEST(NormalQuantile, SpecialValuesAndFailures) {
  const std::array<SpecialRow, 6> rows{{
      {0.0f, -kOverflowValue, 0.0f, CoreStatus::kOk},
      {1.0f, kOverflowValue, 0.0f, CoreStatus::kOk},
      {-0.1f, kOverflowValue, kOverflowValue, CoreStatus::kProbabilityOutOfRange},
      {1.1f, kOverflowValue, kOverflowValue, CoreStatus::kProbabilityOutOfRange},
      {-1.0E-30f, kOverflowValue, kOverflowValue, CoreStatus::kProbabilityOutOfRange},
      {1.0000001f, kOverflowValue, kOverflowValue, CoreStatus::kProbabilityOutOfRange},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.p);
    const QuantileResult r = NormalQuantile(row.p);
    EXPECT_EQ(r.x, row.x);
    EXPECT_EQ(r.density, row.density);
    EXPECT_EQ(r.status, row.status);
  }
  EXPECT_EQ(kOverflowValue, static_cast<float>(9.9999E37));
}

TEST(NormalQuantile, OneHalfGivesZeroAndThePublishedDensityConstant) {
  const QuantileResult r = NormalQuantile(0.5f);
  EXPECT_NEAR(r.x, 0.0f, 1.0E-6f);
  EXPECT_EQ(r.density, 0.3989423f);
  EXPECT_EQ(r.status, CoreStatus::kOk);
}

struct QuantileRow {
  float p;
  float rounded;  // the textbook value to two decimals
};

// Abramowitz and Stegun 26.2.23 claims |error| < 4.5E-4; the float roundings
// of t and the result add no more than a few units of 1E-7.
TEST(NormalQuantile, WithinThePublishedBoundOfTheExactDeviate) {
  const std::array<QuantileRow, 10> rows{{
      {0.9f, 1.28f},
      {0.95f, 1.65f},
      {0.99f, 2.33f},
      {0.975f, 1.96f},
      {0.995f, 2.58f},
      {0.1f, -1.28f},
      {0.3f, -0.52f},
      {0.6f, 0.25f},
      {1.0E-6f, -4.75f},
      {1.0E-30f, -11.46f},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.p);
    const QuantileResult r = NormalQuantile(row.p);
    const double exact = ExactNormalQuantile(static_cast<double>(row.p));
    EXPECT_EQ(r.status, CoreStatus::kOk);
    EXPECT_NEAR(static_cast<double>(r.x), exact, 4.5E-4 + 1.0E-6);
    EXPECT_NEAR(r.x, row.rounded, 0.005f + 4.5E-4f);
    // The density belongs to the returned deviate; 0.3989423 is 3E-8 relative
    // above 1 / sqrt(2 pi).
    EXPECT_NEAR(static_cast<double>(r.density), ExactNormalDensity(static_cast<double>(r.x)),
                2.0E-7 * ExactNormalDensity(static_cast<double>(r.x)));
  }
}

TEST(NormalQuantile, NinetySevenAndAHalfPercentComesOutAboveTheExactPoint) {
  const double exact = 1.959963984540054;  // published 97.5 % point
  const double above = static_cast<double>(NormalQuantile(0.975f).x) - exact;
  EXPECT_GT(above, 3.0E-4);
  EXPECT_LT(above, 4.5E-4);
}

TEST(NormalQuantile, OddAboutOneHalf) {
  // 1 - p is exact in float for these p, so both calls see the same tail.
  // (0.5 itself is left out: both halves meet there in the negative branch.)
  const std::array<float, 6> ps{{0.6f, 0.75f, 0.9f, 0.975f, 0.999f, 0.9999999f}};
  for (const float p : ps) {
    SCOPED_TRACE(p);
    const float upper = NormalQuantile(p).x;
    const float lower = NormalQuantile(1.0f - p).x;
    const float ulp = std::nextafter(std::fabs(upper), kOverflowValue) - std::fabs(upper);
    EXPECT_LE(std::fabs(upper + lower), ulp);
  }
}

struct CdfRow {
  float x;
  double tolerance;
};

TEST(NormalCdf, CloseToTheExactProbability) {
  // The published bound 7.5E-8 holds at 1 and -2; near 0 the seven-digit
  // coefficients themselves leave the sum 4E-7 short of sqrt(pi / 2) at T = 1,
  // so there the approximation's value lies up to 2E-7 from the exact one.
  const std::array<CdfRow, 12> rows{{
      {1.0f, 7.5E-8},
      {-2.0f, 7.5E-8},
      {-1.0f, 7.5E-8},
      {2.0f, 7.5E-8},
      {0.1f, 2.0E-7},
      {0.5f, 2.0E-7},
      {-0.5f, 2.0E-7},
      {3.0f, 1.0E-7},
      {-3.0f, 1.0E-7},
      {-5.0f, 7.5E-8},
      {6.5f, 7.5E-8},
      {-10.0f, 7.5E-8},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    const CdfResult r = NormalCdf(row.x);
    EXPECT_NEAR(static_cast<double>(r.p), ExactPhi(static_cast<double>(row.x)), row.tolerance);
    EXPECT_NEAR(static_cast<double>(r.density), ExactNormalDensity(static_cast<double>(row.x)),
                2.0E-7 * ExactNormalDensity(static_cast<double>(row.x)) + 1.0E-45);
  }
}

TEST(NormalCdf, ZeroGivesTheApproximationsValue) {
  const CdfResult r = NormalCdf(0.0f);
  EXPECT_GT(r.p - 0.5f, 1.5E-7f);
  EXPECT_LT(r.p - 0.5f, 2.5E-7f);
  EXPECT_EQ(r.density, 0.3989423f);
}

TEST(NormalCdf, SymmetricAboutZero) {
  const std::array<float, 5> xs{{0.25f, 1.0f, 1.96f, 3.5f, 8.0f}};
  for (const float x : xs) {
    SCOPED_TRACE(x);
    EXPECT_EQ(NormalCdf(-x).p, 1.0f - NormalCdf(x).p);
    EXPECT_EQ(NormalCdf(-x).density, NormalCdf(x).density);
  }
}

struct TailRow {
  float x;
  float p;
};

TEST(NormalCdf, FarTailsAreExactlyZeroOrOne) {
  // At 18 the density is still evaluated, but exp(-162) underflows in float.
  const std::array<TailRow, 6> rows{{
      {18.0f, 1.0f},
      {18.5f, 1.0f},
      {-18.5f, 0.0f},
      {-18.0f, 0.0f},
      {1.0E30f, 1.0f},
      {-1.0E30f, 0.0f},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.x);
    const CdfResult r = NormalCdf(row.x);
    EXPECT_EQ(r.p, row.p);
    EXPECT_EQ(r.density, 0.0f);
  }
}

// The bits of a float, every NaN taken as one: the compilers may rewrite
// -(x x) / 2 as x x (-0.5), which keeps the sign of a NaN that the negation
// would have flipped, and a NaN is never printed as a number anyway.
uint32_t BitsOrNan(float value) {
  return std::isnan(value) ? 0x7FC00000u : std::bit_cast<uint32_t>(value);
}

// The batch is a reordering of the same operations, so it must give every
// bit of the one-at-a-time call, including the special values.
TEST(NormalCdfs, SameBitsAsNormalCdfOneAtATime) {
  const std::array<float, 12> x{0.0f,  -0.0f,  0.5f,    -1.96f,        3.0f,     -7.25f,
                                18.0f, -18.5f, 1.0E30f, std::nanf(""), INFINITY, 2.0E-39f};
  std::array<CdfResult, 12> batch{};
  NormalCdfs(x, batch);
  for (std::size_t i = 0; i < x.size(); ++i) {
    SCOPED_TRACE(x[i]);
    const CdfResult one = NormalCdf(x[i]);
    EXPECT_EQ(BitsOrNan(batch[i].p), BitsOrNan(one.p));
    EXPECT_EQ(BitsOrNan(batch[i].density), BitsOrNan(one.density));
  }
}

}  // namespace
}  // namespace deruvive

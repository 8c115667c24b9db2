#include "numeric/bivariate_normal.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "numeric/normal.h"
#include "support/oracles.h"

namespace deruvive {
namespace {

using support::ExactNormalDensity;
using support::ExactPhi;

// Oracles in double, by direct numerical integration.
template <typename F>
double Simpson(F f, double lo, double hi, int intervals) {
  const double step = (hi - lo) / intervals;
  double sum = f(lo) + f(hi);
  for (int i = 1; i < intervals; ++i) sum += (i % 2 == 1 ? 4.0 : 2.0) * f(lo + i * step);
  return sum * step / 3.0;
}

// Owen's T by its defining integral.
double ExactOwenT(double h, double a) {
  const auto f = [h](double s) { return std::exp(-h * h * (1.0 + s * s) / 2.0) / (1.0 + s * s); };
  return Simpson(f, 0.0, a, 20000) / (2.0 * std::numbers::pi);
}

// P(X <= x, Y <= y) = int_{-inf}^x phi(t) Phi((y - rho t) / sqrt(1 - rho^2)) dt.
double ExactOrthant(double x, double y, double rho) {
  constexpr double kLower = -12.0;  // phi(-12) is below 1E-31
  if (x <= kLower) return 0.0;
  const double root = std::sqrt(1.0 - rho * rho);
  const auto f = [&](double t) { return ExactNormalDensity(t) * ExactPhi((y - rho * t) / root); };
  return Simpson(f, kLower, x, 20000);
}

struct OwenRow {
  float h;
  float a;
  double tolerance;
};

TEST(OwenT, SeriesAndLimitFormsMatchTheIntegral) {
  const std::array<OwenRow, 9> rows{{
      {0.0f, 1.0f, 1.0E-7},   // arctan(1) / (2 pi) = 1/8
      {0.5f, 0.3f, 1.0E-6},   // series
      {1.0f, 1.0f, 1.0E-6},   // series
      {2.0f, 0.5f, 1.0E-6},   // series
      {0.1f, 30.0f, 1.0E-6},  // series, b H = 3
      {3.0f, 2.0f, 1.0E-6},   // limit form, b H = 6
      {1.0f, 5.0f, 1.0E-6},   // limit form
      {0.5f, 12.0f, 1.0E-6},  // limit form
      {4.0f, 0.9f, 1.0E-6},   // series near the switch, b H = 3.6
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "h=" << row.h << " a=" << row.a);
    EXPECT_NEAR(static_cast<double>(OwenT(row.h, row.a)),
                ExactOwenT(static_cast<double>(row.h), static_cast<double>(row.a)), row.tolerance);
  }
  EXPECT_NEAR(OwenT(0.0f, 1.0f), 0.125f, 1.0E-7f);
}

TEST(OwenT, SymmetriesAndZeroArgument) {
  const std::array<OwenRow, 4> rows{{
      {0.5f, 0.3f, 0.0},
      {3.0f, 2.0f, 0.0},
      {0.0f, 0.7f, 0.0},
      {1.25f, 1.5f, 0.0},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "h=" << row.h << " a=" << row.a);
    EXPECT_EQ(OwenT(row.h, -row.a), -OwenT(row.h, row.a));  // T(h,-a) = -T(h,a)
    EXPECT_EQ(OwenT(-row.h, row.a), OwenT(row.h, row.a));   // T(-h,a) = T(h,a)
    EXPECT_EQ(OwenT(row.h, 0.0f), 0.0f);
  }
}

TEST(OwenT, UnderflowGuardGivesZero) {
  EXPECT_EQ(OwenT(19.0f, 0.1f), 0.0f);  // h^2 / 2 = 180.5
  EXPECT_EQ(OwenT(-19.0f, 0.1f), 0.0f);
}

// h^2 / 2 = 98 puts exp(h^2 / 2) and the partial sums beyond the float range;
// the series must still give the tiny true value, not NaN or garbage.
TEST(OwenT, SeriesBeyondTheFloatRangeStaysAccurate) {
  const std::array<OwenRow, 3> rows{{
      {14.0f, 0.2f, 1.0E-7},
      {18.0f, 0.1f, 1.0E-7},
      {10.0f, 0.35f, 1.0E-7},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << "h=" << row.h << " a=" << row.a);
    const float t = OwenT(row.h, row.a);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_NEAR(static_cast<double>(t),
                ExactOwenT(static_cast<double>(row.h), static_cast<double>(row.a)), row.tolerance);
  }
}

struct OrthantRow {
  float x;
  float y;
  float rho;
  double tolerance;
};

TEST(MDBNOR, MatchesTheIntegratedOrthantProbability) {
  const std::array<OrthantRow, 13> rows{{
      {0.5f, -0.3f, 0.4f, 2.0E-6},   // hk < 0
      {-2.0f, -1.0f, 0.8f, 2.0E-6},  // both negative
      {2.0f, 2.5f, 0.95f, 2.0E-6},   // high correlation
      {0.0f, 1.0f, 0.3f, 2.0E-6},    // x = 0
      {1.0f, 0.0f, 0.3f, 2.0E-6},    // y = 0
      {0.0f, -1.0f, -0.5f, 2.0E-6},  // x = 0, y < 0
      {-1.0f, 0.0f, 0.2f, 2.0E-6},   // y = 0, x < 0: x + y < 0
      {0.0f, 0.0f, 0.5f, 1.0E-6},    // 1/4 + arcsin(rho) / (2 pi) = 1/3
      {0.0f, 0.0f, -0.9f, 1.0E-6},
      {-0.7f, 1.2f, -0.6f, 2.0E-6},
      {1.5f, -2.5f, -0.3f, 2.0E-6},
      {3.0f, 0.4f, 0.7f, 2.0E-6},
      {-3.5f, 3.5f, 0.5f, 2.0E-6},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y << ", " << row.rho);
    const BivariateNormalResult r = MDBNOR(row.x, row.y, row.rho);
    EXPECT_EQ(r.status, CoreStatus::kOk);
    EXPECT_NEAR(static_cast<double>(r.p),
                ExactOrthant(static_cast<double>(row.x), static_cast<double>(row.y),
                             static_cast<double>(row.rho)),
                row.tolerance);
  }
}

TEST(MDBNOR, ClosedFormsAndSymmetry) {
  EXPECT_NEAR(static_cast<double>(MDBNOR(0.0f, 0.0f, 0.5f).p), 1.0 / 3.0, 1.0E-6);

  const std::array<OrthantRow, 4> independent{{
      {0.5f, -1.0f, 0.0f, 1.0E-6},
      {1.96f, 1.0f, 0.0f, 1.0E-6},
      {-2.0f, -0.25f, 0.0f, 1.0E-6},
      {0.0f, 0.75f, 0.0f, 1.0E-6},
  }};
  for (const auto& row : independent) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
    EXPECT_NEAR(static_cast<double>(MDBNOR(row.x, row.y, 0.0f).p),
                ExactPhi(static_cast<double>(row.x)) * ExactPhi(static_cast<double>(row.y)),
                row.tolerance);
  }

  EXPECT_FLOAT_EQ(MDBNOR(0.0f, 1.0f, 0.3f).p, MDBNOR(1.0f, 0.0f, 0.3f).p);
}

// 0.8413 is Phi(1): with x = 14 the event X <= 14 is practically certain. 32-bit
// working variables of the series overflow here and gave 0.
TEST(MDBNOR, LargeDeviateRegressionOfTheOwenSeries) {
  const BivariateNormalResult r = MDBNOR(14.0f, 1.0f, 0.1f);
  EXPECT_EQ(r.status, CoreStatus::kOk);
  EXPECT_NEAR(static_cast<double>(r.p), ExactPhi(1.0), 2.0E-6);
}

// x y = 1E-60 or so is 0 in float: y is then taken as 0, and the probability
// is that of the origin, 1/4 + arcsin(rho) / (2 pi) = 1/3, whatever the signs.
TEST(MDBNOR, UnderflowedProductTakesTheZeroCase) {
  const std::array<OrthantRow, 5> rows{{
      {1.0E-30f, 1.0E-30f, 0.5f, 1.0E-6},
      {-1.0E-30f, -1.0E-30f, 0.5f, 1.0E-6},
      {-1.0E-30f, 1.0E-30f, 0.5f, 1.0E-6},
      {-1.0E-30f, 2.0E-30f, 0.5f, 1.0E-6},
      {1.0E-30f, -2.0E-30f, 0.5f, 1.0E-6},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
    EXPECT_NEAR(static_cast<double>(MDBNOR(row.x, row.y, row.rho).p), 1.0 / 3.0, row.tolerance);
  }
}

TEST(MDBNOR, ClampedToTheUnitInterval) {
  const std::array<OrthantRow, 4> rows{{
      {-20.0f, -20.0f, 0.5f, 2.0E-6},
      {20.0f, 20.0f, 0.5f, 2.0E-6},
      {-20.0f, 20.0f, -0.5f, 2.0E-6},
      {25.0f, -30.0f, 0.9f, 2.0E-6},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.x << ", " << row.y << ", " << row.rho);
    const float p = MDBNOR(row.x, row.y, row.rho).p;
    EXPECT_GE(p, 0.0f);
    EXPECT_LE(p, 1.0f);
    EXPECT_NEAR(static_cast<double>(p),
                ExactOrthant(static_cast<double>(row.x), static_cast<double>(row.y),
                             static_cast<double>(row.rho)),
                row.tolerance);
  }
}

// The record UERTST returns for MDBNOR's failure: blank carriage control,
// then the visible line.
const char kMdbnorRecord[] =
    " *** I M S L(UERTST) ***  TERMINAL                MDBNOR     1 (IER = 129)";

// MDBNOR reports the failure in its result, writes nothing, and leaves the
// record to its caller.
TEST(MDBNOR, CorrelationAtTheLimitIsTerminal) {
  const std::array<float, 5> rhos{{0.999999f, -0.999999f, 1.0f, -1.0f, 1.5f}};
  for (const float rho : rhos) {
    SCOPED_TRACE(rho);
    const BivariateNormalResult r = MDBNOR(0.5f, -0.5f, rho);
    EXPECT_EQ(r.status, CoreStatus::kCorrelationLimit);
    EXPECT_EQ(r.p, 0.0f);
  }
  EXPECT_EQ(UERTST(kMdbnorCorrelationLimitIer, "MDBNOR"), kMdbnorRecord);
}

TEST(MDBNOR, CorrelationJustInsideTheLimitSucceeds) {
  const BivariateNormalResult r = MDBNOR(0.5f, 0.25f, 0.99999f);
  EXPECT_EQ(r.status, CoreStatus::kOk);
  EXPECT_NEAR(static_cast<double>(r.p), ExactPhi(0.25), 1.0E-3);
}

// The grid reorders the same operations (the series four at a time, the
// shared values formed once), so each entry must have every bit of the call
// made alone: the series and limit forms, the zero and underflowed products,
// deviates beyond the float range of the series and far tails.
TEST(MDBNORGrid, SameBitsAsMDBNORAlone) {
  const std::array<float, kMaxGridPoints> deviates{-20.0f, -2.5f,   -0.3f, 0.0f, 1.0E-30f,
                                                   0.7f,   1.9615f, 4.2f,  14.0f};
  GridAxis x;
  GridAxis y;
  x.count = kMaxGridPoints;
  y.count = kMaxGridPoints - 2;
  for (int i = 0; i < kMaxGridPoints; ++i) {
    x.x[i] = deviates[i];
    x.phi[i] = NormalCdf(deviates[i]).p;
    y.x[i] = -deviates[kMaxGridPoints - 1 - i] * 0.6f;
    y.phi[i] = NormalCdf(y.x[i]).p;
  }
  for (const float rho : {0.0f, 0.5f, -0.93f, 0.99999f}) {
    const BivariateNormalGrid grid = MDBNORGrid(x, y, rho);
    ASSERT_EQ(grid.status, CoreStatus::kOk);
    for (int i = 0; i < x.count; ++i) {
      for (int j = 0; j < y.count; ++j) {
        SCOPED_TRACE(testing::Message() << rho << ": " << x.x[i] << ", " << y.x[j]);
        EXPECT_EQ(std::bit_cast<uint32_t>(grid.p[i][j]),
                  std::bit_cast<uint32_t>(MDBNOR(x.x[i], y.x[j], rho).p));
      }
    }
  }
  EXPECT_EQ(MDBNORGrid(x, y, 0.999999f).status, CoreStatus::kCorrelationLimit);
}

struct UertstRow {
  int32_t ier;
  const char* expected;
};

TEST(UERTST, LevelsCodesAndOverflowingFields) {
  const std::array<UertstRow, 8> rows{{
      {129, " *** I M S L(UERTST) ***  TERMINAL                ABCDEF     1 (IER = 129)"},
      {40, " *** I M S L(UERTST) ***  WARNING                 ABCDEF     8 (IER =  40)"},
      {32, " *** I M S L(UERTST) ***  WARNING                 ABCDEF     0 (IER =  32)"},
      {5, " *** I M S L(UERTST) ***  NON-DEFINED             ABCDEF     5 (IER =   5)"},
      {64, " *** I M S L(UERTST) ***  WARNING(WITH FIX)       ABCDEF     0 (IER =  64)"},
      {127, " *** I M S L(UERTST) ***  WARNING(WITH FIX)       ABCDEF    63 (IER = 127)"},
      {300, " *** I M S L(UERTST) ***  TERMINAL                ABCDEF    ** (IER = 300)"},
      {1000, " *** I M S L(UERTST) ***  TERMINAL                ABCDEF    ** (IER = ***)"},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.ier);
    EXPECT_EQ(UERTST(row.ier, "ABCDEF"), row.expected);
  }
}

}  // namespace
}  // namespace deruvive

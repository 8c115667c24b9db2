// The power of the bivariate, area and TPF tests in the report's tables, and
// the normal test of a difference they share.
#include "power/test_power.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>

#include "numeric/normal.h"
#include "records/power_accumulators.h"
#include "support/oracles.h"
#include "support/parameters.h"

namespace deruvive {
namespace {

using Block = CovarianceBlock;  // e1..e10 at [1..10]

// A positive definite block (leading minors 0.04, 7E-4, 3.1E-5, 6.0E-7).
constexpr Block kBlock{0.0f,   0.04f, 0.02f,  0.05f,  0.025f, 0.015f,
                       0.008f, 0.01f, 0.012f, 0.004f, 0.003f};

struct Curves {
  float aX, bX, aY, bY;
};

// Phi in double, exact to rounding: the oracle for NormalCdf's approximation.
double Phi(double x) {
  return support::ExactPhi(x);
}

// The block as the 4 x 4 covariance matrix of (aX, bX, aY, bY).
using Matrix4 = std::array<std::array<double, 4>, 4>;
Matrix4 Covariance(const Block& e) {
  const auto d = [&e](int j) { return static_cast<double>(e[static_cast<std::size_t>(j)]); };
  return {{{d(1), d(7), d(5), d(9)},
           {d(7), d(2), d(10), d(6)},
           {d(5), d(10), d(3), d(8)},
           {d(9), d(6), d(8), d(4)}}};
}
double Form(const Matrix4& v, const std::array<double, 4>& x, const std::array<double, 4>& y) {
  double s = 0.0;
  for (std::size_t p = 0; p < 4; ++p) {
    for (std::size_t q = 0; q < 4; ++q) s += x[p] * v[p][q] * y[q];
  }
  return s;
}

// (Phi(-c - z0) - Phi(c - z0)) + 1, the two-sided power at mean z0.
double TwoSided(double z0, double c) {
  return Phi(-c - z0) + 1.0 - Phi(c - z0);
}

// The published cube-root approximation to P(X > c), X noncentral
// chi-square with 2 degrees of freedom (Abdel-Aty 1954), in double.
double CubeRootTail(double lambda, double c) {
  const double m = lambda + 2.0;
  const double w = 2.0 * (2.0 + 2.0 * lambda) / (9.0 * m * m);
  return 1.0 - Phi((std::pow(c / m, 1.0 / 3.0) + w - 1.0) / std::sqrt(w));
}

long Thousandths(float power) {
  return std::lround(static_cast<double>(power) * 1000.0);
}

// The report's test constants, this library's critical values at the
// report's alpha levels and TPF-test FPFs, with `refNegatives` cases behind
// the block.
RunControl Control(float refNegatives = 100.0f) {
  RunControl control;
  for (int k = 1; k <= kAlphaLevels; ++k) {
    control.chiSquareCritical[k] = ChiSquareCritical(control.alpha[k]);
    control.zCritical[k] = TwoSidedNormalCritical(control.alpha[k]);
  }
  for (int j = 1; j <= kTpfFpfs; ++j) control.tpfCutoff[j] = TpfCutoffAt(control.tpfFpf[j]);
  control.refNegatives = refNegatives;
  return control;
}

// What the three tests give for one set of curves and one block.
struct Results {
  std::array<PowerTable, 8> tables;  // bivariate, area, then the six TPF tables
  float areaX = 0, areaY = 0;
};

Results EvaluateTests(const Curves& c, const Block& e, const RunControl& control = Control()) {
  const RunParameters p = support::MakeCurveParameters(c.aX, c.bX, c.aY, c.bY, 0.0f, 0.0f,
                                                       kMinCategories, kMinCategories);
  Results r;
  r.tables[0] = BivariateTestPower(p, control, e);
  const AreaMoments area = AreaDifference(p, e);
  r.areaX = area.areaX;
  r.areaY = area.areaY;
  r.tables[1] = AreaTestPower(control, area);
  const auto tpf = TpfTestPower(p, control, e);
  for (int j = 1; j <= kTpfFpfs; ++j) r.tables[static_cast<std::size_t>(j + 1)] = tpf[j];
  return r;
}

// X and Y exchanged, with the block permuted to (aY, bY, aX, bX).
Block Exchanged(const Block& e) {
  return {0.0f, e[3], e[4], e[1], e[2], e[5], e[6], e[8], e[7], e[10], e[9]};
}

TEST(TestPower, IdenticalCurvesGiveTheSizes) {
  const Block independent{0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0f};
  for (const auto& [curves, block] : {std::pair{Curves{1.2f, 0.9f, 1.2f, 0.9f}, kBlock},
                                      std::pair{Curves{0.5f, 1.4f, 0.5f, 1.4f}, independent}}) {
    SCOPED_TRACE(testing::Message() << "A " << curves.aX << " B " << curves.bX);
    const auto tables = EvaluateTests(curves, block).tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      // The bivariate test's sizes are those of its approximation.
      const std::array<long, 4> size =
          t == 0 ? std::array<long, 4>{0, 10, 49, 98} : std::array<long, 4>{0, 10, 50, 100};
      for (int k = 1; k <= kAlphaLevels; ++k) {
        for (int i = 1; i <= kTableRows; ++i) {
          EXPECT_EQ(Thousandths(tables[t][k][i]), size[static_cast<std::size_t>(k)])
              << "table " << t << " alpha " << k << " row " << i;
        }
      }
    }
  }
}

TEST(TestPower, BivariateAtStatedNoncentrality) {
  // Blocks whose differences aX - aY and bX - bY have variances Va, Vb and
  // correlation r in the row given, so that lambda is exactly 1 or 10.
  struct Row {
    const char* name;
    float refNegatives;
    int row;
    Curves curves;
    Block block;
    std::array<long, 4> tenthsOfPercent;
  };
  const std::array<Row, 4> rows{{
      // Va = Vb = 1, r = 0.5, dA = 0.5, dB = -0.5:
      // lambda = (0.25 + 0.25 + 0.25) / 0.75 = 1.
      {"lambda 1, 100 of 100 cases",
       100.0f,
       4,
       {1.5f, 1.0f, 1.0f, 1.5f},
       {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 0.25f, 0.0f, 0.0f},
       {0, 39, 127, 211}},
      // The same block, halved for 1000 cases and rescaled to 500.
      {"lambda 1, 500 of 1000 cases",
       1000.0f,
       12,
       {1.5f, 1.0f, 1.0f, 1.5f},
       {0.0f, 0.25f, 0.25f, 0.25f, 0.25f, 0.0f, 0.0f, 0.125f, 0.125f, 0.0f, 0.0f},
       {0, 39, 127, 211}},
      // Va = 2, Vb = 0.5, r = 0, dA = dB = 2: lambda = 4 / 2 + 4 / 0.5 = 10.
      {"lambda 10, 100 of 100 cases",
       100.0f,
       4,
       {3.0f, 2.5f, 1.0f, 0.5f},
       {0.0f, 1.0f, 0.25f, 1.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {0, 608, 826, 903}},
      // A quarter of that block for 100 cases, rescaled to 25.
      {"lambda 10, 25 of 100 cases",
       100.0f,
       1,
       {3.0f, 2.5f, 1.0f, 0.5f},
       {0.0f, 0.25f, 0.0625f, 0.25f, 0.0625f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
       {0, 608, 826, 903}},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const PowerTable bivariate =
        EvaluateTests(r.curves, r.block, Control(r.refNegatives)).tables[0];
    for (int k = 1; k <= kAlphaLevels; ++k) {
      const double percent = static_cast<double>(bivariate[k][r.row]) * 100.0;
      EXPECT_EQ(std::lround(percent * 10.0), r.tenthsOfPercent[static_cast<std::size_t>(k)])
          << "alpha " << k << ": " << percent << " %";
    }
  }
}

TEST(TestPower, AreaAtStatedDeviate) {
  // B = 0 for both curves, so the area variances are e1 gX^2 and e3 gY^2; e1
  // = e3 = v is chosen so that z0 = (areaX - areaY) / sqrt(v (gX^2 + gY^2)) is
  // the stated deviate in the row of 100 cases.
  struct Row {
    double z0;
    Curves curves;
    std::array<long, 4> tenthsOfPercent;
  };
  const std::array<Row, 4> rows{{
      {1.0, {1.0f, 0.0f, 0.5f, 0.0f}, {0, 58, 170, 263}},
      {3.0, {1.0f, 0.0f, 0.5f, 0.0f}, {0, 664, 851, 912}},
      {-1.0, {0.5f, 0.0f, 1.0f, 0.0f}, {0, 58, 170, 263}},  // only |z0| matters
      {3.0, {0.2f, 0.0f, -0.6f, 0.0f}, {0, 664, 851, 912}},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "z0 " << r.z0 << " aX " << r.curves.aX);
    const CdfResult x = NormalCdf(r.curves.aX);
    const CdfResult y = NormalCdf(r.curves.aY);
    const double difference = static_cast<double>(x.p) - static_cast<double>(y.p);
    const double gg = static_cast<double>(x.density) * static_cast<double>(x.density) +
                      static_cast<double>(y.density) * static_cast<double>(y.density);
    const float v = static_cast<float>(difference * difference / (r.z0 * r.z0 * gg));
    const PowerTable area =
        EvaluateTests(r.curves, {0.0f, v, 0.01f, v, 0.01f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f})
            .tables[1];
    for (int k = 1; k <= kAlphaLevels; ++k) {
      const double percent = static_cast<double>(area[k][4]) * 100.0;
      EXPECT_EQ(std::lround(percent * 10.0), r.tenthsOfPercent[static_cast<std::size_t>(k)])
          << "alpha " << k << ": " << percent << " %";
    }
  }
}

TEST(TestPower, AgreesWithMatrixFormOfEachTest) {
  // lambda = d' S^-1 d and the variances of the area and TPF differences as
  // quadratic forms of the 4 x 4 covariance matrix, with an exact Phi.
  const Curves c{1.2f, 0.9f, 0.8f, 1.1f};
  const RunControl rc = Control();
  const Results acc = EvaluateTests(c, kBlock, rc);
  const Matrix4 v = Covariance(kBlock);
  const double aX = static_cast<double>(c.aX), bX = static_cast<double>(c.bX);
  const double aY = static_cast<double>(c.aY), bY = static_cast<double>(c.bY);

  const double qX = 1.0 + bX * bX, qY = 1.0 + bY * bY;
  const double dX = aX / std::sqrt(qX), dY = aY / std::sqrt(qY);
  EXPECT_NEAR(acc.areaX, Phi(dX), 2e-7);
  EXPECT_NEAR(acc.areaY, Phi(dY), 2e-7);
  const double gX = support::ExactNormalDensity(dX), gY = support::ExactNormalDensity(dY);
  const std::array<double, 4> areaGradient{gX / std::sqrt(qX), -gX * aX * bX / std::pow(qX, 1.5),
                                           -gY / std::sqrt(qY), gY * aY * bY / std::pow(qY, 1.5)};
  const std::array<double, 4> uA{1, 0, -1, 0}, uB{0, 1, 0, -1};
  const double sAA = Form(v, uA, uA), sAB = Form(v, uA, uB), sBB = Form(v, uB, uB);
  const double dA = aX - aY, dB = bX - bY;

  for (int i = 1; i <= kTableRows; ++i) {
    const double scale = static_cast<double>(rc.refNegatives / rc.negativeCases[i]);
    const double lambda =
        (sBB * dA * dA - 2.0 * sAB * dA * dB + sAA * dB * dB) / ((sAA * sBB - sAB * sAB) * scale);
    const double zArea =
        (Phi(dX) - Phi(dY)) / std::sqrt(Form(v, areaGradient, areaGradient) * scale);
    for (int k = 1; k <= kAlphaLevels; ++k) {
      SCOPED_TRACE(testing::Message() << "alpha " << k << " row " << i);
      const double zc = static_cast<double>(rc.zCritical[k]);
      EXPECT_NEAR(acc.tables[0][k][i],
                  CubeRootTail(lambda, static_cast<double>(rc.chiSquareCritical[k])), 1e-5);
      EXPECT_NEAR(acc.tables[1][k][i], TwoSided(zArea, zc), 1e-5);
      for (int j = 1; j <= kTpfFpfs; ++j) {
        const double cut = static_cast<double>(rc.tpfCutoff[j]);
        const std::array<double, 4> u{-1.0, cut, 1.0, -cut};  // (bX c - aX) - (bY c - aY)
        const double zTpf = ((bX - bY) * cut - (aX - aY)) / std::sqrt(Form(v, u, u) * scale);
        EXPECT_NEAR(acc.tables[static_cast<std::size_t>(j + 1)][k][i], TwoSided(zTpf, zc), 1e-5)
            << "FPF " << j;
      }
    }
  }
}

TEST(TestPower, EqualAreasDifferentCurves) {
  // A / sqrt(1 + B^2) is 1 / sqrt 2 for both curves.
  const auto tables =
      EvaluateTests({1.0f, 1.0f, 1.5f, static_cast<float>(std::sqrt(3.5))}, kBlock).tables;
  const PowerTable& bivariate = tables[0];
  const PowerTable& area = tables[1];
  constexpr std::array<long, 4> kAreaSize{0, 10, 50, 100};
  constexpr std::array<float, 4> kBivariateSize{0.0f, 0.0105f, 0.0495f, 0.0985f};
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      SCOPED_TRACE(testing::Message() << "alpha " << k << " row " << i);
      EXPECT_EQ(Thousandths(area[k][i]), kAreaSize[static_cast<std::size_t>(k)]);
      EXPECT_GT(bivariate[k][i], kBivariateSize[static_cast<std::size_t>(k)]);
    }
  }
  EXPECT_GT(bivariate[2][12], 0.5f);
}

TEST(TestPower, NeverDecreasesDownATableOrWithAlpha) {
  for (const Curves& c : {Curves{1.2f, 0.9f, 0.8f, 1.1f}, Curves{0.7f, 1.3f, 1.6f, 0.6f}}) {
    SCOPED_TRACE(testing::Message() << "aX " << c.aX);
    const auto tables = EvaluateTests(c, kBlock).tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      for (int k = 1; k <= kAlphaLevels; ++k) {
        for (int i = 1; i <= kTableRows; ++i) {
          SCOPED_TRACE(testing::Message() << "table " << t << " alpha " << k << " row " << i);
          if (i > 1) {
            EXPECT_GE(tables[t][k][i], tables[t][k][i - 1]);
          }
          if (k > 1) {
            EXPECT_GE(tables[t][k][i], tables[t][k - 1][i]);
          }
        }
      }
    }
  }
}

TEST(TestPower, ExchangingTheConditionsLeavesEveryTable) {
  const Curves c{1.2f, 0.9f, 0.8f, 1.1f};
  const Results first = EvaluateTests(c, kBlock);
  const Results exchanged = EvaluateTests({c.aY, c.bY, c.aX, c.bX}, Exchanged(kBlock));
  const auto& before = first.tables;
  const auto& after = exchanged.tables;
  EXPECT_EQ(exchanged.areaX, first.areaY);
  EXPECT_EQ(exchanged.areaY, first.areaX);
  for (std::size_t t = 0; t < before.size(); ++t) {
    for (int k = 1; k <= kAlphaLevels; ++k) {
      for (int i = 1; i <= kTableRows; ++i) {
        // Equal up to the rounding of sums taken in the other order.
        EXPECT_NEAR(after[t][k][i], before[t][k][i], 1e-6)
            << "table " << t << " alpha " << k << " row " << i;
      }
    }
  }
}

TEST(TestPower, UncomputablePowerIsNaN) {
  struct Row {
    const char* name;
    Curves curves;
    Block block;
    bool bivariate, area, tpf;  // which tests cannot be computed
  };
  const std::array<Row, 5> rows{{
      // Estimates of aX and aY that always agree (positive semidefinite):
      // var(aX - aY) = 0, while the TPF and area differences keep a variance.
      {"Va zero",
       {1.2f, 0.9f, 0.8f, 1.1f},
       {0.0f, 0.04f, 0.02f, 0.04f, 0.025f, 0.04f, 0.008f, 0.01f, 0.012f, 0.012f, 0.01f},
       true,
       false,
       false},
      // Va = Vb = 1 and cov(aX - aY, bX - bY) = 1: r = 1.
      {"r one",
       {1.2f, 0.9f, 0.8f, 1.1f},
       {0.0f, 0.5f, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f},
       true,
       false,
       false},
      // cov(aX, aY) above both variances: every variance of a difference < 0.
      {"not positive definite",
       {1.0f, 0.0f, 1.1f, 0.0f},
       {0.0f, 0.01f, 0.01f, 0.01f, 0.01f, 0.05f, 0.01f, 0.0f, 0.0f, 0.0f, 0.0f},
       true,
       true,
       true},
      // |A| / sqrt(Q) beyond 18 for both curves: both densities 0.
      {"both densities zero", {30.0f, 1.0f, 26.0f, 0.5f}, kBlock, false, true, false},
      // B^2 overflows: Q is infinite, as is lambda.
      {"Q overflows", {1.2f, 1e20f, 0.8f, 1.1f}, kBlock, true, true, false},
  }};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const auto tables = EvaluateTests(r.curves, r.block).tables;
    for (std::size_t t = 0; t < tables.size(); ++t) {
      const bool uncomputable = t == 0 ? r.bivariate : t == 1 ? r.area : r.tpf;
      for (int k = 1; k <= kAlphaLevels; ++k) {
        for (int i = 1; i <= kTableRows; ++i) {
          EXPECT_EQ(std::isnan(tables[t][k][i]), uncomputable)
              << "table " << t << " alpha " << k << " row " << i << ": " << tables[t][k][i];
        }
      }
    }
  }
}

struct DifferenceRow {
  float z0;
  float critical;
  DifferenceSide side;
  double expected;
};

// The three alternatives against the exact normal distribution. NormalCdf is
// within 7.5E-8 away from 0 and within 2E-7 near it; the float roundings of
// the arguments and the probabilities add a few units of 1E-8.
TEST(DifferencePower, EachAlternativeAgainstTheExactDistribution) {
  const std::array<DifferenceRow, 7> rows{{
      {0.0f, 1.96f, DifferenceSide::kTwoSided, 2.0 * Phi(-1.96)},
      {1.5f, 1.96f, DifferenceSide::kTwoSided, Phi(-3.46) + Phi(-0.46)},
      {-1.5f, 1.96f, DifferenceSide::kTwoSided, Phi(-3.46) + Phi(-0.46)},
      {1.5f, 1.645f, DifferenceSide::kXAboveY, 1.0 - Phi(0.145)},
      {-1.5f, 1.645f, DifferenceSide::kXAboveY, 1.0 - Phi(3.145)},
      {-1.5f, 1.645f, DifferenceSide::kXBelowY, Phi(-0.145)},
      {1.5f, 1.645f, DifferenceSide::kXBelowY, Phi(-3.145)},
  }};
  for (const DifferenceRow& row : rows) {
    SCOPED_TRACE(testing::Message()
                 << "z0 " << row.z0 << " alternative " << static_cast<int>(row.side));
    EXPECT_NEAR(static_cast<double>(DifferencePower(row.z0, row.critical, row.side)), row.expected,
                3e-7);
  }
  for (const DifferenceSide side :
       {DifferenceSide::kTwoSided, DifferenceSide::kXAboveY, DifferenceSide::kXBelowY}) {
    EXPECT_TRUE(std::isnan(DifferencePower(kUncomputedPower, 1.96f, side)));
  }
}

// Variances for refNegatives cases shrink as refNegatives / n in a row of n.
TEST(StandardisedDifference, RescalesTheVarianceToTheRow) {
  DifferenceMoments m;
  m.valueX = 0.9f;
  m.valueY = 0.8f;
  m.varX = 0.04f;
  m.varY = 0.03f;
  m.covXY = 0.01f;
  m.computable = true;
  const double variance = (0.04 - 2.0 * 0.01 + 0.03) * 100.0 / 400.0;
  EXPECT_NEAR(static_cast<double>(StandardisedDifference(m, 100.0f, 400.0f)),
              0.1 / std::sqrt(variance), 1e-5);
  m.covXY = 0.05f;  // var(X - Y) < 0
  EXPECT_TRUE(std::isnan(StandardisedDifference(m, 100.0f, 400.0f)));
  m.covXY = 0.01f;
  m.computable = false;
  EXPECT_TRUE(std::isnan(StandardisedDifference(m, 100.0f, 400.0f)));
}

}  // namespace
}  // namespace deruvive

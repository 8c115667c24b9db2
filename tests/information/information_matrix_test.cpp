// Tests of the information matrix assembly. The oracle is the general form of
// the multinomial information,
//   F(k,l) = N1 sum (dp1/dk)(dp1/dl) / p1 + N0 sum (dp0/dk)(dp0/dl) / p0,
// evaluated in double with the cell probabilities from an independent
// bivariate normal distribution (Gauss-Legendre integration of
// phi(t) Phi((y - rho t) / sqrt(1 - rho^2)), Phi through erfc) and their
// derivatives by central differences. Structural facts are checked exactly:
// the zero elements, the mirror bits, the scaling with N0 and N1, and a second
// set with fewer categories.
#include "records/information_matrix.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "information/information.h"
#include "records/category_tables.h"
#include "support/oracles.h"
#include "support/parameters.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

struct Case {
  const char* name;
  float aX, bX, aY, bY, rNegative, rPositive;
  std::vector<float> cutsX;  // the KX - 1 finite cutoffs
  std::vector<float> cutsY;
  float n0, n1;
  int Kx() const { return static_cast<int>(cutsX.size()) + 1; }
  int Ky() const { return static_cast<int>(cutsY.size()) + 1; }
  int Npar() const { return Kx() + Ky() + 4; }
};

// The reference example with known element values to three figures (NPAR = 11).
const Case kWorkedExample{"worked example 4x3", 1.2f,          0.9f,   0.8f,  1.1f, 0.3f, 0.5f,
                          {-0.5f, 0.3f, 1.0f},  {-0.2f, 0.7f}, 100.0f, 100.0f};

const std::array<Case, 5> kCases{{
    kWorkedExample,
    {"3x5 ratio 2",
     1.0f,
     1.3f,
     1.4f,
     0.7f,
     -0.2f,
     0.6f,
     {-0.3f, 0.8f},
     {-1.0f, -0.2f, 0.5f, 1.2f},
     1000.0f,
     2000.0f},
    {"6x3 negative correlations",
     0.7f,
     1.2f,
     1.1f,
     0.9f,
     -0.4f,
     -0.3f,
     {-1.0f, -0.4f, 0.1f, 0.6f, 1.2f},
     {-0.1f, 0.9f},
     1000.0f,
     1500.0f},
    {"3x8 ratio 0.25",
     2.0f,
     0.6f,
     1.0f,
     1.15f,
     0.55f,
     0.35f,
     {0.1f, 0.9f},
     {-1.2f, -0.7f, -0.2f, 0.2f, 0.6f, 1.1f, 1.6f},
     1000.0f,
     250.0f},
    {"10x10 ratio 0.4",
     1.5f,
     1.0f,
     1.2f,
     0.85f,
     0.45f,
     0.65f,
     {-1.4f, -1.0f, -0.6f, -0.2f, 0.2f, 0.6f, 1.0f, 1.4f, 1.8f},
     {-1.2f, -0.8f, -0.4f, 0.0f, 0.4f, 0.8f, 1.2f, 1.6f, 2.0f},
     1000.0f,
     400.0f},
}};

// The category tables of the case and the matrix assembled from them.
struct Assembled {
  CategoryTables tables;
  InformationMatrix info;
};

Assembled Assemble(const Case& s) {
  const RunParameters p = support::MakeCurveParameters(s.aX, s.bX, s.aY, s.bY, s.rNegative,
                                                       s.rPositive, s.Kx(), s.Ky());
  const CutoffSet cutoffs = support::MakeCutoffs(s.cutsX, s.cutsY);
  RunControl control;
  control.refNegatives = s.n0;
  control.refPositives = s.n1;
  Assembled a;
  a.tables = ComputeCategoryTables(p, cutoffs);
  a.info = AssembleInformationMatrix(p, control, cutoffs, a.tables);
  return a;
}

float F(const InformationMatrix& info, int k, int l) {
  return Element(info.matrix, k, l);
}
uint32_t Bits(float x) {
  return std::bit_cast<uint32_t>(x);
}

// ---- the oracle, all in double ----------------------------------------------

constexpr double kInfinity = std::numeric_limits<double>::infinity();

using support::ExactNormalDensity;
using support::ExactPhi;

// Nodes and weights of 20-point Gauss-Legendre quadrature on [-1, 1], by
// Newton's method on the Legendre polynomial.
struct GaussLegendre {
  static constexpr int kPoints = 20;
  std::array<double, kPoints> node{}, weight{};
  GaussLegendre() {
    for (int i = 0; i < kPoints; ++i) {
      double x = std::cos(std::numbers::pi * (i + 0.75) / (kPoints + 0.5));
      double derivative = 0.0;
      for (int iteration = 0; iteration < 100; ++iteration) {
        double previous = 1.0;
        double current = x;
        for (int k = 2; k <= kPoints; ++k) {
          const double next = ((2.0 * k - 1.0) * x * current - (k - 1.0) * previous) / k;
          previous = current;
          current = next;
        }
        derivative = kPoints * (x * current - previous) / (x * x - 1.0);
        const double step = current / derivative;
        x -= step;
        if (std::abs(step) < 1E-16) break;
      }
      node[static_cast<size_t>(i)] = x;
      weight[static_cast<size_t>(i)] = 2.0 / ((1.0 - x * x) * derivative * derivative);
    }
  }
};

// P(X <= x, Y <= y) of a standard bivariate normal pair: the integral over
// t < x of phi(t) Phi((y - rho t) / sqrt(1 - rho^2)) on panels of width 1/2
// from -12, where the neglected tail is below 1E-32.
double BivariateCdfD(double x, double y, double rho) {
  static const GaussLegendre rule;
  constexpr double kLow = -12.0;
  if (x == -kInfinity || y == -kInfinity || x <= kLow) return 0.0;
  if (x == kInfinity) return ExactPhi(y);
  if (y == kInfinity) return ExactPhi(x);
  const double sd = std::sqrt(1.0 - rho * rho);
  const int panels = static_cast<int>(std::ceil((x - kLow) * 2.0));
  const double width = (x - kLow) / panels;
  double sum = 0.0;
  for (int k = 0; k < panels; ++k) {
    const double middle = kLow + (k + 0.5) * width;
    for (int q = 0; q < GaussLegendre::kPoints; ++q) {
      const double t = middle + 0.5 * width * rule.node[static_cast<size_t>(q)];
      sum += rule.weight[static_cast<size_t>(q)] * ExactNormalDensity(t) *
             ExactPhi((y - rho * t) / sd);
    }
  }
  return 0.5 * width * sum;
}

using Cells = std::array<std::array<double, 11>, 11>;  // [I][J], 1-based

// Cell probabilities of both kinds of case for the parameter vector theta
// (1-based, the order of the information matrix).
void CellProbabilities(const std::vector<double>& theta, int kx, int ky, Cells& p0, Cells& p1) {
  const auto boundary = [&](int first, int k, int b) {
    if (b == 1) return -kInfinity;
    if (b == k + 1) return kInfinity;
    return theta[static_cast<size_t>(first + b - 2)];
  };
  const auto cx = [&](int i) { return boundary(7, kx, i); };
  const auto dy = [&](int j) { return boundary(6 + kx, ky, j); };
  const double aX = theta[1], bX = theta[2], aY = theta[3], bY = theta[4];
  const double rho0 = theta[5], rho1 = theta[6];
  const auto negative = [&](int i, int j) { return BivariateCdfD(cx(i), dy(j), rho0); };
  const auto positive = [&](int i, int j) {
    return BivariateCdfD(bX * cx(i) - aX, bY * dy(j) - aY, rho1);
  };
  for (int I = 1; I <= kx; ++I) {
    for (int J = 1; J <= ky; ++J) {
      p0[I][J] = negative(I + 1, J + 1) - negative(I + 1, J) - negative(I, J + 1) + negative(I, J);
      p1[I][J] = positive(I + 1, J + 1) - positive(I + 1, J) - positive(I, J + 1) + positive(I, J);
    }
  }
}

// The general form with central-difference derivatives, (npar+1)^2, 1-based.
std::vector<std::vector<double>> OracleMatrix(const Case& s) {
  const int kx = s.Kx(), ky = s.Ky(), npar = s.Npar();
  std::vector<double> theta{0.0,
                            static_cast<double>(s.aX),
                            static_cast<double>(s.bX),
                            static_cast<double>(s.aY),
                            static_cast<double>(s.bY),
                            static_cast<double>(s.rNegative),
                            static_cast<double>(s.rPositive)};
  for (float c : s.cutsX) theta.push_back(static_cast<double>(c));
  for (float d : s.cutsY) theta.push_back(static_cast<double>(d));
  constexpr double kStep = 1E-5;
  Cells p0{}, p1{}, up0{}, up1{}, down0{}, down1{};
  CellProbabilities(theta, kx, ky, p0, p1);
  std::vector<Cells> d0(static_cast<size_t>(npar + 1)), d1(static_cast<size_t>(npar + 1));
  for (int k = 1; k <= npar; ++k) {
    std::vector<double> up = theta, down = theta;
    up[static_cast<size_t>(k)] += kStep;
    down[static_cast<size_t>(k)] -= kStep;
    CellProbabilities(up, kx, ky, up0, up1);
    CellProbabilities(down, kx, ky, down0, down1);
    for (int I = 1; I <= kx; ++I) {
      for (int J = 1; J <= ky; ++J) {
        d0[static_cast<size_t>(k)][I][J] = (up0[I][J] - down0[I][J]) / (2.0 * kStep);
        d1[static_cast<size_t>(k)][I][J] = (up1[I][J] - down1[I][J]) / (2.0 * kStep);
      }
    }
  }
  std::vector<std::vector<double>> f(static_cast<size_t>(npar + 1),
                                     std::vector<double>(static_cast<size_t>(npar + 1)));
  for (int k = 1; k <= npar; ++k) {
    for (int l = 1; l <= npar; ++l) {
      const Cells& n0k = d0[static_cast<size_t>(k)];
      const Cells& n0l = d0[static_cast<size_t>(l)];
      const Cells& n1k = d1[static_cast<size_t>(k)];
      const Cells& n1l = d1[static_cast<size_t>(l)];
      double positive = 0.0, negative = 0.0;
      for (int I = 1; I <= kx; ++I) {
        for (int J = 1; J <= ky; ++J) {
          positive += n1k[I][J] * n1l[I][J] / p1[I][J];
          negative += n0k[I][J] * n0l[I][J] / p0[I][J];
        }
      }
      f[static_cast<size_t>(k)][static_cast<size_t>(l)] =
          static_cast<double>(s.n1) * positive + static_cast<double>(s.n0) * negative;
    }
  }
  return f;
}

// The family of element (k, l), for the failure messages.
std::string Family(int k, int l, int kx) {
  const int lo = std::min(k, l), hi = std::max(k, l);
  const auto isX = [&](int i) { return i >= 7 && i <= 5 + kx; };
  if (hi <= 6) return "curve by curve";
  if (lo <= 4) return "curve by cutoff";
  if (lo <= 6) return "correlation by cutoff";
  if (isX(lo) != isX(hi)) return "X cutoff by Y cutoff";
  if (lo == hi) return "cutoff diagonal";
  if (hi == lo + 1) return "neighbouring cutoffs";
  return "distant cutoffs";
}

// ---- tests ------------------------------------------------------------------

TEST(InformationMatrix, WorkedExampleGivesTheStatedValues) {
  struct Row {
    int k, l;
    double value;
  };
  const std::array<Row, 17> rows{{{1, 1, 85.0},
                                  {1, 2, -54.7},
                                  {2, 2, 94.0},
                                  {3, 3, 89.3},
                                  {4, 4, 51.4},
                                  {5, 5, 81.4},
                                  {6, 6, 94.6},
                                  {1, 6, 5.99},
                                  {1, 7, -9.43},
                                  {5, 7, -7.22},
                                  {7, 7, 107.0},
                                  {7, 8, -59.2},
                                  {8, 9, -78.7},
                                  {7, 10, -8.59},
                                  {10, 10, 153.0},
                                  {10, 11, -67.7},
                                  {11, 11, 174.0}}};
  const InformationMatrix info = Assemble(kWorkedExample).info;
  EXPECT_EQ(info.parameterCount, 11);
  for (const Row& row : rows) {
    SCOPED_TRACE("F(" + std::to_string(row.k) + "," + std::to_string(row.l) + ")");
    EXPECT_NEAR(static_cast<double>(F(info, row.k, row.l)), row.value, 0.005 * std::abs(row.value));
  }
  EXPECT_EQ(Bits(F(info, 7, 9)), 0u);
  EXPECT_EQ(Bits(F(info, 9, 7)), 0u);
}

// Every element of the leading NPAR x NPAR part against the general form. The
// tolerance is relative to sqrt(F(k,k) F(l,l)), the scale of row and column; it
// covers the single-precision distribution functions of the tables (MDBNOR is
// within about 2E-6, which leaves the elements within about 1E-5 of the scale).
TEST(InformationMatrix, MatchesGeneralFormWithNumericalDerivatives) {
  constexpr double kTolerance = 1E-4;
  for (const Case& s : kCases) {
    SCOPED_TRACE(s.name);
    const Assembled a = Assemble(s);
    for (int I = 1; I <= s.Kx(); ++I) {
      for (int J = 1; J <= s.Ky(); ++J) {
        ASSERT_GT(a.tables.cellNegative[I][J], 5.0E-8f) << "oracle assumes no floor";
        ASSERT_GT(a.tables.cellPositive[I][J], 5.0E-8f) << "oracle assumes no floor";
      }
    }
    const auto oracle = OracleMatrix(s);
    const auto at = [&](int k, int l) {
      return oracle[static_cast<size_t>(k)][static_cast<size_t>(l)];
    };
    for (int k = 1; k <= s.Npar(); ++k) {
      for (int l = 1; l <= s.Npar(); ++l) {
        SCOPED_TRACE(Family(k, l, s.Kx()) + " F(" + std::to_string(k) + "," + std::to_string(l) +
                     ")");
        if (at(k, l) == 0.0) {
          // The two parameters move no common cell: the element stays as cleared.
          EXPECT_EQ(Bits(F(a.info, k, l)), 0u);
          continue;
        }
        const double scale = std::sqrt(at(k, k) * at(l, l));
        EXPECT_NEAR(static_cast<double>(F(a.info, k, l)), at(k, l), kTolerance * scale);
      }
    }
  }
}

TEST(InformationMatrix, StructuralZerosAndExactMirrors) {
  for (const Case& s : kCases) {
    SCOPED_TRACE(s.name);
    const InformationMatrix info = Assemble(s).info;
    for (int k : {1, 2, 3, 4, 6}) {
      EXPECT_EQ(Bits(F(info, k, 5)), 0u) << k;
      EXPECT_EQ(Bits(F(info, 5, k)), 0u) << k;
    }
    const auto sameCondition = [&](int k, int l) {
      const auto isX = [&](int i) { return i <= 5 + s.Kx(); };
      return isX(k) == isX(l);
    };
    for (int k = 1; k <= s.Npar(); ++k) {
      EXPECT_GE(F(info, k, k), 0.0f) << "diagonal " << k;
      for (int l = k + 1; l <= s.Npar(); ++l) {
        EXPECT_EQ(Bits(F(info, l, k)), Bits(F(info, k, l))) << k << "," << l;
        if (k >= 7 && l > k + 1 && sameCondition(k, l)) {
          EXPECT_EQ(Bits(F(info, k, l)), 0u) << k << "," << l;
        }
      }
    }
  }
}

// Which case numbers an element carries: 0 negative only, 1 positive only,
// 2 both (the cutoff diagonal and the elements between two cutoffs).
int CaseKind(int k, int l) {
  const int lo = std::min(k, l), hi = std::max(k, l);
  if (lo == 5 || hi == 5) return 0;
  if (lo <= 6) return 1;
  return 2;
}

// Doubling N0 doubles the negative-case elements exactly and leaves the
// positive-case elements bit for bit, and the other way round; an element of
// both kinds is the sum of its parts.
TEST(InformationMatrix, ElementsScaleWithTheirCaseNumbers) {
  for (const Case& s : {kCases[1], kCases[2]}) {
    SCOPED_TRACE(s.name);
    const auto run = [&](float n0, float n1) {
      Case t = s;
      t.n0 = n0;
      t.n1 = n1;
      return Assemble(t).info.matrix;
    };
    const auto base = run(s.n0, s.n1);
    const auto twiceNegative = run(2.0f * s.n0, s.n1);
    const auto twicePositive = run(s.n0, 2.0f * s.n1);
    const auto negativeOnly = run(s.n0, 0.0f);
    const auto positiveOnly = run(0.0f, s.n1);
    for (int k = 1; k <= s.Npar(); ++k) {
      for (int l = 1; l <= s.Npar(); ++l) {
        SCOPED_TRACE(Family(k, l, s.Kx()) + " F(" + std::to_string(k) + "," + std::to_string(l) +
                     ")");
        const float f = Element(base, k, l);
        const float neg2 = Element(twiceNegative, k, l);
        const float pos2 = Element(twicePositive, k, l);
        switch (CaseKind(k, l)) {
          case 0:
            EXPECT_EQ(Bits(neg2), Bits(2.0f * f));
            EXPECT_EQ(Bits(pos2), Bits(f));
            break;
          case 1:
            EXPECT_EQ(Bits(neg2), Bits(f));
            EXPECT_EQ(Bits(pos2), Bits(2.0f * f));
            break;
          default: {
            // Each part and the whole are rounded to 32 bits once.
            const double negative = static_cast<double>(Element(negativeOnly, k, l));
            const double positive = static_cast<double>(Element(positiveOnly, k, l));
            EXPECT_NEAR(static_cast<double>(f), negative + positive,
                        3E-7 * (std::abs(negative) + std::abs(positive)));
          }
        }
      }
    }
  }
}

// A set with fewer categories after a larger one fills its own leading part
// exactly as when it comes first, and leaves the rest of the matrix 0.
TEST(InformationMatrix, SmallerSetAfterALargerOneFillsOnlyItsLeadingPart) {
  const Case& large = kCases[4];
  const Case& small = kWorkedExample;
  const InformationMatrix fresh = Assemble(small).info;
  const InformationMatrix afterLarge = Assemble(large).info;
  EXPECT_EQ(afterLarge.parameterCount, 24);
  const InformationMatrix again = Assemble(small).info;
  EXPECT_EQ(again.parameterCount, 11);
  for (int k = 1; k <= kMaxParameters; ++k) {
    for (int l = 1; l <= kMaxParameters; ++l) {
      SCOPED_TRACE("F(" + std::to_string(k) + "," + std::to_string(l) + ")");
      const bool leading = k <= small.Npar() && l <= small.Npar();
      EXPECT_EQ(Bits(F(again, k, l)), Bits(F(fresh, k, l)));
      if (!leading) {
        EXPECT_EQ(Bits(F(again, k, l)), 0u);
      }
    }
  }
  // The larger set does fill the whole matrix.
  EXPECT_NE(Bits(F(afterLarge, 24, 24)), 0u);
  EXPECT_NE(Bits(F(afterLarge, 12, 1)), 0u);
}

}  // namespace
}  // namespace deruvive

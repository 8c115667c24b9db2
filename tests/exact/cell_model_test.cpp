// Cell probabilities of the bivariate binormal rating model and their
// derivatives, against margins, the binormal ROC curve, numerical integration
// and central differences.
#include "exact/cell_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "exact/model.h"
#include "oracles.h"

namespace deruvive::exact {
namespace {

using testing::Phi;

// Pairs a model with the label that the tests put in SCOPED_TRACE, so a failed expectation inside
// the nested loops says which model it came from.
struct NamedModel {
  const char* name;
  ModelParameters model;
};

// The order matters: PositiveCellsMatchIntegratedRectangles takes entries 0 and 3 by position, so
// inserting or moving a model changes what is integrated there.
const std::array<NamedModel, 4> kModels{{
    {"3x4", testing::Model3x4()},
    {"10x10", testing::Model10x10()},
    {"cutoffs on the axes", testing::ModelOnAxes()},
    {"the same boundaries on both axes", testing::ModelSameAxes()},
}};

// Phi at boundary b of an axis with the given finite boundaries (0 = -inf).
double PhiAt(const std::array<double, kMaxCutoffs>& boundary, int categories, int b) {
  // An axis of K categories has K + 1 boundaries but stores only the K - 1 finite ones, so
  // boundary b is element b - 1 and the two ends are handled first. With 3 categories, b = 1 and 2
  // read elements 0 and 1, while b = 0 and 3 give 0 and 1 without a read.
  if (b == 0) return 0.0;
  if (b == categories) return 1.0;
  return Phi(boundary[b - 1]);
}

// Adds only the kx by ky corner that the model uses, since a grid has room for kMaxCategories each
// way.
double TableSum(const CellGrid& grid, int kx, int ky) {
  double sum = 0.0;
  for (int I = 0; I < kx; ++I) {
    for (int J = 0; J < ky; ++J) sum += grid[I][J].probability;
  }
  return sum;
}

TEST(CellModel, EachTableSumsToOne) {
  for (const NamedModel& m : kModels) {
    SCOPED_TRACE(m.name);
    const CellModel cells = ComputeCellModel(m.model);
    // Stops here on a failed status, because an invalid model leaves NaN in its tables and the
    // sums would say nothing more.
    ASSERT_EQ(cells.status, Status::kOk);
    EXPECT_NEAR(TableSum(cells.negative, cells.categoriesX, cells.categoriesY), 1.0, 1e-14);
    EXPECT_NEAR(TableSum(cells.positive, cells.categoriesX, cells.categoriesY), 1.0, 1e-14);
  }
}

// Without correlation a cell is the product of its two marginal intervals.
TEST(CellModel, UncorrelatedCellsAreProductsOfTheMargins) {
  ModelParameters model = testing::Model10x10();
  model.rNegative = 0.0;
  model.rPositive = 0.0;
  ModelParameters positiveAxes = model;  // the positive-case boundaries b c - a
  for (int m = 0; m + 1 < model.categoriesX; ++m) {
    // 1 - Phi(b c - a) is the TPF Phi(a - b c), so b c - a plays the part for positive cases that
    // c plays for negative ones. With b above 0 the boundaries stay in increasing order.
    positiveAxes.cutoffX[m] = model.bX * model.cutoffX[m] - model.aX;
  }
  for (int n = 0; n + 1 < model.categoriesY; ++n) {
    positiveAxes.cutoffY[n] = model.bY * model.cutoffY[n] - model.aY;
  }
  const CellModel cells = ComputeCellModel(model);
  const int kx = model.categoriesX, ky = model.categoriesY;
  const auto interval = [&](const ModelParameters& axes, int I, int J) {
    return (PhiAt(axes.cutoffX, kx, I + 1) - PhiAt(axes.cutoffX, kx, I)) *
           (PhiAt(axes.cutoffY, ky, J + 1) - PhiAt(axes.cutoffY, ky, J));
  };
  for (int I = 0; I < kx; ++I) {
    for (int J = 0; J < ky; ++J) {
      SCOPED_TRACE(::testing::Message() << "cell " << I << ", " << J);
      EXPECT_NEAR(cells.negative[I][J].probability, interval(model, I, J), 2e-16);
      EXPECT_NEAR(cells.positive[I][J].probability, interval(positiveAxes, I, J), 2e-16);
    }
  }
}

// Summing the cells above cutoff m of X over every Y category gives the
// operating point at that cutoff: FPF 1 - Phi(c) and TPF Phi(aX - bX c).
TEST(CellModel, MarginsAreTheOperatingPointsOfTheBinormalCurves) {
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const ModelParameters& m = named.model;
    const CellModel cells = ComputeCellModel(m);
    for (int cut = 0; cut + 1 < m.categoriesX; ++cut) {
      double fpf = 0.0, tpf = 0.0;
      // Cutoff cut separates categories cut and cut + 1, so the sum starts one above it. For 3
      // categories, cut 0 sums categories 1 and 2, and cut 1 sums category 2 alone.
      for (int I = cut + 1; I < m.categoriesX; ++I) {
        for (int J = 0; J < m.categoriesY; ++J) {
          fpf += cells.negative[I][J].probability;
          tpf += cells.positive[I][J].probability;
        }
      }
      EXPECT_NEAR(fpf, 1.0 - Phi(m.cutoffX[cut]), 1e-14);
      EXPECT_NEAR(tpf, Phi(m.aX - m.bX * m.cutoffX[cut]), 1e-14);
    }
    // The same margin along Y: here X is summed over completely and Y is the axis that is cut.
    for (int cut = 0; cut + 1 < m.categoriesY; ++cut) {
      double tpf = 0.0;
      for (int I = 0; I < m.categoriesX; ++I) {
        for (int J = cut + 1; J < m.categoriesY; ++J) tpf += cells.positive[I][J].probability;
      }
      EXPECT_NEAR(tpf, Phi(m.aY - m.bY * m.cutoffY[cut]), 1e-14);
    }
  }
}

// A positive-case cell as a rectangle of integrated lower orthants.
void ExpectPositiveCellsMatchIntegratedRectangles(const ModelParameters& m) {
  const CellModel cells = ComputeCellModel(m);
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // Boundary b of X on the positive-case scale, with the outer categories open to infinity. It
  // follows the same b - 1 indexing as PhiAt.
  const auto u = [&](int b) {
    return b == 0 ? -kInf : b == m.categoriesX ? kInf : m.bX * m.cutoffX[b - 1] - m.aX;
  };
  const auto v = [&](int b) {
    return b == 0 ? -kInf : b == m.categoriesY ? kInf : m.bY * m.cutoffY[b - 1] - m.aY;
  };
  // Infinite arguments are settled in closed form, so only finite pairs reach the integral. The
  // test for minus infinity comes first because an empty side makes the orthant 0 even when the
  // other side is plus infinity.
  const auto orthant = [&](double x, double y) {
    if (x == -kInf || y == -kInf) return 0.0;
    if (x == kInf && y == kInf) return 1.0;
    if (x == kInf) return Phi(y);
    if (y == kInf) return Phi(x);
    return testing::LowerOrthantByIntegral(x, y, m.rPositive);
  };
  for (int I = 0; I < m.categoriesX; ++I) {
    for (int J = 0; J < m.categoriesY; ++J) {
      SCOPED_TRACE(::testing::Message() << "cell " << I << ", " << J);
      // Inclusion and exclusion over the four corners: the last term adds back the lower left
      // orthant, which the two before it both subtract. In cell 0, 0 those three terms are 0 and
      // only the first is left.
      const double expected = orthant(u(I + 1), v(J + 1)) - orthant(u(I), v(J + 1)) -
                              orthant(u(I + 1), v(J)) + orthant(u(I), v(J));
      EXPECT_NEAR(cells.positive[I][J].probability, expected, 1e-12);
    }
  }
}

TEST(CellModel, PositiveCellsMatchIntegratedRectangles) {
  for (const NamedModel& named : {kModels[0], kModels[3]}) {
    SCOPED_TRACE(named.name);
    ExpectPositiveCellsMatchIntegratedRectangles(named.model);
  }
}

// Every parameter is checked against every cell, including those that do not move it. There the
// quotient is about 0, and CellDerivative has to agree: rPositive, for instance, has no effect on
// a negative-case cell.
TEST(CellModel, DerivativesMatchCentralDifferences) {
  // A central difference has a truncation error of order 1e-12 at this step and a rounding error
  // of order 1e-10, both under the 2e-9 allowed below. A much smaller step would let rounding
  // dominate.
  constexpr double kStep = 1e-6;
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const ModelParameters& m = named.model;
    const CellModel cells = ComputeCellModel(m);
    const Vector theta = ToParameterVector(m);
    for (int k = 0; k < theta.size; ++k) {
      SCOPED_TRACE(::testing::Message() << "parameter " << k);
      // Both copies start from the unmoved theta on each pass, so only parameter k differs between
      // the two models.
      Vector up = theta, down = theta;
      up[k] += kStep;
      down[k] -= kStep;
      // The category counts are passed separately because they are needed to split the vector into
      // its X and Y cutoffs.
      const CellModel above =
          ComputeCellModel(FromParameterVector(up, m.categoriesX, m.categoriesY));
      const CellModel below =
          ComputeCellModel(FromParameterVector(down, m.categoriesX, m.categoriesY));
      for (int I = 0; I < m.categoriesX; ++I) {
        for (int J = 0; J < m.categoriesY; ++J) {
          SCOPED_TRACE(::testing::Message() << "cell " << I << ", " << J);
          const double d0 =
              (above.negative[I][J].probability - below.negative[I][J].probability) / (2 * kStep);
          const double d1 =
              (above.positive[I][J].probability - below.positive[I][J].probability) / (2 * kStep);
          EXPECT_NEAR(CellDerivative(cells.negative[I][J], k), d0, 2e-9);
          EXPECT_NEAR(CellDerivative(cells.positive[I][J], k), d1, 2e-9);
        }
      }
    }
  }
}

// The quadrature forms only the quadrants: each cell, four of them with
// signs, within 4 x 4E-16 of its value by Owen's T, the derivatives the same
// bits.
TEST(CellModel, QuadratureGivesTheCellsOfOwensTAndTheSameDerivatives) {
  for (const NamedModel& m : kModels) {
    SCOPED_TRACE(m.name);
    const CellModel owen = ComputeCellModel(m.model);
    const CellModel quadrature = ComputeCellModel(m.model, QuadrantMethod::kQuadrature);
    ASSERT_EQ(quadrature.status, Status::kOk);
    for (const bool positive : {false, true}) {
      const CellGrid& a = positive ? owen.positive : owen.negative;
      const CellGrid& b = positive ? quadrature.positive : quadrature.negative;
      for (int I = 0; I < owen.categoriesX; ++I) {
        for (int J = 0; J < owen.categoriesY; ++J) {
          SCOPED_TRACE(::testing::Message() << positive << " " << I << " " << J);
          EXPECT_NEAR(b[I][J].probability, a[I][J].probability, 1.6e-15);
          // The counts must agree before the loop reads both gradients by the same index.
          ASSERT_EQ(b[I][J].gradient.count, a[I][J].gradient.count);
          for (int e = 0; e < a[I][J].gradient.count; ++e) {
            EXPECT_EQ(b[I][J].gradient.derivative[e], a[I][J].gradient.derivative[e]);
          }
        }
      }
    }
  }
}

// A cell model filled again, after another model of the same or other
// categories or an invalid one, is the one computed afresh, bit for bit.
TEST(CellModel, FilledAgainIsComputedAfresh) {
  ModelParameters invalid = testing::Model10x10();
  invalid.bX = 0.0;
  ModelParameters other = testing::Model10x10();
  // Same size, cutoffs and rNegative as the model filled in later, so it is the positive table
  // that starts out with different values.
  other.aX += 0.3;
  other.rPositive = 0.2;
  const std::array<NamedModel, 3> before{{
      {"another 10x10", other},
      {"an invalid model", invalid},
      {"3x4", testing::Model3x4()},
  }};
  const ModelParameters model = testing::Model10x10();
  const CellModel fresh = ComputeCellModel(model, QuadrantMethod::kQuadrature);
  for (const NamedModel& b : before) {
    SCOPED_TRACE(b.name);
    CellModel cells = ComputeCellModel(b.model, QuadrantMethod::kQuadrature);
    FillCellModel(model, QuadrantMethod::kQuadrature, cells);
    // After the invalid row the object arrives with kInvalidParameters, so the fill has to reset
    // the status as well as the tables.
    ASSERT_EQ(cells.status, Status::kOk);
    // The 3x4 row starts with 5 cutoffs against 18 for 10x10, so a count kept from the earlier
    // model would differ.
    EXPECT_EQ(cells.parameterCount, fresh.parameterCount);
    for (const bool positive : {false, true}) {
      const CellGrid& a = positive ? cells.positive : cells.negative;
      const CellGrid& f = positive ? fresh.positive : fresh.negative;
      // Runs over the whole storage and compares exactly. NaN equals nothing, so a NaN left behind
      // by the invalid model would fail here.
      for (int I = 0; I < kMaxCategories; ++I) {
        for (int J = 0; J < kMaxCategories; ++J) {
          SCOPED_TRACE(::testing::Message() << positive << " " << I << " " << J);
          EXPECT_EQ(a[I][J].probability, f[I][J].probability);
          ASSERT_EQ(a[I][J].gradient.count, f[I][J].gradient.count);
          for (int e = 0; e < f[I][J].gradient.count; ++e) {
            // Derivatives are stored as a list whose entry e belongs to parameter[e], so equal
            // values under different parameter indices would still be wrong.
            EXPECT_EQ(a[I][J].gradient.parameter[e], f[I][J].gradient.parameter[e]);
            EXPECT_EQ(a[I][J].gradient.derivative[e], f[I][J].gradient.derivative[e]);
          }
        }
      }
    }
  }
}

TEST(CellModel, InvalidParametersGiveAStatusAndNaN) {
  struct Row {
    const char* name;
    // A plain function pointer is enough because the lambdas in the rows capture nothing.
    void (*spoil)(ModelParameters&);
  };
  // Each row breaks a single condition. The category counts 2 and 11 lie just outside sizes that
  // other tests here use as valid, 3 and 10.
  const std::array<Row, 8> rows{{
      {"two categories", [](ModelParameters& m) { m.categoriesX = 2; }},
      {"eleven categories", [](ModelParameters& m) { m.categoriesY = 11; }},
      {"correlation 1", [](ModelParameters& m) { m.rPositive = 1.0; }},
      {"correlation -1", [](ModelParameters& m) { m.rNegative = -1.0; }},
      {"b zero", [](ModelParameters& m) { m.bX = 0.0; }},
      {"a not finite", [](ModelParameters& m) { m.aY = std::nan(""); }},
      {"cutoffs equal", [](ModelParameters& m) { m.cutoffY[2] = m.cutoffY[1]; }},
      {"cutoff infinite",
       [](ModelParameters& m) { m.cutoffX[0] = -std::numeric_limits<double>::infinity(); }},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A fresh valid model for every row keeps one row's damage out of the next.
    ModelParameters model = testing::Model3x4();
    row.spoil(model);
    EXPECT_EQ(CheckDomain(model), Status::kInvalidParameters);
    const CellModel cells = ComputeCellModel(model);
    EXPECT_EQ(cells.status, Status::kInvalidParameters);
    EXPECT_TRUE(std::isnan(cells.negative[0][0].probability));
    EXPECT_TRUE(std::isnan(cells.positive[0][0].probability));
  }
}

}  // namespace
}  // namespace deruvive::exact

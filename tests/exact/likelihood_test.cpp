// Expected information, log-likelihood and score against numerical
// derivatives, the multinomial identities and stated values.
#include "exact/likelihood.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "exact/cell_model.h"
#include "exact/model.h"
#include "oracles.h"

namespace deruvive::exact {
namespace {

struct NamedModel {
  const char* name;
  ModelParameters model;
};

const std::array<NamedModel, 3> kModels{{
    {"3x4", testing::Model3x4()},
    {"10x10", testing::Model10x10()},
    {"cutoffs on the axes", testing::ModelOnAxes()},
}};

// Counts n0 = N0 p0 and n1 = N1 p1 at the model's own probabilities.
CellCounts ExpectedCounts(const CellModel& cells, double negatives, double positives) {
  CellCounts counts;
  counts.categoriesX = cells.categoriesX;
  counts.categoriesY = cells.categoriesY;
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      counts.negative[I][J] = negatives * cells.negative[I][J].probability;
      counts.positive[I][J] = positives * cells.positive[I][J].probability;
    }
  }
  return counts;
}

double LogLikelihoodAt(const Vector& theta, const ModelParameters& shape,
                       const CellCounts& counts) {
  return LogLikelihood(
      ComputeCellModel(FromParameterVector(theta, shape.categoriesX, shape.categoriesY)), counts);
}

// d^2/dk dl of the log-likelihood by central differences.
double SecondDifference(const Vector& theta, const ModelParameters& shape, const CellCounts& counts,
                        int k, int l, double h) {
  const auto at = [&](double sk, double sl) {
    Vector t = theta;
    t[k] += sk * h;
    t[l] += sl * h;
    return LogLikelihoodAt(t, shape, counts);
  };
  return ((at(1, 1) - at(1, -1)) - (at(-1, 1) - at(-1, -1))) / (4.0 * h * h);
}

// With the expected counts of one case, sum p(theta0) log p(theta), minus
// the Hessian at theta0 is the information of that case.
TEST(ExpectedInformation, IsMinusTheHessianOfTheExpectedLogLikelihood) {
  constexpr double kStep = 1e-4;
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const CellModel cells = ComputeCellModel(named.model);
    const InformationPair information = ExpectedInformationPerCase(cells);
    ASSERT_EQ(information.status, Status::kOk);
    const Vector theta = ToParameterVector(named.model);
    const CellCounts perNegative = ExpectedCounts(cells, 1.0, 0.0);
    const CellCounts perPositive = ExpectedCounts(cells, 0.0, 1.0);
    for (int k = 0; k < theta.size; ++k) {
      for (int l = k; l < theta.size; ++l) {
        SCOPED_TRACE(::testing::Message() << "element " << k << ", " << l);
        EXPECT_NEAR(information.negative(k, l),
                    -SecondDifference(theta, named.model, perNegative, k, l, kStep), 2e-6);
        EXPECT_NEAR(information.positive(k, l),
                    -SecondDifference(theta, named.model, perPositive, k, l, kStep), 2e-6);
        EXPECT_EQ(information.negative(k, l), information.negative(l, k));
        EXPECT_EQ(information.positive(k, l), information.positive(l, k));
      }
    }
  }
}

// The single-precision evaluation's information matrix for this example
// (N0 = N1 = 100), stated to three significant digits; the exact one agrees
// within the float evaluation's accuracy, 0.5 %. Indices are 0-based here.
TEST(ExpectedInformation, AgreesWithTheStatedSinglePrecisionExample) {
  ModelParameters m;
  m.aX = 1.2, m.bX = 0.9, m.aY = 0.8, m.bY = 1.1, m.rNegative = 0.3, m.rPositive = 0.5;
  m.categoriesX = 4;
  m.categoriesY = 3;
  m.cutoffX = {-0.5, 0.3, 1.0};
  m.cutoffY = {-0.2, 0.7};
  const Matrix f = StudyInformation(ExpectedInformationPerCase(ComputeCellModel(m)), 100, 100);
  struct Element {
    int k, l;
    double value;
  };
  const std::array<Element, 17> rows{{
      {0, 0, 85.0},
      {0, 1, -54.7},
      {1, 1, 94.0},
      {2, 2, 89.3},
      {3, 3, 51.4},
      {4, 4, 81.4},
      {5, 5, 94.6},
      {0, 5, 5.99},
      {0, 6, -9.43},
      {4, 6, -7.22},
      {6, 6, 107},
      {6, 7, -59.2},
      {7, 8, -78.7},
      {6, 9, -8.59},
      {9, 9, 153},
      {9, 10, -67.7},
      {10, 10, 174},
  }};
  for (const Element& e : rows) {
    SCOPED_TRACE(::testing::Message() << "element " << e.k << ", " << e.l);
    EXPECT_NEAR(f(e.k, e.l), e.value, 0.005 * std::fabs(e.value));
  }
  // No cell depends on both: X cutoffs 0 and 2, rNegative and a curve parameter.
  EXPECT_EQ(f(6, 8), 0.0);
  for (int k : {0, 1, 2, 3, 5}) EXPECT_EQ(f(4, k), 0.0) << "element 4, " << k;
}

// Counts exactly N p(theta): the score sum (n / p) dp = N d(sum p) vanishes.
TEST(Score, VanishesAtTheExpectedCounts) {
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const CellModel cells = ComputeCellModel(named.model);
    const Vector score = Score(cells, ExpectedCounts(cells, 150.0, 230.0));
    for (int k = 0; k < score.size; ++k) EXPECT_NEAR(score[k], 0.0, 1e-11) << "parameter " << k;
  }
}

TEST(Score, IsTheGradientOfTheLogLikelihood) {
  constexpr double kStep = 1e-6;
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const CellModel cells = ComputeCellModel(named.model);
    CellCounts counts;  // unrelated to the model: 1 + (3 I + 5 J) mod 7 in each cell
    counts.categoriesX = cells.categoriesX;
    counts.categoriesY = cells.categoriesY;
    for (int I = 0; I < cells.categoriesX; ++I) {
      for (int J = 0; J < cells.categoriesY; ++J) {
        counts.negative[I][J] = 1 + (3 * I + 5 * J) % 7;
        counts.positive[I][J] = 1 + (5 * I + 2 * J) % 7;
      }
    }
    const Vector score = Score(cells, counts);
    const Vector theta = ToParameterVector(named.model);
    for (int k = 0; k < theta.size; ++k) {
      Vector up = theta, down = theta;
      up[k] += kStep;
      down[k] -= kStep;
      const double numeric =
          (LogLikelihoodAt(up, named.model, counts) - LogLikelihoodAt(down, named.model, counts)) /
          (2.0 * kStep);
      EXPECT_NEAR(score[k], numeric, 1e-6 * (1.0 + std::fabs(numeric))) << "parameter " << k;
    }
  }
}

// Whole counts near N0 p0 and N1 p1 but not at them: each moved by -25 % to
// +25 % by the cell's place, so that the score does not vanish. A cell whose
// expected count is below a half is left empty: a case in a cell of
// probability 1E-10 makes the score, and so its differences, as uncertain as
// that probability (cell_model.h), and would test the differences, not the
// closed form.
CellCounts NearbyCounts(const CellModel& cells, double negatives, double positives) {
  CellCounts counts;
  counts.categoriesX = cells.categoriesX;
  counts.categoriesY = cells.categoriesY;
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      const double factor0 = 1.0 + 0.125 * ((3 * I + 5 * J) % 5 - 2);
      const double factor1 = 1.0 + 0.125 * ((5 * I + 2 * J) % 5 - 2);
      counts.negative[I][J] = std::round(negatives * cells.negative[I][J].probability * factor0);
      counts.positive[I][J] = std::round(positives * cells.positive[I][J].probability * factor1);
    }
  }
  return counts;
}

// Minus the central difference of the score: a numerical derivative of the
// analytic first derivatives, against the closed-form second ones. Besides
// the shared models, correlations near +-1 and both tables on the same axes.
TEST(ObservedInformation, IsMinusTheDerivativeOfTheScore) {
  constexpr double kStep = 1e-5;
  ModelParameters strong = testing::Model3x4();
  strong.rNegative = -0.85;
  strong.rPositive = 0.93;
  const std::array<NamedModel, 5> models{{kModels[0],
                                          kModels[1],
                                          kModels[2],
                                          {"same axes", testing::ModelSameAxes()},
                                          {"correlations near 1", strong}}};
  for (const NamedModel& named : models) {
    SCOPED_TRACE(named.name);
    const CellCounts counts = NearbyCounts(ComputeCellModel(named.model), 300.0, 200.0);
    const Matrix observed = ObservedInformation(named.model, ComputeCellModel(named.model), counts);
    const Vector theta = ToParameterVector(named.model);
    const auto scoreAt = [&](int k, double shift) {
      Vector t = theta;
      t[k] += shift;
      const ModelParameters m =
          FromParameterVector(t, named.model.categoriesX, named.model.categoriesY);
      return Score(ComputeCellModel(m), counts);
    };
    for (int l = 0; l < theta.size; ++l) {
      const Vector up = scoreAt(l, kStep), down = scoreAt(l, -kStep);
      for (int k = 0; k < theta.size; ++k) {
        SCOPED_TRACE(::testing::Message() << "element " << k << ", " << l);
        const double numeric = -(up[k] - down[k]) / (2.0 * kStep);
        EXPECT_NEAR(observed(k, l), numeric, 1e-6 * (1.0 + std::fabs(numeric)));
        EXPECT_EQ(observed(k, l), observed(l, k));
      }
    }
  }
}

// At counts N p(theta) the terms n H / p sum to N d2(sum p) = 0 over each
// table, and n g g' / p^2 = N g g' / p: the observed is the expected
// information.
TEST(ObservedInformation, IsTheExpectedInformationAtTheExpectedCounts) {
  for (const NamedModel& named : kModels) {
    SCOPED_TRACE(named.name);
    const CellModel cells = ComputeCellModel(named.model);
    const Matrix expected = StudyInformation(ExpectedInformationPerCase(cells), 150.0, 230.0);
    const Matrix observed =
        ObservedInformation(named.model, cells, ExpectedCounts(cells, 150.0, 230.0));
    for (int k = 0; k < cells.parameterCount; ++k) {
      for (int l = 0; l < cells.parameterCount; ++l) {
        EXPECT_NEAR(observed(k, l), expected(k, l), 1e-10 * (1.0 + std::fabs(expected(k, l))))
            << "element " << k << ", " << l;
      }
    }
  }
}

// A cell far beyond double's range has probability 0: it adds nothing to the
// information, and a count in it makes the data impossible.
TEST(LogLikelihood, CellsOfProbabilityZero) {
  ModelParameters m = testing::Model3x4();
  m.aX = 45.0;  // the lowest X category of a positive case lies 45 deviates down
  const CellModel cells = ComputeCellModel(m);
  ASSERT_EQ(cells.positive[0][0].probability, 0.0);
  const InformationPair information = ExpectedInformationPerCase(cells);
  for (int k = 0; k < cells.parameterCount; ++k) {
    for (int l = 0; l < cells.parameterCount; ++l) {
      EXPECT_TRUE(std::isfinite(information.positive(k, l)));
    }
  }
  CellCounts counts = ExpectedCounts(cells, 10.0, 10.0);
  EXPECT_TRUE(std::isfinite(LogLikelihood(cells, counts)));
  counts.positive[0][0] = 1.0;
  EXPECT_EQ(LogLikelihood(cells, counts), -std::numeric_limits<double>::infinity());
  counts.categoriesY = 3;  // not the model's 4
  EXPECT_TRUE(std::isnan(LogLikelihood(cells, counts)));
  EXPECT_TRUE(std::isnan(Score(cells, counts)[0]));
  EXPECT_TRUE(std::isnan(ObservedInformation(m, cells, counts)(0, 0)));
}

}  // namespace
}  // namespace deruvive::exact

// Cutoffs from FPFs, the validation of a model and the parameter vector.
#include "exact/model.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace deruvive::exact {
namespace {

// Published quantiles of the standard normal distribution.
constexpr double kZ90 = 1.2815515655446004;  // Phi^-1(0.90)
constexpr double kZ70 = 0.5244005127080407;  // Phi^-1(0.70)
constexpr double kZ95 = 1.6448536269514722;  // Phi^-1(0.95)

TEST(FromFpfs, SmallestFpfGivesTheLargestCutoff) {
  const std::array<double, 2> fpfX{0.1, 0.3};
  const std::array<double, 3> fpfY{0.05, 0.5, 0.9};
  // A cutoff is Phi^-1(1 - FPF), so ascending FPFs must be stored in reverse to give ascending
  // cutoffs: 0.3 gives Phi^-1(0.70) in cutoffX[0] and 0.1 gives Phi^-1(0.90) in cutoffX[1]. Two
  // FPFs make three categories.
  const ModelParameters m = FromFpfs({1.0, 1.0, 1.5, 0.8}, 0.2, 0.4, fpfX, fpfY);
  EXPECT_EQ(m.categoriesX, 3);
  EXPECT_EQ(m.categoriesY, 4);
  EXPECT_NEAR(m.cutoffX[0], kZ70, 1e-15);
  EXPECT_NEAR(m.cutoffX[1], kZ90, 1e-15);
  EXPECT_NEAR(m.cutoffY[0], -kZ90, 1e-15);
  EXPECT_NEAR(m.cutoffY[1], 0.0, 1e-16);
  EXPECT_NEAR(m.cutoffY[2], kZ95, 1e-15);
  EXPECT_EQ(m.aY, 1.5);
  EXPECT_EQ(m.bY, 0.8);
  EXPECT_EQ(m.rPositive, 0.4);
  EXPECT_EQ(CheckDomain(m), Status::kOk);
}

TEST(FromFpfs, UnsuitableFpfsGiveAnInvalidModel) {
  struct Row {
    const char* name;
    std::vector<double> fpfs;
  };
  const std::array<Row, 5> rows{{
      {"decreasing", {0.3, 0.1}},
      {"equal", {0.2, 0.2}},
      {"zero", {0.0, 0.4}},
      {"one", {0.4, 1.0}},
      {"ten FPFs", {0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
  }};
  // The FPFs of Y are suitable, so only those of X can make the model invalid.
  const std::array<double, 2> good{0.2, 0.6};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(CheckDomain(FromFpfs({1.0, 1.0, 1.0, 1.0}, 0.0, 0.0, row.fpfs, good)),
              Status::kInvalidParameters);
  }
  // Nine FPFs make ten categories, which is still accepted; the tenth FPF in the table above is
  // one too many.
  const std::array<double, 9> nine{0.05, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8};
  const ModelParameters ten = FromFpfs({1.0, 1.0, 1.0, 1.0}, 0.0, 0.0, nine, nine);
  EXPECT_EQ(ten.categoriesX, 10);
  EXPECT_EQ(CheckDomain(ten), Status::kOk);
}

TEST(ParameterVector, OrderOfTheParameters) {
  ModelParameters m;
  m.aX = 1, m.bX = 2, m.aY = 3, m.bY = 4, m.rNegative = 0.5, m.rPositive = 0.6;
  m.categoriesX = 4;
  m.categoriesY = 3;
  m.cutoffX = {-1.0, 0.0, 1.0};
  m.cutoffY = {-0.5, 0.5};
  const Vector theta = ToParameterVector(m);
  EXPECT_EQ(theta.size, 11);
  const std::array<double, 11> expected{1, 2, 3, 4, 0.5, 0.6, -1.0, 0.0, 1.0, -0.5, 0.5};
  // The order is the four curve parameters, the two correlations, the X cutoffs and then the Y
  // cutoffs.
  for (int k = 0; k < 11; ++k) EXPECT_EQ(theta[k], expected[k]) << "parameter " << k;
  EXPECT_EQ(CutoffXIndex(0), 6);
  // Six parameters and the 4 - 1 = 3 cutoffs of X come first, so the first Y cutoff is at 9. In
  // the same way 10 x 10 categories give 6 + 9 + 9 = 24 parameters.
  EXPECT_EQ(CutoffYIndex(4, 0), 9);
  EXPECT_EQ(ParameterCount(10, 10), 24);
  // The category counts must be passed along: 11 elements would fit 3 x 4 as well as 4 x 3.
  const ModelParameters back = FromParameterVector(theta, 4, 3);
  EXPECT_EQ(ToParameterVector(back).element, theta.element);
}

}  // namespace
}  // namespace deruvive::exact

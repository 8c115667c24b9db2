// The one evaluation call, against the published report of the README's
// example, the sizes of the tests for identical conditions, and the two
// outcomes that leave the power uncomputed; and the constants and case
// numbers it starts from.
#include "evaluation/evaluation.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <utility>

#include "numeric/fixed_field.h"
#include "support/parameters.h"

namespace deruvive {
namespace {

// A power as the report prints it, F(5.3).
std::string Printed(float power) {
  return FormatF(power, 5, 3);
}

// The bivariate table of the README's example, as published there.
constexpr std::array<std::array<const char*, 3>, kTableRows> kExampleBivariate{{
    {" .059", " .172", " .270"},
    {" .134", " .311", " .438"},
    {" .229", " .453", " .587"},
    {" .335", " .583", " .710"},
    {" .444", " .693", " .805"},
    {" .549", " .782", " .873"},
    {" .645", " .850", " .920"},
    {" .727", " .900", " .951"},
    {" .851", " .959", " .983"},
    {" .926", " .984", " .995"},
    {" .985", " .998", "1.000"},
    {" .998", "1.000", "1.000"},
}};

TEST(Evaluate, ExampleGivesThePublishedReport) {
  const Evaluation e = Evaluate(support::ExampleParameters());
  ASSERT_EQ(e.status, CoreStatus::kOk);
  EXPECT_EQ(e.inversion.status, CoreStatus::kOk);
  EXPECT_EQ(e.categoryTables.bivariateNormalFailures, 0);
  EXPECT_EQ(e.informationMatrix.parameterCount, 4 + 3 + 4);
  ASSERT_TRUE(e.HasPower());
  const PowerAccumulators& acc = e.powerAccumulators;
  EXPECT_EQ(FormatF(acc.areaX, 7, 4), "  .8793");
  EXPECT_EQ(FormatF(acc.areaY, 7, 4), "  .7902");
  for (int i = 1; i <= kTableRows; ++i) {
    for (int k = 1; k <= kAlphaLevels; ++k) {
      SCOPED_TRACE(testing::Message() << "row " << i << " alpha " << k);
      EXPECT_EQ(Printed(acc.bivariatePower[k][i]), kExampleBivariate[i - 1][k - 1]);
    }
  }
  // The two entries the README reads a study size from: alpha 0.05 at 150 and 175 cases.
  EXPECT_EQ(Printed(acc.bivariatePower[2][6]), " .782");
  EXPECT_EQ(Printed(acc.bivariatePower[2][7]), " .850");
}

// Identical conditions: every entry is the size of its test, as the README
// states it (.010 .049 .098 through the bivariate test's approximation).
TEST(Evaluate, IdenticalConditionsGiveTheSizesOfTheTests) {
  const Evaluation e = Evaluate(support::MakeParameters(1.2f, 0.9f, 1.2f, 0.9f, 0.4f, 0.4f, 1.0f,
                                                        {0.1f, 0.3f, 0.6f}, {0.1f, 0.3f, 0.6f}));
  ASSERT_TRUE(e.HasPower());
  const PowerAccumulators& acc = e.powerAccumulators;
  constexpr std::array<const char*, 4> kBivariate{"", " .010", " .049", " .098"};
  constexpr std::array<const char*, 4> kNormal{"", " .010", " .050", " .100"};
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      SCOPED_TRACE(testing::Message() << "alpha " << k << " row " << i);
      EXPECT_EQ(Printed(acc.bivariatePower[k][i]), kBivariate[k]);
      EXPECT_EQ(Printed(acc.areaPower[k][i]), kNormal[k]);
      for (int j = 1; j <= kTpfFpfs; ++j) {
        EXPECT_EQ(Printed(acc.tpfPower[j][k][i]), kNormal[k]) << "FPF " << j;
      }
    }
  }
}

bool AllZero(const PowerAccumulators& acc) {
  const auto zero = [](const PowerTable& table) {
    for (const auto& row : table) {
      for (const float power : row) {
        if (power != 0.0f) return false;
      }
    }
    return true;
  };
  bool result = zero(acc.bivariatePower) && zero(acc.areaPower) && acc.areaX == 0.0f;
  for (const PowerTable& table : acc.tpfPower) result = result && zero(table);
  for (const float element : acc.covariance) result = result && element == 0.0f;
  return result;
}

TEST(Evaluate, InvalidSetComputesNothing) {
  RunParameters p = support::ExampleParameters();
  p.fpfY[3] = 1.0f;
  const Evaluation e = Evaluate(p);
  EXPECT_EQ(e.status, CoreStatus::kInvalidParameter);
  EXPECT_EQ(e.problem.field, ParameterField::kFpfY);
  EXPECT_EQ(e.problem.rule, ParameterRule::kFractionRange);
  EXPECT_FALSE(e.HasPower());
  EXPECT_EQ(e.parameters.fpfY[3], 1.0f);  // the set is kept as given
  EXPECT_EQ(e.categoryTables.cutoffSetCounter, 0);
  EXPECT_TRUE(AllZero(e.powerAccumulators));
}

// A ratio this small leaves no actually positive reference cases:
// refPositives = whole part of 1000 x 0.0001 + 0.5 = 0, and the matrix of the
// negative cases alone is singular.
TEST(Evaluate, NoPositiveReferenceCasesLeaveNoInverse) {
  const Evaluation e = Evaluate(support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.0001f,
                                                        {0.1f, 0.3f, 0.6f}, {0.2f, 0.5f}));
  EXPECT_EQ(e.status, CoreStatus::kOk);
  EXPECT_EQ(e.control.refPositives, 0.0f);
  EXPECT_EQ(e.inversion.status, CoreStatus::kNoInverse);
  EXPECT_EQ(e.categoryTables.cutoffSetCounter, 1);
  EXPECT_FALSE(e.HasPower());
  EXPECT_TRUE(AllZero(e.powerAccumulators));
}

// The planner's evaluation leaves out the report's tables only: whatever it
// keeps is the report's, bit for bit, for a set with power, one that fails
// its checks and one whose matrix has no inverse.
TEST(EvaluateCovariance, KeepsEverythingButTheReportsTables) {
  RunParameters invalid = support::ExampleParameters();
  invalid.fpfY[3] = 1.0f;
  const std::array<std::pair<const char*, RunParameters>, 4> sets{{
      {"example", support::ExampleParameters()},
      {"identical conditions", support::MakeParameters(1.2f, 0.9f, 1.2f, 0.9f, 0.4f, 0.4f, 1.0f,
                                                       {0.1f, 0.3f, 0.6f}, {0.1f, 0.3f, 0.6f})},
      {"invalid", invalid},
      {"no inverse", support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.0001f,
                                             {0.1f, 0.3f, 0.6f}, {0.2f, 0.5f})},
  }};
  for (const auto& [name, p] : sets) {
    SCOPED_TRACE(name);
    const Evaluation full = Evaluate(p);
    const Evaluation e = EvaluateCovariance(p);
    EXPECT_EQ(e.status, full.status);
    EXPECT_EQ(e.HasPower(), full.HasPower());
    EXPECT_EQ(e.inversion.status, full.inversion.status);
    EXPECT_EQ(e.inversion.step, full.inversion.step);
    EXPECT_EQ(e.control.refNegatives, full.control.refNegatives);
    EXPECT_EQ(e.control.refPositives, full.control.refPositives);
    EXPECT_EQ(e.categoryTables.bivariateNormalFailures,
              full.categoryTables.bivariateNormalFailures);
    EXPECT_EQ(e.powerAccumulators.covariance, full.powerAccumulators.covariance);
    EXPECT_EQ(e.powerAccumulators.areaX, full.powerAccumulators.areaX);
    EXPECT_EQ(e.powerAccumulators.areaY, full.powerAccumulators.areaY);
    EXPECT_EQ(e.powerAccumulators.bivariatePower, PowerTable{});
    EXPECT_EQ(e.powerAccumulators.areaPower, PowerTable{});
  }
}

struct ConstantRow {
  float alpha;
  double exactZ;  // published upper alpha/2 points of the standard normal distribution
};

// Abramowitz and Stegun 26.2.23 puts every deviate within 4.5E-4.
TEST(ReportTestConstants, AlphaLevelsCriticalValuesAndTpfCutoffs) {
  const RunControl& c = ReportTestConstants();
  const std::array<ConstantRow, 3> alphas{{
      {0.01f, 2.5758293035489004},
      {0.05f, 1.9599639845400540},
      {0.10f, 1.6448536269514722},
  }};
  for (int k = 1; k <= kAlphaLevels; ++k) {
    SCOPED_TRACE(k);
    const ConstantRow& row = alphas[static_cast<std::size_t>(k - 1)];
    EXPECT_EQ(c.alpha[k], row.alpha);
    // -2 ln(alpha) is the exact chi-square(2) point; only the float rounding remains.
    const double exactChiSquare = -2.0 * std::log(static_cast<double>(row.alpha));
    EXPECT_NEAR(static_cast<double>(c.chiSquareCritical[k]), exactChiSquare, 5.0E-7);
    EXPECT_NEAR(static_cast<double>(c.zCritical[k]), row.exactZ, 4.5E-4);
  }
  const std::array<double, 7> exactCutoff{0.0,
                                          2.0537489106318225,   // FPF 0.02
                                          1.6448536269514722,   // 0.05
                                          1.2815515655446004,   // 0.10
                                          1.0364333894937898,   // 0.15
                                          0.8416212335729143,   // 0.20
                                          0.6744897501960817};  // 0.25
  for (int j = 1; j <= kTpfFpfs; ++j) {
    SCOPED_TRACE(j);
    EXPECT_NEAR(static_cast<double>(c.tpfCutoff[j]), exactCutoff[static_cast<std::size_t>(j)],
                4.5E-4);
  }
  // Both are the quantile of 0.95.
  EXPECT_EQ(c.tpfCutoff[2], c.zCritical[3]);
  // Built once: every call gives the same record.
  EXPECT_EQ(&ReportTestConstants(), &c);
}

struct CasesRow {
  float ratio;
  float refNegatives, refPositives;
  std::array<float, kTableRows> positiveCases;
};

// The whole part of n x ratio + 0.5 with the ratio as stored: 0.7 is stored
// as 0.699999988, so 25 x 0.7 + 0.5 falls just below 18.
TEST(MakeRunControl, CaseNumbersFromTheStoredRatio) {
  const std::array<CasesRow, 3> rows{{
      {1.0f, 100.0f, 100.0f, {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 400, 500}},
      {0.7f, 1000.0f, 700.0f, {17, 35, 52, 70, 87, 105, 122, 140, 175, 210, 280, 350}},
      {2.5f, 1000.0f, 2500.0f, {63, 125, 188, 250, 313, 375, 438, 500, 625, 750, 1000, 1250}},
  }};
  for (const CasesRow& row : rows) {
    SCOPED_TRACE(row.ratio);
    RunParameters p = support::ExampleParameters();
    SetRatio(p, row.ratio);
    const RunControl c = MakeRunControl(p);
    EXPECT_EQ(c.refNegatives, row.refNegatives);
    EXPECT_EQ(c.refPositives, row.refPositives);
    for (int i = 1; i <= kTableRows; ++i) {
      EXPECT_EQ(c.positiveCases[i], row.positiveCases[static_cast<std::size_t>(i - 1)]) << i;
    }
    EXPECT_EQ(c.negativeCases, ReportTestConstants().negativeCases);
    EXPECT_EQ(c.zCritical, ReportTestConstants().zCritical);
  }
}

}  // namespace
}  // namespace deruvive

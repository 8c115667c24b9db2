// The checks of a parameter set: every field and rule, and the first problem
// in the order of the input data file's lines when a set has several.
#include "evaluation/validation.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>

#include "evaluation/evaluation.h"
#include "support/parameters.h"

namespace deruvive {
namespace {

// A NaN compares false with everything, so a check written as "reject if x <= 0" would let it
// through; the NaN rows catch that. The rule expected for it depends on the field: kFinite for a
// curve, but kCorrelationRange, kPositive or kFractionRange for a correlation, the ratio or a
// fraction.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Infinity passes a plain "greater than 0" test, yet an infinite bX must give kFinite and an
// infinite ratio kPositive.
constexpr float kInf = std::numeric_limits<float>::infinity();

using Field = ParameterField;
using Rule = ParameterRule;

// One way to break a valid set, with the single field and rule that must be reported for it. Where
// the change breaks several rules, field and rule name the one that takes precedence.
struct BadSet {
  const char* name;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*spoil)(RunParameters&);  // applied to the README's example (KX = 4, KY = 3)
  Field field;
  Rule rule;
};

// The size must equal the number of rows: with a larger one the remaining elements would be
// zero-filled, and the test would call a null spoil. Rows that assign a member directly, such as
// ratio or categoriesX, leave the members derived from it at the example's values, which is how
// kDerivedCounts is reached. With KX = 4 the fractions of X sit at indices 2 to 4, between the
// borders at 1 and 5.
const std::array<BadSet, 45> kBadSets{{
    // line 1 and 2: the curves
    {"aX NaN", [](RunParameters& p) { p.aX = kNaN; }, Field::kCurveX, Rule::kFinite},
    // 'B' is a ratio of standard deviations: 0 and below are no curve.
    {"bX 0", [](RunParameters& p) { p.bX = 0.0f; }, Field::kCurveX, Rule::kPositiveB},
    {"bX negative", [](RunParameters& p) { p.bX = -0.5f; }, Field::kCurveX, Rule::kPositiveB},
    {"bY negative zero", [](RunParameters& p) { p.bY = -0.0f; }, Field::kCurveY, Rule::kPositiveB},
    {"bY -1", [](RunParameters& p) { p.bY = -1.0f; }, Field::kCurveY, Rule::kPositiveB},
    {"bX negative and aX NaN",
     [](RunParameters& p) {
       // Both values belong to the same curve, so the order of the lines can't decide: finiteness
       // is reported ahead of the sign of 'B'.
       p.bX = -2.0f;
       p.aX = kNaN;
     },
     Field::kCurveX, Rule::kFinite},
    {"bX infinite", [](RunParameters& p) { p.bX = kInf; }, Field::kCurveX, Rule::kFinite},
    {"aX minus infinity", [](RunParameters& p) { p.aX = -kInf; }, Field::kCurveX, Rule::kFinite},
    {"aY infinite", [](RunParameters& p) { p.aY = kInf; }, Field::kCurveY, Rule::kFinite},
    {"bY NaN", [](RunParameters& p) { p.bY = kNaN; }, Field::kCurveY, Rule::kFinite},
    // line 3: the correlations
    {"rNegative 1", [](RunParameters& p) { p.rNegative = 1.0f; }, Field::kCorrelations,
     Rule::kCorrelationRange},
    {"rNegative -1", [](RunParameters& p) { p.rNegative = -1.0f; }, Field::kCorrelations,
     Rule::kCorrelationRange},
    {"rPositive 1.2", [](RunParameters& p) { p.rPositive = 1.2f; }, Field::kCorrelations,
     Rule::kCorrelationRange},
    {"rPositive at the limit", [](RunParameters& p) { p.rPositive = 0.999999f; },
     Field::kCorrelations, Rule::kCorrelationRange},
    {"rNegative at minus the limit", [](RunParameters& p) { p.rNegative = -0.999999f; },
     Field::kCorrelations, Rule::kCorrelationRange},
    {"rNegative NaN", [](RunParameters& p) { p.rNegative = kNaN; }, Field::kCorrelations,
     Rule::kCorrelationRange},
    // line 4: the ratio
    {"ratio 0", [](RunParameters& p) { SetRatio(p, 0.0f); }, Field::kRatio, Rule::kPositive},
    {"ratio -1", [](RunParameters& p) { SetRatio(p, -1.0f); }, Field::kRatio, Rule::kPositive},
    {"ratio infinite", [](RunParameters& p) { SetRatio(p, kInf); }, Field::kRatio, Rule::kPositive},
    {"ratio NaN", [](RunParameters& p) { SetRatio(p, kNaN); }, Field::kRatio, Rule::kPositive},
    {"ratio 2 marked as 1", [](RunParameters& p) { p.ratio = 2.0f; }, Field::kRatio,
     Rule::kDerivedCounts},
    {"ratio 1 marked as not 1", [](RunParameters& p) { p.ratioNotOne = 1; }, Field::kRatio,
     Rule::kDerivedCounts},
    // lines 5 and 6: condition X
    {"KX 2", [](RunParameters& p) { SetCategoriesX(p, 2); }, Field::kCategoriesX,
     Rule::kCategoryCount},
    {"KX 11", [](RunParameters& p) { p.categoriesX = 11; }, Field::kCategoriesX,
     Rule::kCategoryCount},
    {"KX 5 with the counts of 4", [](RunParameters& p) { p.categoriesX = 5; }, Field::kCategoriesX,
     Rule::kDerivedCounts},
    {"nCutsX", [](RunParameters& p) { p.nCutsX = 2; }, Field::kCategoriesX, Rule::kDerivedCounts},
    {"nBoundsX", [](RunParameters& p) { p.nBoundsX = 4; }, Field::kCategoriesX,
     Rule::kDerivedCounts},
    {"nGapsX", [](RunParameters& p) { p.nGapsX = 3; }, Field::kCategoriesX, Rule::kDerivedCounts},
    {"fpfX lower border", [](RunParameters& p) { p.fpfX[1] = 0.05f; }, Field::kCategoriesX,
     Rule::kDerivedCounts},
    {"fpfX upper border", [](RunParameters& p) { p.fpfX[5] = 0.9f; }, Field::kCategoriesX,
     Rule::kDerivedCounts},
    {"fpfX 0", [](RunParameters& p) { p.fpfX[2] = 0.0f; }, Field::kFpfX, Rule::kFractionRange},
    {"fpfX 1", [](RunParameters& p) { p.fpfX[4] = 1.0f; }, Field::kFpfX, Rule::kFractionRange},
    {"fpfX negative", [](RunParameters& p) { p.fpfX[3] = -0.3f; }, Field::kFpfX,
     Rule::kFractionRange},
    {"fpfX NaN", [](RunParameters& p) { p.fpfX[3] = kNaN; }, Field::kFpfX, Rule::kFractionRange},
    {"fpfX decreasing", [](RunParameters& p) { p.fpfX[3] = 0.05f; }, Field::kFpfX,
     Rule::kIncreasing},
    {"fpfY equal", [](RunParameters& p) { p.fpfY[3] = p.fpfY[2]; }, Field::kFpfY,
     Rule::kIncreasing},
    // lines 7 and 8: condition Y
    {"KY 11", [](RunParameters& p) { p.categoriesY = 11; }, Field::kCategoriesY,
     Rule::kCategoryCount},
    {"KY 0", [](RunParameters& p) { p.categoriesY = 0; }, Field::kCategoriesY,
     Rule::kCategoryCount},
    {"nGapsY", [](RunParameters& p) { p.nGapsY = 2; }, Field::kCategoriesY, Rule::kDerivedCounts},
    {"fpfY 1.5", [](RunParameters& p) { p.fpfY[3] = 1.5f; }, Field::kFpfY, Rule::kFractionRange},
    // several problems: the first line of the file that holds one
    {"aY and KX",
     [](RunParameters& p) {
       p.aY = kNaN;
       SetCategoriesX(p, 2);
     },
     Field::kCurveY, Rule::kFinite},
    {"correlation and ratio",
     [](RunParameters& p) {
       p.rNegative = 1.0f;
       SetRatio(p, 0.0f);
     },
     Field::kCorrelations, Rule::kCorrelationRange},
    {"ratio and fpfY",
     [](RunParameters& p) {
       SetRatio(p, -2.0f);
       p.fpfY[2] = 0.0f;
     },
     Field::kRatio, Rule::kPositive},
    {"fpfX and KY",
     [](RunParameters& p) {
       p.fpfX[2] = 2.0f;
       p.categoriesY = 12;
     },
     Field::kFpfX, Rule::kFractionRange},
    {"everything",
     [](RunParameters& p) {
       p = RunParameters{};
       p.bX = kNaN;
       p.rPositive = 7.0f;
     },
     Field::kCurveX, Rule::kFinite},
}};

TEST(ValidateRunParameters, EachFieldAndRule) {
  for (const BadSet& row : kBadSets) {
    SCOPED_TRACE(row.name);
    // A fresh copy for each row, so that one row's damage can't carry over into the next.
    RunParameters p = support::ExampleParameters();
    row.spoil(p);
    const ParameterProblem problem = ValidateRunParameters(p);
    EXPECT_EQ(problem.status, CoreStatus::kInvalidParameter);
    EXPECT_FALSE(problem.ok());
    // Field and rule are both compared, since several rows share a field and differ only in the
    // rule, such as KX 11 and KX 5.
    EXPECT_EQ(problem.field, row.field);
    EXPECT_EQ(problem.rule, row.rule);
  }
}

TEST(ValidateRunParameters, ValidSetsAndTheValuesAtTheirLimits) {
  const std::array<RunParameters, 5> sets{{
      support::ExampleParameters(),
      support::MakeParameters(-3.0f, std::numeric_limits<float>::denorm_min(), 0.0f, 1.0E30f,
                              0.99999f, -0.99999f, 1.0E-30f, {1.0E-30f, 0.99999994f}, {0.5f, 0.6f}),
      support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.0f, 0.0f, 1.0E30f,
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}),
      support::MakeParameters(1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.7f, {0.2f, 0.4f},
                              {0.01f, 0.02f, 0.03f, 0.04f}),
      support::MakeParameters(1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.5f, 1.0f, {0.2f, 0.4f}, {0.5f, 0.6f}),
  }};
  for (std::size_t s = 0; s < sets.size(); ++s) {
    SCOPED_TRACE(s);
    const ParameterProblem problem = ValidateRunParameters(sets[s]);
    EXPECT_TRUE(problem.ok());
    // A valid set must also leave field and rule at kNone, not just report ok.
    EXPECT_EQ(problem.field, Field::kNone);
    EXPECT_EQ(problem.rule, Rule::kNone);
  }
}

// The position in the array is the expected line number, with 0 for kNone, so the entries can't be
// reordered. These numbers are the order of precedence that the rows with several problems rely
// on.
TEST(DataFileLine, FieldsInTheOrderOfTheFile) {
  const std::array<Field, 9> fields{Field::kNone,         Field::kCurveX,      Field::kCurveY,
                                    Field::kCorrelations, Field::kRatio,       Field::kCategoriesX,
                                    Field::kFpfX,         Field::kCategoriesY, Field::kFpfY};
  for (std::size_t line = 0; line < fields.size(); ++line) {
    EXPECT_EQ(DataFileLine(fields[line]), static_cast<int>(line));
  }
}

}  // namespace
}  // namespace deruvive

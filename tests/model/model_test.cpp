// The model of the planning stack: made only by MakeModel, whose one
// validator names the first value at fault by the field it came from; the
// float core's evaluation and the double-precision model of the same values.
#include "model/model.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "exact/normal.h"
#include "model/design.h"
#include "support/example_model.h"

namespace deruvive::model {
namespace {

using support::ExampleValues;

FieldNames Names() {
  FieldNames names;
  for (std::size_t line = 1; line < names.size(); ++line)
    names[line] = "line " + std::to_string(line);
  return names;
}

// Each row breaks a rule in an otherwise valid example. The row with ten FPFs of 0.5 breaks two
// for Y, the count (10 FPFs make 11 categories) and the increasing order, and so also fixes that
// the count is reported first.
TEST(MakeModel, NamesTheFirstValueThatBreaksARule) {
  struct Row {
    const char* what;
    // A plain function pointer is enough because the lambdas in the rows capture nothing.
    void (*change)(ModelValues&);
    const char* field;
    const char* message;
  };
  const std::array<Row, 7> rows{{
      {"B of 0", [](ModelValues& v) { v.x.b = 0.0f; }, "line 1",
       "the 'A' and 'B' values of condition X must have a 'B' value greater than 0 ('B' is a "
       "ratio of standard deviations)"},
      {"negative B of Y", [](ModelValues& v) { v.y.b = -1.0f; }, "line 2",
       "the 'A' and 'B' values of condition Y must have a 'B' value greater than 0 ('B' is a "
       "ratio of standard deviations)"},
      {"correlation at the routine's limit", [](ModelValues& v) { v.rPositive = 0.999999f; },
       "line 3",
       "the correlations of the actually negative and positive cases must be greater than -1 and "
       "less than +1 (of magnitude below 0.999999)"},
      {"ratio 0", [](ModelValues& v) { v.ratio = 0.0f; }, "line 4",
       "the ratio of actually positive to actually negative cases must be greater than 0"},
      {"eleven categories of Y", [](ModelValues& v) { v.fpfY.assign(10, 0.5f); }, "line 7",
       "the number of categories of condition Y must be a whole number from 3 to 10"},
      {"an FPF of 1", [](ModelValues& v) { v.fpfX[2] = 1.0f; }, "line 6",
       "the false positive fractions of condition X must each be greater than 0 and less than 1"},
      {"FPFs out of order",
       [](ModelValues& v) {
         // Two FPFs make 3 categories, the fewest allowed, so the count passes and only the order
         // is at fault.
         v.fpfY = {0.5f, 0.2f};
       },
       "line 8",
       "the false positive fractions of condition Y must be in strictly increasing order"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // A fresh copy for each row keeps one row's bad value from reaching the next.
    ModelValues v = ExampleValues();
    row.change(v);
    const Result<Model> made = MakeModel(v, Names());
    // Must stop the test here, since the lines below read the error, which only a failed result
    // has.
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind, PlanError::Kind::kBadInput);
    EXPECT_EQ(made.error().field, row.field);
    EXPECT_EQ(made.error().message, row.message);
    EXPECT_EQ(Describe(made.error()), std::string(row.field) + ": " + row.message);
  }
}

TEST(MakeModel, DerivesWhatItDoesNotStore) {
  const Result<Model> made = MakeModel(ExampleValues());
  ASSERT_TRUE(made.ok());
  const Model& m = made.value();
  EXPECT_EQ(m.categoriesX(), 4);
  EXPECT_EQ(m.categoriesY(), 3);
  // 11 agrees with A and B of two curves (4), two correlations (2) and the FPFs, 3 of X and 2 of Y
  // (5); the ratio would make it 12.
  EXPECT_EQ(m.parameterCount(), 11);
  EXPECT_TRUE(m.ratioIsOne());
  // Y takes over X's curve, A = 1.5 and B = 0.8, but keeps its own FPFs.
  const Model null = WithCurveY(m, m.x());
  EXPECT_EQ(null.y().a, 1.5f);
  EXPECT_EQ(null.y().b, 0.8f);
  EXPECT_EQ(null.fpfY(), m.fpfY());
}

// The float core sees the same values in its record's slots, and the
// double-precision model the decimals they were typed as.
TEST(Model, EvaluatesAsTheRecordAndTheExactModelOfTheSameValues) {
  const Model m = MakeModel(ExampleValues()).value();
  const Evaluation e = Evaluate(m);
  ASSERT_TRUE(e.HasPower());
  EXPECT_EQ(e.parameters.categoriesX, 4);
  // X's three FPFs run from slot 2 to slot 4 in increasing order, and slot 5 closes them with 1.
  EXPECT_EQ(e.parameters.fpfX[2], 0.1f);
  EXPECT_EQ(e.parameters.fpfX[4], 0.6f);
  EXPECT_EQ(e.parameters.fpfX[5], 1.0f);
  EXPECT_EQ(e.parameters.ratioNotOne, 0);
  const exact::ModelParameters x = ToExact(m);
  // Exact equality is intended: 0.8f merely widened to double is about 0.800000012 and would fail.
  EXPECT_EQ(x.bX, 0.8);
  EXPECT_EQ(x.rNegative, 0.3);
  EXPECT_EQ(x.categoriesY, 3);
  EXPECT_EQ(x.cutoffY[1], exact::NormalUpperQuantile(0.2));  // the smallest FPF, the largest cutoff
}

// The tpf kind becomes one test per distinct FPF at its first place in the list, so {tpf, area,
// tpf} with FPFs 0.1 and 0.2 gives three tests, the area last.
TEST(MakeDesign, ExpandsTheTpfTestAndNotesEachRepeatOnceInTheOrderOfTheLists) {
  DesignValues v;
  v.testKinds = {TestKind::kTpf, TestKind::kArea, TestKind::kTpf};
  v.tpfFpfs = {0.1, 0.2, 0.1000000001};  // the same FPF in 32 bits
  v.alphas = {0.05, 0.01, 0.05};
  // 50 stands here three times but yields a single note, and the sizes keep the order of first
  // appearance.
  v.negativeCases = {50, 50, 25, 50};
  std::vector<std::string> notes;
  const Design d = MakeDesign(v, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"}, notes);
  const std::vector<deruvive::Test> tests{
      {TestKind::kTpf, 0.1f}, {TestKind::kTpf, 0.2f}, {TestKind::kArea, 0.0f}};
  EXPECT_EQ(d.tests, tests);
  EXPECT_EQ(d.alphas, (std::vector<double>{0.05, 0.01}));
  EXPECT_EQ(d.negativeCases, (std::vector<int>{50, 25}));
  // The note on the FPFs comes before the one on the tests, although the names are passed the
  // other way round. It quotes the repeat as typed, 0.1000000001, not the 32-bit value.
  EXPECT_EQ(notes, (std::vector<std::string>{
                       "--tpf-fpf names 0.1000000001 more than once; it is used once",
                       "--tests names tpf more than once; it is used once",
                       "--alpha names 0.05 more than once; it is used once",
                       "--sizes names 50 more than once; it is used once"}));
}

}  // namespace
}  // namespace deruvive::model

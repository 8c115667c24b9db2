// The simulated proportions: the Monte Carlo standard error, the
// Clopper-Pearson interval, and the cells of the simulate command's table
// for a result with studies left untested.
#include "results/simulated_rows.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "support/simulated_row.h"

namespace deruvive::results {
namespace {

using support::PartialRow;

TEST(Estimate, IsTheBinomialProportionWithItsStandardError) {
  struct Row {
    int count, studies;
    double value, standardError;
  };
  // With no rejection or nothing but rejections, p(1 - p) is 0 and so is the standard error.
  constexpr std::array<Row, 4> kRows{{
      {25, 100, 0.25, 0.043301270189221933},  // sqrt(0.25 0.75 / 100)
      {0, 40, 0.0, 0.0},
      {40, 40, 1.0, 0.0},
      {1, 3, 1.0 / 3.0, 0.27216552697590868},  // sqrt(2 / 27)
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.count << " of " << row.studies);
    const Proportion p = Estimate(row.count, row.studies);
    EXPECT_DOUBLE_EQ(p.value, row.value);
    EXPECT_NEAR(p.standardError, row.standardError, 1e-16);
  }
  // 0 of 0 has no proportion, so NaN is expected in all four fields; SimulationTable shows such
  // fields as cells without a value.
  const Proportion none = Estimate(0, 0);
  for (const double v : {none.value, none.standardError, none.lower, none.upper}) {
    EXPECT_TRUE(std::isnan(v));
  }
}

// P(X >= x) and P(X <= x) for X binomial (n, p), summed term by term.
double TailFrom(int x, int n, double p) {
  // Works with logarithms because the factorials for 10000 studies would overflow a double. p must
  // lie strictly between 0 and 1, since log(0) is infinite and turns into NaN when multiplied by a
  // zero count. If x is above n, the loop does not run and the sum is 0.
  double sum = 0.0;
  for (int k = x; k <= n; ++k) {
    sum += std::exp(std::lgamma(n + 1.0) - std::lgamma(k + 1.0) - std::lgamma(n - k + 1.0) +
                    k * std::log(p) + (n - k) * std::log1p(-p));
  }
  return sum;
}
double TailTo(int x, int n, double p) {
  // Uses the complement of the upper tail: TailTo(9, 10, p) is 1 minus the single term p^10.
  return x == n ? 1.0 : 1.0 - TailFrom(x + 1, n, p);
}

TEST(Estimate, IntervalBoundsLeaveTwoAndAHalfPercentInEachBinomialTail) {
  struct Row {
    int count, studies;
  };
  // Counts of 0 and of all studies are left out: there a bound reaches 0 or 1, which TailFrom
  // cannot take, and the strict comparisons below would fail.
  constexpr std::array<Row, 8> kRows{{
      {1, 10},
      {5, 20},
      {9, 10},
      {25, 100},
      {500, 1000},
      {3, 10000},
      {9990, 10000},
      {37, 40},
  }};
  for (const Row& row : kRows) {
    SCOPED_TRACE(::testing::Message() << row.count << " of " << row.studies);
    const Proportion p = Estimate(row.count, row.studies);
    EXPECT_LT(p.lower, p.value);
    EXPECT_GT(p.upper, p.value);
    // The lower bound is the proportion at which this count or a higher one has probability 0.025;
    // the upper bound is the same for this count or a lower one. The tolerance leaves room for
    // rounding in sums of thousands of terms.
    EXPECT_NEAR(TailFrom(row.count, row.studies, p.lower), 0.025, 1e-10);
    EXPECT_NEAR(TailTo(row.count, row.studies, p.upper), 0.025, 1e-10);
  }
}

TEST(Estimate, IntervalOfNoneOrAllHasItsClosedForm) {
  // 0 of n: P(X = 0) = (1 - upper)^n = 0.025; n of n: lower^n = 0.025.
  for (const int n : {1, 4, 40, 1000, 10000000}) {
    SCOPED_TRACE(n);
    const Proportion none = Estimate(0, n);
    EXPECT_EQ(none.standardError, 0.0);
    EXPECT_EQ(none.lower, 0.0);
    // This is 1 - 0.025^(1/n), about 0.602 for n = 4. For n = 10000000 it is only about 3.7e-7,
    // and expm1 keeps the digits that subtracting from 1 would lose.
    EXPECT_NEAR(none.upper, -std::expm1(std::log(0.025) / n), 1e-15);
    const Proportion all = Estimate(n, n);
    EXPECT_EQ(all.standardError, 0.0);
    EXPECT_NEAR(all.lower, std::exp(std::log(0.025) / n), 1e-15);
    EXPECT_EQ(all.upper, 1.0);
  }
}

// The cell of the table's only row in the column of that CSV name or JSON path.
Cell CellNamed(const ResultTable& table, const std::string& name) {
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    const Column& column = table.columns()[c];
    // Either name will do, and the first column that matches wins.
    if (column.csvName == name || column.jsonPath == name) return table.At(0, c);
  }
  ADD_FAILURE() << "no column " << name;
  return Cell::Na();
}

TEST(SimulationTable, CountsTheUntestedStudiesBothWays) {
  const ResultTable table = SimulationTable(Share(std::vector<SimulatedRow>{PartialRow()}));
  ASSERT_EQ(table.rowCount(), 1U);
  struct Counted {
    const char* name;
    std::int64_t value;
  };
  // The approximate count of 49 differs from the 50 positive cases, so a mix-up of the two columns
  // shows. 40 studies less the 5 not tested leave the 35 used below; the 4 not fitted are not
  // taken off again.
  constexpr std::array<Counted, 7> kCounts{{{"negative_cases", 50},
                                            {"positive_cases", 50},
                                            {"approx_positive_cases", 49},
                                            {"studies", 40},
                                            {"not_fitted", 4},
                                            {"not_tested", 5},
                                            {"rejections", 9}}};
  for (const Counted& count : kCounts) {
    SCOPED_TRACE(count.name);
    const Cell cell = CellNamed(table, count.name);
    EXPECT_EQ(cell.form, Cell::Form::kInteger);
    EXPECT_EQ(cell.integer, count.value);
  }
  // The predictions as their methods computed them: a float and a double.
  const Cell approx = CellNamed(table, "approx_power");
  EXPECT_EQ(approx.form, Cell::Form::kFloat);
  EXPECT_EQ(approx.number, 0.25);
  const Cell exact = CellNamed(table, "exact_power");
  EXPECT_EQ(exact.form, Cell::Form::kDouble);
  // 0.3126 has no exact float form, so equality also shows that the value was never narrowed.
  EXPECT_EQ(exact.number, 0.3126);
  EXPECT_EQ(CellNamed(table, "fpf").form, Cell::Form::kNa);
  // 9 of all 40 studies, and 9 of the 35 tested: power, standard error and
  // the bounds that leave 2.5 % in each binomial tail.
  for (const auto& [prefix, studies] : {std::pair{"simulated", 40}, std::pair{"tested", 35}}) {
    SCOPED_TRACE(prefix);
    const std::string p = prefix;
    // 9/40 = 0.225 with a standard error of about 0.066, and 9/35 = 0.257 with about 0.074:
    // leaving out the untested studies raises both.
    const double value = 9.0 / studies;
    EXPECT_NEAR(CellNamed(table, p + "_power").number, value, 1e-15);
    EXPECT_NEAR(CellNamed(table, p + "_se").number, std::sqrt(value * (1.0 - value) / studies),
                1e-15);
    EXPECT_NEAR(TailFrom(9, studies, CellNamed(table, p + "_ci_lower").number), 0.025, 1e-10);
    EXPECT_NEAR(TailTo(9, studies, CellNamed(table, p + "_ci_upper").number), 0.025, 1e-10);
  }
  const Cell complete = CellNamed(table, "complete");
  EXPECT_EQ(complete.form, Cell::Form::kBool);
  EXPECT_FALSE(complete.flag);
}

TEST(SimulationTable, AnIntervalOfNoStudyHasNoValue) {
  SimulatedRow row = PartialRow();
  // Only the tested count changes, so the NaNs that Estimate gives for no studies have to turn
  // into cells without a value.
  row.tested = 0;
  const ResultTable table = SimulationTable(Share(std::vector<SimulatedRow>{row}));
  for (const char* name : {"tested_power", "tested_se", "tested_ci_lower", "tested_ci_upper"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(CellNamed(table, name).form, Cell::Form::kNa);
  }
}

}  // namespace
}  // namespace deruvive::results

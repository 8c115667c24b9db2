// The power and size tables: each row's cells in the form its method
// computed them, and no value where a row has none.
#include "results/plan_tables.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace deruvive::results {
namespace {

// Looks the column up by its CSV name, so the tests do not depend on column order. An unknown name
// returns a cell without a value, which an expectation of kNa would accept; the recorded failure
// is what reveals the mistake.
Cell CellNamed(const ResultTable& table, std::size_t row, const std::string& csvName) {
  for (std::size_t c = 0; c < table.columns().size(); ++c) {
    if (table.columns()[c].csvName == csvName) return table.At(row, c);
  }
  ADD_FAILURE() << "no column " << csvName;
  return Cell::Na();
}

TEST(PowerTable, CellsFollowTheRowsMethodAndOutcome) {
  const double nan = std::nan("");
  using planning::PowerRow;
  using planning::StudyFault;
  // Matched by index with kExpected below. The last row has no fault but a NaN power, so its
  // outcome cannot come from the fault alone.
  const std::vector<PowerRow> rows{
      {{TestKind::kTpf, 0.1f},
       Alternative::kYGreater,
       Method::kApprox,
       0.05,
       40,
       28,
       StudyFault::kNone,
       0.7123456789},
      {{TestKind::kArea, 0.0f},
       Alternative::kTwoSided,
       Method::kExact,
       0.01,
       40,
       28,
       StudyFault::kNone,
       0.7123456789},
      {{TestKind::kBivariate, 0.0f},
       Alternative::kTwoSided,
       Method::kExact,
       0.01,
       1,
       1,
       StudyFault::kFewerCasesThanParameters,
       nan},
      {{TestKind::kBivariate, 0.0f},
       Alternative::kTwoSided,
       Method::kApprox,
       0.01,
       1000000,
       0,
       StudyFault::kTooManyCases,
       nan},
      {{TestKind::kArea, 0.0f},
       Alternative::kYLess,
       Method::kApprox,
       0.05,
       40,
       28,
       StudyFault::kNone,
       nan},
  };
  struct Expected {
    Cell::Form fpf, positiveCases, power;
    const char* outcome;
  };
  using F = Cell::Form;
  // Only the TPF row has a false-positive fraction. A study with too few cases still shows its
  // count of 1, while one with too many has no count to show, and the 0 stored there must not
  // appear as a number.
  constexpr std::array<Expected, 5> kExpected{{
      {F::kFloat, F::kInteger, F::kFloat, "computed"},
      {F::kNa, F::kInteger, F::kDouble, "computed"},
      {F::kNa, F::kInteger, F::kNa, "too-few-cases"},
      {F::kNa, F::kNa, F::kNa, "too-many-cases"},
      {F::kNa, F::kInteger, F::kNa, "not_computable"},
  }};
  const ResultTable table = PowerTable(Share(rows));
  // Stops on a wrong row count, before the loop reads cells by row index.
  ASSERT_EQ(table.rowCount(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(CellNamed(table, i, "fpf").form, kExpected[i].fpf);
    EXPECT_EQ(CellNamed(table, i, "positive_cases").form, kExpected[i].positiveCases);
    EXPECT_EQ(CellNamed(table, i, "power").form, kExpected[i].power);
    EXPECT_EQ(CellNamed(table, i, "outcome").text, kExpected[i].outcome);
    EXPECT_EQ(CellNamed(table, i, "alternative").text, Name(rows[i].alternative));
  }
  // The approximate power is the float the report's arithmetic holds.
  EXPECT_EQ(CellNamed(table, 0, "power").number, static_cast<double>(0.7123456789f));
  // Rows 0 and 1 hold the same power, so the difference between the two cells comes from the
  // method: the exact one keeps the double unrounded.
  EXPECT_EQ(CellNamed(table, 1, "power").number, 0.7123456789);
  // 0.1f widened to double is about 0.1000000015, so a comparison with the double 0.1 would fail.
  EXPECT_EQ(CellNamed(table, 0, "fpf").number, static_cast<double>(0.1f));
}

TEST(SizeTable, OnlyAFoundSizeHasItsCounts) {
  using planning::SizeResult;
  std::vector<planning::SizeRow> rows(2);
  rows[0].result = {SizeResult::Outcome::kFound, 120, 84, 0.81};
  rows[0].target = 0.8;
  // The zeros are placeholders for a size that was not found; the table must leave those cells
  // without a value instead of showing 0 cases.
  rows[1].result = {SizeResult::Outcome::kBeyondLimit, 0, 0, 0.4};
  const ResultTable table = SizeTable(Share(rows));
  EXPECT_EQ(CellNamed(table, 0, "outcome").text, "found");
  EXPECT_EQ(CellNamed(table, 0, "negative_cases").integer, 120);
  EXPECT_EQ(CellNamed(table, 0, "positive_cases").integer, 84);
  // Exact equality with 0.8 also shows that the target did not pass through a float, which would
  // give about 0.80000001.
  EXPECT_EQ(CellNamed(table, 0, "target_power").number, 0.8);
  EXPECT_EQ(CellNamed(table, 1, "outcome").text, "beyond-limit");
  EXPECT_EQ(CellNamed(table, 1, "negative_cases").form, Cell::Form::kNa);
  EXPECT_EQ(CellNamed(table, 1, "positive_cases").form, Cell::Form::kNa);
  // The power reached stays in the table even when the size is beyond the limit.
  EXPECT_EQ(CellNamed(table, 1, "power").form, Cell::Form::kFloat);
}

}  // namespace
}  // namespace deruvive::results

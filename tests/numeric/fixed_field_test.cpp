/*
 * Tables of values and expected text pin down how numbers are written into fields of fixed width,
 * and how wide a field becomes when the value alone decides. Text is set to the right of its
 * field, and a value that does not fit fills the field with asterisks.
 */
#include "numeric/fixed_field.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <string>

namespace deruvive {
namespace {

struct FRow {
  float value;
  int width;
  int decimals;
  const char* expected;
};

TEST(FixedField, RealFieldsMatchTheirLayout) {
  const float kInf = std::numeric_limits<float>::infinity();
  // A zero before the point is dropped when the field is too narrow or not: 0.5 gives ".500" in
  // five columns and "  .50000" in eight. 10.0 with three decimals needs the six characters of
  // "10.000", so five columns give five asterisks.
  const std::array<FRow, 24> rows{{
      {0.5f, 5, 3, " .500"},
      {-0.5f, 5, 3, "-.500"},
      {0.05f, 4, 2, " .05"},
      {1.5f, 8, 5, " 1.50000"},
      {0.5f, 8, 5, "  .50000"},
      {1.0f, 7, 4, " 1.0000"},
      {0.0625f, 5, 3, " .063"},  // exactly halfway: away from zero
      {-0.0625f, 5, 3, "-.063"},
      {0.125f, 4, 2, " .13"},
      {2.5f, 3, 0, " 3."},
      {0.9996f, 5, 3, "1.000"},   // rounds up past 1: the 0 comes back
      {-0.0001f, 5, 3, "-.000"},  // below zero keeps its sign
      {-0.0f, 5, 3, " .000"},     // zero itself never does
      {0.0f, 8, 5, "  .00000"},
      {9.9994f, 5, 3, "9.999"},
      {10.0f, 5, 3, "*****"},
      {-9.9996f, 5, 3, "*****"},  // -10.000 needs six columns
      {-9.99999f, 8, 5, "-9.99999"},
      {99.999992f, 8, 5, "99.99999"},  // the float just below 100 still fits
      {150.0f, 8, 5, "********"},
      {kInf, 5, 3, "*****"},
      {-kInf, 6, 4, "******"},
      {std::numeric_limits<float>::quiet_NaN(), 5, 3, "*****"},
      {0.8234f, 5, 3, " .823"},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.expected);
    EXPECT_EQ(FormatF(row.value, row.width, row.decimals), row.expected);
  }
}

TEST(FixedField, IntegerFieldsPadAndOverflow) {
  EXPECT_EQ(FormatI(6, 2), " 6");
  EXPECT_EQ(FormatI(1989, 4), "1989");
  EXPECT_EQ(FormatI(1, 4), "   1");
  EXPECT_EQ(FormatI(-3, 3), " -3");
  EXPECT_EQ(FormatI(12500, 4), "****");
  // The value is 172, three digits for a two-column field.
  EXPECT_EQ(FormatI(300 - 128, 2), "**");
}

TEST(FixedField, NarrowestFieldHoldsWholeValue) {
  EXPECT_EQ(FormatFNarrowest(150.0f, 5), "150.00000");
  EXPECT_EQ(FormatFNarrowest(-1234.5f, 5), "-1234.50000");
  EXPECT_EQ(FormatFNarrowest(0.25f, 5), ".25000");
  // Infinity has no digits that some width could hold, so the result is empty and not a row of
  // asterisks.
  EXPECT_EQ(FormatFNarrowest(std::numeric_limits<float>::infinity(), 5), "");
  // Large magnitudes keep every digit and round their fraction exactly.
  EXPECT_EQ(FormatFNarrowest(5000000.5f, 9), "5000000.500000000");
  EXPECT_EQ(FormatFNarrowest(16777216.0f, 5), "16777216.00000");
  // The float nearest to 1e20 is exactly 100000002004087734272, and all its digits are expected.
  EXPECT_EQ(FormatFNarrowest(1.0e20f, 5), "100000002004087734272.00000");
  // Stored as about 0.99999952, which rounds up to one at six decimals and so gains a digit before
  // the point.
  EXPECT_EQ(FormatFNarrowest(0.9999995f, 6), "1.000000");
  EXPECT_EQ(FormatFNarrowest(0.99999994f, 8), ".99999994");
}

}  // namespace
}  // namespace deruvive

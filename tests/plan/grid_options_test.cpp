// The lists of sizes as --sizes reads them: lists longer than there are
// sizes, and ranges whose step passes their end.
#include "plan/grid_options.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace deruvive::plan {
namespace {

TEST(ParseSizes, RangeWithAStepBeyondItsEndHoldsItsStartOnly) {
  struct Row {
    const char* text;
    std::vector<int> sizes;
  };
  const std::array<Row, 4> rows{{
      {"1:1000000:2147483647", {1}},
      {"999999:1000000:2147483646", {999999}},
      {"1:1000000:999999", {1, 1000000}},
      {"5:5:2147483647,7", {5, 7}},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const Parsed<int> parsed = ParseSizes(row.text);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.values, row.sizes);
  }
}

TEST(ParseSizes, RefusesMoreSizesThanThereAre) {
  const Parsed<int> every = ParseSizes("1:1000000:1");
  EXPECT_EQ(every.error, "");
  EXPECT_EQ(every.values.size(), 1000000u);
  for (const char* text : {"1:1000000:1,5", "5,1:1000000:1", "1:1000000:1,1:1000000:1"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(ParseSizes(text).error, "the list holds more than 1000000 sizes");
  }
}

}  // namespace
}  // namespace deruvive::plan

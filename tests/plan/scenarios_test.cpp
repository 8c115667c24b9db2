// The values of --vary's ranges, formed in decimal: a range's last value is
// reached exactly, where steps added in binary fall short of it.
#include "plan/scenarios.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace deruvive::plan {
namespace {

TEST(Scenarios, RangesAreFormedInDecimal) {
  const struct {
    std::string range;
    std::vector<std::string> values;
  } cases[] = {
      {"0.1:0.3:0.1", {"0.1", "0.2", "0.3"}},
      {"-0.2:0.2:0.1", {"-0.2", "-0.1", "0", "0.1", "0.2"}},
      {"0.7:0.8:0.025", {"0.7", "0.725", "0.75", "0.775", "0.8"}},
      {"1:2:0.3", {"1", "1.3", "1.6", "1.9"}},
      {"0.5:0.5:1", {"0.5"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.range);
    std::string error;
    EXPECT_EQ(DecimalRange(c.range, error), c.values);
    EXPECT_EQ(error, "");
  }
}

TEST(Scenarios, TheProductVariesTheFirstQuantitySlowest) {
  std::vector<std::string> notes;
  const model::Result<Scenarios> parsed =
      ParseScenarios({"auc-y=0.7,0.8", "r-negative=0.1:0.3:0.1"}, notes);
  ASSERT_TRUE(parsed.ok());
  ASSERT_EQ(parsed.value().count(), 6u);
  EXPECT_EQ(parsed.value().LabelOf(0), "auc-y=0.7, r-negative=0.1");
  EXPECT_EQ(parsed.value().LabelOf(2), "auc-y=0.7, r-negative=0.3");
  EXPECT_EQ(parsed.value().LabelOf(5), "auc-y=0.8, r-negative=0.3");
  EXPECT_EQ(parsed.value().FlagsOf(3), " --vary auc-y=0.8 --vary r-negative=0.1");
  EXPECT_TRUE(notes.empty());
}

}  // namespace
}  // namespace deruvive::plan

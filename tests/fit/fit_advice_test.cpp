// The advice for ratings whose likelihood empties categories that a class
// never uses: the categories named by their ratings and condition, and the
// merge that joins them with a neighbour holding cases of both kinds, or
// plainly none when the classes' ratings meet in one category at most.
#include "fit/fit_advice.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace deruvive::fit {
namespace {

// Cases on a 5 x 5 scale: `negative` and `positive` give each class's cases
// per rating of Y (X rated 1 to 5 in turn).
std::vector<RatedCase> CasesByY(const std::array<int, 5>& negative,
                                const std::array<int, 5>& positive) {
  std::vector<RatedCase> cases;
  int line = 1;
  for (int truth = 0; truth < 2; ++truth) {
    for (int y = 1; y <= 5; ++y) {
      const int n = (truth == 0 ? negative : positive)[static_cast<std::size_t>(y - 1)];
      for (int k = 0; k < n; ++k) cases.push_back({truth, 1 + (line % 5), y, line++});
    }
  }
  return cases;
}

EmptiedCategories Emptied(int positive, int condition, unsigned bits) {
  EmptiedCategories e;
  e.bits[static_cast<std::size_t>(positive)][static_cast<std::size_t>(condition)] = bits;
  return e;
}

TEST(EmptiedCategoriesAdvice, JoinsTheRatingsWithANeighbourHoldingBothKinds) {
  struct Row {
    const char* name;
    std::array<int, 5> negative, positive;  // per rating of Y
    bool reverse;
    EmptiedCategories emptied;
    const char* names;   // the ratings named
    const char* advice;  // the merge proposed, or "" for none
  };
  const std::array<Row, 4> rows{{
      {"no negative case rated 4 or 5 of Y",
       {20, 20, 20, 0, 0},
       {5, 5, 10, 20, 20},
       false,
       Emptied(0, 1, 0b11000U),
       "no actually negative case is rated 4 or 5 of Y",
       "--merge-y 3-5"},
      {"the same, reversed: ratings 1 and 2 are the highest categories",
       {0, 0, 20, 20, 20},
       {20, 20, 10, 5, 5},
       true,
       Emptied(0, 1, 0b11000U),
       "no actually negative case is rated 1 or 2 of Y",
       "--merge-y 1-3"},
      {"the neighbour holds negatives only: the next one is taken",
       {20, 20, 20, 0, 0},
       {5, 10, 0, 20, 20},
       false,
       Emptied(0, 1, 0b11000U),
       "no actually negative case is rated 4 or 5 of Y",
       ""},  // 2-5 would leave 2 categories
      {"the classes meet in rating 3 only",
       {20, 20, 5, 0, 0},
       {0, 0, 5, 20, 20},
       false,
       Emptied(1, 1, 0b00011U),
       "no actually positive case is rated 1 or 2 of Y",
       ""},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TableOptions options;
    options.reverse = row.reverse;
    const model::Result<RatingsTable> made =
        TabulateRatings(CasesByY(row.negative, row.positive), options);
    ASSERT_TRUE(made.ok()) << model::Describe(made.error());
    const RatingsTable& table = made.value();
    const std::string text = EmptiedCategoriesAdvice(table, row.emptied);
    EXPECT_NE(text.find(row.names), std::string::npos) << text;
    EXPECT_EQ(text.find("of X"), std::string::npos) << text;
    EXPECT_EQ(text.find("--merge-x"), std::string::npos) << text;
    if (*row.advice != '\0') {
      EXPECT_NE(text.find(std::string("may give a fit: ") + row.advice + "."), std::string::npos)
          << text;
    } else {
      EXPECT_NE(text.find("no merge of categories gives a fit"), std::string::npos) << text;
      EXPECT_EQ(text.find("--merge-y"), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace deruvive::fit

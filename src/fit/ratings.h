// The ratings of a study as the fit command reads them: one case per line of
// CSV text, its truth (0 actually negative, 1 actually positive), its rating
// under condition X and under condition Y (whole numbers from 1, higher
// meaning more likely positive unless the ratings are reversed); and their
// tabulation into the two tables of cell counts that the fit takes.
//
// Reading and tabulating are two steps: reading checks every line on its own
// (a bad line is named by its number and reason), tabulating checks the
// ratings against the categories (given, or the largest rating seen) and the
// merges asked for, and finds the categories no case used.
#pragma once

#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "exact/likelihood.h"
#include "model/plan_error.h"

namespace deruvive::fit {

struct RatedCase {
  int truth = 0;  // 0 actually negative, 1 actually positive
  int ratingX = 0;
  int ratingY = 0;
  int line = 0;  // where it was read, 1-based
};

struct RatingsFile {
  std::vector<RatedCase> cases;
  bool header = false;  // the first line was a header
};

// One case per line: three comma-separated fields, each optionally within
// blanks or double quotes; blank lines are skipped, CRLF line ends accepted.
// The first line is a header when its first field is not a whole number.
// A line that cannot be read is a kBadInput error naming it ("line 3: ...").
model::Result<RatingsFile> ReadRatings(std::istream& in);

// Ratings merged into one category: consecutive ratings, e.g. {1, 2}.
using RatingGroup = std::vector<int>;

struct TableOptions {
  int categoriesX = 0;  // 0: the largest rating of X seen
  int categoriesY = 0;
  bool reverse = false;  // rating 1 is the most likely positive
  std::vector<RatingGroup> mergeX, mergeY;
};

// How the ratings of one condition map onto the model's categories.
struct Scale {
  int ratings = 0;     // K as given or seen, before merging
  int categories = 0;  // after merging
  // The 0-based category of each rating 1..ratings ([0] unused).
  std::vector<int> categoryOfRating;
};

struct RatingsTable {
  exact::CellCounts counts;
  Scale scaleX, scaleY;
  int negativeCases = 0, positiveCases = 0;
  // The categories that no case used, each merged with a neighbour (while
  // the condition keeps 3), as sentences for the reader.
  std::vector<std::string> merges;
};

// A category that no case used is merged with the category above it, or
// with the one below for the highest (the fit is the same either way: no
// case lies between the two cutoffs that meet), while its condition keeps 3.
// A rating beyond the categories or a merge that cannot be made is a
// kBadInput error; too few categories used, a category that no merge can
// keep, or one truth class only, a kNoResult error (the tables cannot be
// fitted).
model::Result<RatingsTable> TabulateRatings(const std::vector<RatedCase>& cases,
                                            const TableOptions& options);

// The first and last rating of a category of a scale (0-based category).
std::pair<int, int> RatingsOfCategory(const Scale& scale, int category);

// "1,2" or "1-3" as the ratings of one merge group; an error text or "".
std::string ParseRatingGroup(const std::string& text, RatingGroup& group);

}  // namespace deruvive::fit

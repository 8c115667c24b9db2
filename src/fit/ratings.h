// The ratings of a study as the fit command reads them: one case per line of
// delimited text (a pilot's spreadsheet saved as CSV), its truth and its
// ratings under conditions X and Y (whole numbers from 1, higher meaning more
// likely positive unless the ratings are reversed); and their tabulation into
// the two tables of cell counts that the fit takes.
//
// Reading takes what spreadsheets and statistics programs write: fields
// separated by ',', ';' or tabs (the one that separates the first line's
// fields, found outside quotes), quoted as RFC 4180 quotes them ("" inside
// quotes is one "; a quoted field may hold the separator and line ends), a
// header that names the columns in any order, truth coded 0/1, yes/no,
// true/false or positive/negative, ratings written as 3 or 3.0 (3,0 when the
// separator is not ','), a missing rating (empty, NA or N/A) that drops its
// row, a UTF-8 byte-order mark, and LF, CR LF or CR line ends. What was found
// (separator, columns, truth coding, rows dropped) is returned with the
// cases, so that the caller can say how the file was read.
//
// Reading and tabulating are two steps: reading checks every line on its own
// (a bad line is named by its number, its column and what was expected),
// tabulating checks the ratings against the categories (given, or the
// largest rating seen) and the merges asked for, and finds the categories no
// case used.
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
  int line = 0;  // where it was read, 1-based (the first line of a record)
};

// How the truth is written in the file.
enum class TruthCoding { kZeroOne, kNoYes, kFalseTrue, kNegativePositive };

// "0/1", "no/yes", "false/true", "negative/positive".
const char* Describe(TruthCoding coding);

// The columns of X and Y by their header names (--columns X,Y), or none:
// the two columns that are neither the truth nor a case identifier.
struct ColumnChoice {
  std::string x, y;  // both empty, or both given
};

// How a file was read: everything the reader found rather than was told.
struct FileLayout {
  char separator = ',';
  bool header = false;  // the first line names the columns
  // The header names three columns, none of them as the truth: they are
  // taken in the plain order, truth, X, Y.
  bool byPosition = false;
  // The columns taken, 0-based, and their names as the header writes them
  // ("" without a header).
  int truthColumn = 0, xColumn = 1, yColumn = 2;
  std::string truthName, xName, yName;
  std::vector<std::string> ignored;  // the other columns' names
  TruthCoding coding = TruthCoding::kZeroOne;
  int droppedRows = 0;            // with an empty or NA rating
  std::vector<int> droppedLines;  // the first kListedDrops of them
};

inline constexpr std::size_t kListedDrops = 5;

struct RatingsFile {
  std::vector<RatedCase> cases;
  FileLayout layout;
  // The names of the conditions: the header's names of the X and Y columns,
  // or "X" and "Y" without a header (or when the columns are named x and y).
  std::string nameX = "X", nameY = "Y";
};

// Reads every line; the first line that cannot be read is a kBadInput error
// naming it ("line 3, column 'ct' (X): expected ..."), a choice of columns
// that the header does not allow one naming --columns. Blank lines are
// skipped. The first line is a header when one of its fields is neither a
// number, a truth word nor empty or NA. Without a header, or with one of
// three columns none of which names the truth, the file's columns are truth,
// rating X, rating Y.
model::Result<RatingsFile> ReadRatings(std::istream& in, const ColumnChoice& choice = {});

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

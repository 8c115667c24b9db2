// Reading the ratings file line by line, and tabulating the cases into the
// fit's tables: what each form of line gives, which line a fault is named by,
// how categories are counted, merged and reversed, and what cannot be fitted.
#include "fit/ratings.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

namespace deruvive::fit {
namespace {

// Runs ReadRatings on short in-memory texts and TabulateRatings on hand-made cases, and checks the
// values or the error message that come back. Read wraps a text in a stream, and ErrorOf turns a
// failed result into the text a user would see. The tabulation tests do not go through the reader:
// Cases numbers its triples like lines of a file, so that messages naming a line can be checked
// too. No state is shared between tests, so they can run in any order. In the table-driven tests
// SCOPED_TRACE names the row that failed.
model::Result<RatingsFile> Read(const std::string& text, const ColumnChoice& columns = {}) {
  std::istringstream in(text);
  return ReadRatings(in, columns);
}

// The message of a result that failed, or "".
template <class T>
std::string ErrorOf(const model::Result<T>& result) {
  // The message goes through model::Describe, so the tests pin the wording as well as the failure.
  // Changing a message in the reader or the tabulation means changing the rows here.
  return result.ok() ? "" : model::Describe(result.error());
}

TEST(ReadRatings, ReadsCasesWithOrWithoutAHeader) {
  struct Row {
    const char* name;
    const char* text;
    bool header;
    std::vector<std::array<int, 4>> cases;  // truth, X, Y, line
  };
  // The array size must follow the rows: a row too many does not compile, but a row too few does,
  // and leaves a last row whose text is a null pointer. The byte-order mark stands in a literal of
  // its own before a digit, because a hex escape takes in all the hex digits that follow it;
  // before the t of truth no split is needed.
  const std::array<Row, 24> rows{{
      {"plain", "0,1,2\n1,3,3\n", false, {{0, 1, 2, 1}, {1, 3, 3, 2}}},
      // Spreadsheets still write CR alone at the line ends, and a UTF-8
      // byte-order mark at the start, which would otherwise make the first
      // case a header.
      {"CR line ends", "truth,x,y\r0,1,2\r\r1,3,3\r", true, {{0, 1, 2, 2}, {1, 3, 3, 4}}},
      {"CR, LF and CR LF mixed",
       "0,1,2\r1,3,3\n0,2,2\r\n1,1,1",
       false,
       {{0, 1, 2, 1}, {1, 3, 3, 2}, {0, 2, 2, 3}, {1, 1, 1, 4}}},
      {"byte-order mark",
       "\xEF\xBB\xBF"
       "0,1,2\n1,3,3\n",
       false,
       {{0, 1, 2, 1}, {1, 3, 3, 2}}},
      {"byte-order mark and header", "\xEF\xBB\xBFtruth,x,y\n1,3,3\n", true, {{1, 3, 3, 2}}},
      {"header", "truth,x,y\n0,1,2\n", true, {{0, 1, 2, 2}}},
      {"quoted header and fields",
       "\"truth\",\"x\",\"y\"\n\"1\",\"4\",\"2\"\n",
       true,
       {{1, 4, 2, 2}}},
      {"CRLF, blanks around fields, no final line end",
       "0 , 2,3\r\n1,\t4 ,5",
       false,
       {{0, 2, 3, 1}, {1, 4, 5, 2}}},
      {"blank lines skipped, numbers kept",
       "\n0,1,1\n\n  \n1,2,2\n",
       false,
       {{0, 1, 1, 2}, {1, 2, 2, 5}}},
      {"a leading plus sign", "1,+3,2\n", false, {{1, 3, 2, 1}}},
      // The forms spreadsheets write.
      {"';', an id column, decimal commas",
       "id;status;CT;MRI\np1;no;1;2\np2;yes;5,0;4.00\n",
       true,
       {{0, 1, 2, 2}, {1, 5, 4, 3}}},
      {"tabs", "truth\tx\ty\n1\t2\t3\n", true, {{1, 2, 3, 2}}},
      {"columns in any order", "MRI,Truth,CT\n2,1,5\n", true, {{1, 2, 5, 2}}},
      {"quoted separators and quotes in an ignored column",
       "id,truth,x,y\n\"a,\"\"b\"\"\",1,2,3\n",
       true,
       {{1, 2, 3, 2}}},
      {"a quoted field over two lines",
       "case,truth,x,y\n\"two\r\nlines\",1,2,3\n\"c\",0,1,1\n",
       true,
       {{1, 2, 3, 2}, {0, 1, 1, 4}}},
      {"yes/no", "disease,x,y\nYes,2,2\nno,1,1\n", true, {{1, 2, 2, 2}, {0, 1, 1, 3}}},
      {"true/false without a header", "TRUE,2,2\nfalse,1,1\n", false, {{1, 2, 2, 1}, {0, 1, 1, 2}}},
      {"positive/negative",
       "label;x;y\npositive;2;2\nNegative;1;1\n",
       true,
       {{1, 2, 2, 2}, {0, 1, 1, 3}}},
      {"0/1 written 1.0", "gold,x,y\n1.0,3.0,2\n", true, {{1, 3, 2, 2}}},
      {"three columns by position under any header",
       "d,reader 1,reader 2\n1,2,3\n",
       true,
       {{1, 2, 3, 2}}},
      {"a note in brackets, an id by another name",
       "Truth (0/1),Accession,CT,MRI\n1,A7,3,2\n",
       true,
       {{1, 3, 2, 2}}},
      {"separators after the last column",
       "truth,x,y,,\n1,2,3,,\n0,1,1\n",
       true,
       {{1, 2, 3, 2}, {0, 1, 1, 3}}},
      {"blank lines before the header", "\n\nstatus,x,y\n1,2,3\n", true, {{1, 2, 3, 4}}},
      {"empty and NA ratings drop their rows",
       "truth,x,y\n1,,3\n0,NA,1\n1,2,n/a\n0,1,1\n",
       true,
       {{0, 1, 1, 5}}},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const model::Result<RatingsFile> read = Read(row.text);
    // An ASSERT returns from the test, so the first row that cannot be read ends the loop and the
    // rows after it are not tried. It has to come before value() is used.
    ASSERT_TRUE(read.ok()) << ErrorOf(read);
    const RatingsFile& file = read.value();
    EXPECT_EQ(file.layout.header, row.header);
    // Must stop the test, not just report: the loop below indexes file.cases by the expected size
    // and would run past the end of a shorter result.
    ASSERT_EQ(file.cases.size(), row.cases.size());
    for (std::size_t i = 0; i < row.cases.size(); ++i) {
      const RatedCase& c = file.cases[i];
      // Comparing the four numbers as one array reports them together when one differs. The extra
      // parentheses keep the macro from splitting its arguments at the commas inside the braces.
      EXPECT_EQ((std::array<int, 4>{c.truth, c.ratingX, c.ratingY, c.line}), row.cases[i]);
    }
  }
}

TEST(ReadRatings, SaysHowTheFileWasRead) {
  const std::string text =
      "Case ID;Status;CT;Comment;MRI\r\n"
      "1;no;1;;2\r\n2;yes;NA;;3\r\n3;yes;4;late;\r\n4;no;2;;1\r\n5;yes;3;;3\r\n";
  // Comment is neither the truth nor an id: three columns remain, so the
  // file needs --columns; with it, the rest is ignored.
  EXPECT_FALSE(Read(text).ok());
  // The choice is written "ct" where the header has "CT": names are matched without regard to
  // case, while nameX below keeps the header's spelling.
  const model::Result<RatingsFile> chosen = Read(text, {"ct", "MRI"});
  ASSERT_TRUE(chosen.ok()) << ErrorOf(chosen);
  const FileLayout& layout = chosen.value().layout;
  EXPECT_EQ(layout.separator, ';');
  EXPECT_TRUE(layout.header);
  // Columns count from 0, unlike the field and column numbers in the error messages, which count
  // from 1. Here Case ID is 0, Status 1, CT 2, Comment 3 and MRI 4.
  EXPECT_EQ((std::array<int, 3>{layout.truthColumn, layout.xColumn, layout.yColumn}),
            (std::array<int, 3>{1, 2, 4}));
  EXPECT_EQ(layout.truthName, "Status");
  EXPECT_EQ(layout.ignored, (std::vector<std::string>{"Case ID", "Comment"}));
  EXPECT_EQ(layout.coding, TruthCoding::kNoYes);
  EXPECT_EQ(layout.droppedRows, 2);
  EXPECT_EQ(layout.droppedLines, (std::vector<int>{3, 4}));
  EXPECT_EQ(chosen.value().nameX, "CT");
  EXPECT_EQ(chosen.value().nameY, "MRI");
  EXPECT_EQ(chosen.value().cases.size(), 3u);
}

TEST(ReadRatings, NamesConditionsByTheirColumnsUnlessTheyAreXAndY) {
  // Each row is the text, then the names expected for X and Y. Headers that are just x and y give
  // the same capital names as a file without a header.
  const std::array<std::array<std::string, 3>, 4> rows{{
      {"truth,x,y\n1,2,3\n", "X", "Y"},
      {"1,2,3\n", "X", "Y"},
      {"truth,Reader A,Reader B\n1,2,3\n", "Reader A", "Reader B"},
      {"truth,r,r\n1,2,3\n", "X", "Y"},  // the same name twice tells them apart no more
  }};
  for (const auto& [text, x, y] : rows) {
    SCOPED_TRACE(text);
    const model::Result<RatingsFile> read = Read(text);
    ASSERT_TRUE(read.ok()) << ErrorOf(read);
    EXPECT_EQ(read.value().nameX, x);
    EXPECT_EQ(read.value().nameY, y);
  }
}

TEST(ReadRatings, RefusesAChoiceOfColumnsTheHeaderDoesNotAllow) {
  const std::string text = "id,truth,ct,mri,pet\n1,1,2,3,4\n";
  // Each row is the choice for X, the choice for Y and the message. The last row is the one
  // allowed choice: it takes pet for X and mri for Y, against their order in the file, to show
  // that the choice decides and not the position.
  const std::array<std::array<std::string, 3>, 5> rows{{
      {"ct", "spect",
       "--columns: the header has no column 'spect' (its columns are 'id', 'truth', 'ct', "
       "'mri', 'pet')"},
      {"ct", "CT", "--columns: X and Y need two columns, not 'ct' twice"},
      {"truth", "ct", "--columns: 'truth' is the column of the truth"},
      {"", "",
       "line 1: the header names 3 columns besides the truth ('truth') and the case "
       "identifiers ('id'): 'ct', 'mri', 'pet'; name the columns of X and Y with "
       "--columns X,Y"},
      {"pet", "mri", ""},
  }};
  for (const auto& [x, y, message] : rows) {
    SCOPED_TRACE(std::string(x).append(",").append(y));
    const model::Result<RatingsFile> read = Read(text, {x, y});
    EXPECT_EQ(ErrorOf(read), message);
    if (read.ok()) {
      // The only case is 1,1,2,3,4 under id, truth, ct, mri, pet, so X read from pet is 4. Had the
      // columns been taken in file order, X would be 3.
      EXPECT_EQ(read.value().cases.front().ratingX, 4);
    }
  }
  EXPECT_EQ(ErrorOf(Read("1,2,3\n", {"a", "b"})),
            "--columns: the file has no header line naming its columns (its first line holds "
            "numbers only)");
}

TEST(ReadRatings, NamesTheFirstBadLineItsColumnAndWhatWasExpected) {
  // The common part of the rating messages. It ends just before the quoted field, which each row
  // appends as it stands in the file, for example '2.5'.
  const std::string rating =
      "expected a rating, a whole number from 1 to 1000000 (an empty field or NA drops the row), "
      "not ";
  // Each row is the text, the start of the message and the row's name, in that order. Texts with a
  // NUL byte are built from std::string pieces, because a conversion from a plain literal would
  // end at the NUL. With ';' as separator a rating such as 5,0 or 4.00 is read in the test above,
  // but 1.000 and 1,000 are refused here: three digits after the mark could be a group of
  // thousands.
  const std::array<std::array<std::string, 3>, 25> rows{{
      {"0,1,2\n0,1\n", "line 2, 2 fields separated by ',', where the first line has 3",
       "two fields"},
      {"0,1,2\n1,3" + std::string(1, '\0') + ",3\n",
       "line 2: a NUL byte (character code 0): the file is not plain text", "a NUL byte"},
      {std::string({'0', '\0', ',', '\0', '1', '\0'}), "line 1: a NUL byte",
       "UTF-16 without a byte-order mark"},
      {"\xFF\xFE"
       "0",
       "the file is UTF-16 text (it begins with the byte-order mark 0xFF "
       "0xFE)",
       "UTF-16"},
      {"0,1,2\n1,\x01"
       "3,3\n",
       "line 2: the control character 0x01", "a control character"},
      {"0,1,2\n1\t3\t3\n", "line 2, 1 field separated by ',', where the first line has 3",
       "another separator"},
      {"0,1,2,3\n", "line 1: 4 fields and no header naming the columns", "four fields"},
      {"hello\n", "line 1: 1 field, where a line holds at least three", "one field"},
      {"truth,x,y\n2,1,1\n",
       "line 2, column 'truth' (truth): expected 0 or 1, yes or no, true or false, or positive or "
       "negative, not '2'",
       "truth 2"},
      {"id;status;ct;mri\np1;maybe;1;1\n", "line 2, column 'status' (truth): expected 0 or 1,",
       "truth maybe"},
      {"0,1,1\nyes,1,1\n",
       "line 2, column 1 (truth): expected 0 or 1, as the lines above write the truth, not 'yes'",
       "two codings"},
      {"truth,x,y\n,1,1\n", "line 2, column 'truth' (truth): expected 0 or 1", "no truth"},
      {"1,0,3\n", "line 1, column 2 (X): " + rating + "'0'", "rating 0"},
      {"1,2,-1\n", "line 1, column 3 (Y): " + rating + "'-1'", "negative rating"},
      {"status,ct,mri\n1,2.5,1\n", "line 2, column 'ct' (X): " + rating + "'2.5'", "decimal"},
      {"0,1,1\n1,2,3x\n", "line 2, column 3 (Y): " + rating + "'3x'", "trailing text"},
      {"0,1,1\n1,2,3,0\n", "line 2, 4 fields separated by ','", "decimal comma with ','"},
      // Where the comma may be the decimal mark, 1.000 may be a thousand.
      {"0;1;1\n1;1.000;1\n", "line 2, column 2 (X): " + rating + "'1.000'", "grouped digits"},
      {"0;1;1\n1;1;1,000\n", "line 2, column 3 (Y): " + rating + "'1,000'", "a comma too"},
      {"0,1,1\n\n1,1,99999999999\n", "line 3, column 3 (Y): " + rating + "'99999999999'",
       "beyond int"},
      {"id,a,b,c\n1,2,3,4\n",
       "line 1 is a header (its columns are 'id', 'a', 'b', 'c'), and no column names the truth",
       "no truth column"},
      {"truth,status,x,y\n1,1,2,3\n",
       "line 1 is a header (its columns are 'truth', 'status', 'x', 'y'), and 2 columns "
       "('truth', 'status') names the truth",
       "two truth columns"},
      {"truth,x,y\n\"1,2,3\n",
       "line 2: a quoted field that opens here is not closed by the end of the file",
       "an open quote"},
      {"truth,x,y\n\"1\"x,2,3\n", "line 2, field 1: text after the closing quote", "after quotes"},
      {"id,truth,x\n1,1,2\n",
       "line 1: the header names 1 column besides the truth ('truth') and the case identifiers "
       "('id'), and a column of ratings is needed for each of X and Y",
       "one condition"},
  }};
  for (const auto& [text, message, name] : rows) {
    SCOPED_TRACE(name);
    const model::Result<RatingsFile> file = Read(text);
    ASSERT_FALSE(file.ok());
    // rfind with position 0 can match only at the start, so this tests that the message begins
    // with the expected text. Rows may therefore leave out the rest of a long message, as the one
    // for 'maybe' does.
    EXPECT_EQ(ErrorOf(file).rfind(message, 0), 0u) << ErrorOf(file);
  }
}

TEST(ReadRatings, NamesTheLargestRatingForARatingBeyondIt) {
  // 2000000 fits an int easily, so it is the limit on ratings that refuses it; the row with
  // 99999999999 above covers a number too large for int. Here the whole message is compared, not
  // just its start.
  const model::Result<RatingsFile> file = Read("0,1,1\n1,2000000,1\n");
  EXPECT_EQ(ErrorOf(file),
            "line 2, column 2 (X): expected a rating, a whole number from 1 to 1000000 (an empty "
            "field or NA drops the row), not '2000000'");
}

TEST(ReadRatings, RefusesAnOverlongLine) {
  const model::Result<RatingsFile> file = Read("0,1,1\n1,1," + std::string(5000, '1') + "\n");
  EXPECT_EQ(ErrorOf(file), "line 2: longer than 4096 characters");
}

// A source of blanks without end, as /dev/zero is one of NUL bytes.
class EndlessBlanks : public std::streambuf {
 protected:
  // The stream calls this when its buffer is used up. It must refill the buffer, point the get
  // area at it and return the first character without consuming it. It never returns end of file,
  // so only the reader's own limit can end the line.
  int_type underflow() override {
    chunk_.fill(' ');
    handedOut_ += chunk_.size();
    setg(chunk_.data(), chunk_.data(), chunk_.data() + chunk_.size());
    return traits_type::to_int_type(' ');
  }

 public:
  // Characters offered to the stream so far, in steps of 1024, whether or not the reader took
  // them. Public so that the test can check it.
  std::size_t handedOut_ = 0;

 private:
  // The get area points into this array, so the object has to outlive the reading through any
  // stream built on it.
  std::array<char, 1024> chunk_{};
};

TEST(ReadRatings, StopsReadingALineWithoutEndAtItsLimit) {
  EndlessBlanks source;
  std::istream in(&source);
  const model::Result<RatingsFile> file = ReadRatings(in);
  EXPECT_EQ(ErrorOf(file), "line 1: longer than 4096 characters");
  // The 4097th character is the first that shows the line to be too long, and it lies in the fifth
  // chunk: 5 * 1024 = 5120 = 4096 + 1024. A reader that collected the whole line before checking
  // its length would never return.
  EXPECT_LE(source.handedOut_, 4096u + 1024u);
}

TEST(ReadRatings, TheLongestLineReadsWithEitherLineEnd) {
  // "1,2,2" is 5 characters, and 4091 blanks fill the line to exactly 4096. The blanks belong to
  // the last field and are ignored around its rating, so the line is still a valid case.
  const std::string longest = "1,2,2" + std::string(4096 - 5, ' ');
  // The line end does not count towards the limit. With CR LF the line takes 4098 bytes, and
  // counting the CR would wrongly refuse it.
  for (const char* end : {"\n", "\r\n"}) {
    SCOPED_TRACE(end[0] == '\r' ? "CRLF" : "LF");
    const model::Result<RatingsFile> file = Read("0,1,1" + std::string(end) + longest + end);
    ASSERT_EQ(ErrorOf(file), "");
    EXPECT_EQ(file.value().cases.size(), 2u);
    // One character more makes 4097, which is refused with either line end. The length is again
    // reported rather than the bad rating '2' followed by blanks and an x.
    EXPECT_EQ(ErrorOf(Read(longest + "x" + end)), "line 1: longer than 4096 characters");
  }
}

// Cases from "truth x y" triples.
std::vector<RatedCase> Cases(const std::vector<std::array<int, 3>>& triples) {
  std::vector<RatedCase> cases;
  cases.reserve(triples.size());
  int line = 1;
  for (const auto& [truth, x, y] : triples) cases.push_back({truth, x, y, line++});
  return cases;
}

// Every rating of 1..3 (X) and 1..4 (Y) used by both classes.
std::vector<RatedCase> Full3x4() {
  std::vector<std::array<int, 3>> triples;
  for (int truth = 0; truth <= 1; ++truth) {
    for (int x = 1; x <= 3; ++x) {
      for (int y = 1; y <= 4; ++y) triples.push_back({truth, x, y});
    }
  }
  // A second positive case rated 3 and 4, which makes 12 negative and 13 positive cases. With one
  // case in every cell, a table filled in the wrong direction would look the same as a right one;
  // this cell of 2 shows where the top ratings went.
  triples.push_back({1, 3, 4});
  return Cases(triples);
}

TEST(TabulateRatings, CountsTheCasesOfEachCell) {
  // With default options the number of categories comes from the largest rating seen, 3 for X and
  // 4 for Y. Rating r is counted at index r - 1.
  const model::Result<RatingsTable> made = TabulateRatings(Full3x4(), {});
  ASSERT_TRUE(made.ok()) << ErrorOf(made);
  const RatingsTable& t = made.value();
  EXPECT_EQ(t.counts.categoriesX, 3);
  EXPECT_EQ(t.counts.categoriesY, 4);
  EXPECT_EQ(t.negativeCases, 12);
  EXPECT_EQ(t.positiveCases, 13);
  EXPECT_EQ(t.counts.negative[0][0], 1.0);
  EXPECT_EQ(t.counts.positive[2][3], 2.0);  // rating 3 of X, 4 of Y
}

TEST(TabulateRatings, ReversedRatingsPutRatingOneInTheTopCategory) {
  TableOptions options;
  options.reverse = true;
  const model::Result<RatingsTable> made = TabulateRatings(Full3x4(), options);
  ASSERT_TRUE(made.ok()) << ErrorOf(made);
  const RatingsTable& t = made.value();
  // Reversing sends rating r of n to category n - r, for X and Y alike: 3 - 3 = 0 and 4 - 4 = 0,
  // so the cell that holds 2 cases moves from [2][3] to [0][0].
  EXPECT_EQ(t.counts.positive[0][0], 2.0);  // the doubled case, rated 3 and 4
  // Indexed by the rating itself. Ratings start at 1, so element 0 belongs to no rating and only
  // fills the place.
  EXPECT_EQ(t.scaleX.categoryOfRating, (std::vector<int>{0, 2, 1, 0}));
}

TEST(TabulateRatings, MergesConsecutiveRatings) {
  std::vector<std::array<int, 3>> triples;
  for (int truth = 0; truth <= 1; ++truth) {
    for (int r = 1; r <= 6; ++r) triples.push_back({truth, r, r});
  }
  TableOptions options;
  // X becomes {1,2}, {3}, {4}, {5,6} and Y becomes {1}, {2,3,4}, {5}, {6}: four categories each,
  // but cut at different places, so a mix-up of the two options would show in the maps below.
  options.mergeX = {{1, 2}, {5, 6}};
  options.mergeY = {{2, 3, 4}};
  const model::Result<RatingsTable> made = TabulateRatings(Cases(triples), options);
  ASSERT_TRUE(made.ok()) << ErrorOf(made);
  const RatingsTable& t = made.value();
  EXPECT_EQ(t.scaleX.categoryOfRating, (std::vector<int>{0, 0, 0, 1, 2, 3, 3}));
  EXPECT_EQ(t.scaleY.categoryOfRating, (std::vector<int>{0, 0, 1, 1, 1, 2, 3}));
  EXPECT_EQ(t.counts.negative[0][0], 1.0);  // ratings 1, 1
  // Rating 2 falls in category 0 of X but in category 1 of Y, so this case leaves the diagonal
  // although its two ratings are equal.
  EXPECT_EQ(t.counts.negative[0][1], 1.0);  // ratings 2, 2
  EXPECT_EQ(t.counts.negative[3][3], 1.0);  // ratings 6, 6
}

TEST(TabulateRatings, MergesCategoriesThatNoCaseUsedWithANeighbour) {
  struct Row {
    const char* name;
    std::vector<std::array<int, 3>> cases;
    TableOptions options;
    std::vector<int> categoryOfX;  // [rating], [0] unused
    // One message for each merge, in the order in which the merges are made; later messages name
    // the groups that earlier ones formed.
    std::vector<std::string> merges;
  };
  // X uses ratings 1, 2 and 4, so only 3 is empty. In the next list X stops at 3, so ratings 4 and
  // 5 are empty only when the options set five categories.
  const std::vector<std::array<int, 3>> gap{{0, 1, 1}, {0, 2, 2}, {1, 4, 3}, {1, 2, 3}};
  const std::vector<std::array<int, 3>> low{{0, 1, 1}, {0, 2, 2}, {1, 3, 3}, {1, 2, 1}};
  TableOptions fiveX;
  fiveX.categoriesX = 5;
  TableOptions reversedFive = fiveX;
  reversedFive.reverse = true;
  // The expected messages fit a pass from the highest category down, in which an empty category
  // joins the one above it and the highest joins the one below. Unreversed, rating 5 joins 4, and
  // the still empty pair joins 3. Reversed, ratings 5 and 4 are categories 0 and 1: 4 is met first
  // and joins 3, then 5 joins 3 to 4. Both end with ratings 3 to 5 in one category, but the
  // messages differ.
  const std::array<Row, 3> rows{{
      {"rating 3 of X, with the rating above",
       gap,
       {},
       {0, 0, 1, 2, 2},
       {"no case has rating 3 of X: merged with rating 4 into one category (as --merge-x 3,4 "
        "would)"}},
      {"ratings 4 and 5 of X, the highest with the one below",
       low,
       fiveX,
       {0, 0, 1, 2, 2, 2},
       {"no case has rating 5 of X: merged with rating 4 into one category (as --merge-x 4,5 "
        "would)",
        "no case has ratings 4 to 5 of X: merged with rating 3 into one category (as --merge-x "
        "3-5 would)"}},
      {"reversed, ratings 4 and 5 of X are the lowest categories",
       low,
       reversedFive,
       {0, 2, 1, 0, 0, 0},
       {"no case has rating 4 of X: merged with rating 3 into one category (as --merge-x 3,4 "
        "would)",
        "no case has rating 5 of X: merged with ratings 3 to 4 into one category (as --merge-x "
        "3-5 would)"}},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const model::Result<RatingsTable> made = TabulateRatings(Cases(row.cases), row.options);
    ASSERT_TRUE(made.ok()) << ErrorOf(made);
    const RatingsTable& t = made.value();
    EXPECT_EQ(t.scaleX.categories, 3);
    EXPECT_EQ(t.counts.categoriesX, 3);
    EXPECT_EQ(t.scaleX.categoryOfRating, row.categoryOfX);
    EXPECT_EQ(t.merges, row.merges);
    double total = 0.0;
    for (int I = 0; I < 3; ++I) {
      for (int J = 0; J < t.counts.categoriesY; ++J) {
        total += t.counts.negative[I][J] + t.counts.positive[I][J];
      }
    }
    // Each row has four cases, and merging may move a case to another cell but must not lose or
    // double one.
    EXPECT_EQ(total, 4.0);
  }
}

TEST(TabulateRatings, SaysWhatCannotBeTabulatedOrFitted) {
  struct Row {
    const char* name;
    std::vector<std::array<int, 3>> cases;
    TableOptions options;
    // Part of what is tested: kNoResult where the cases given cannot support a fit, such as a
    // single truth class, and kBadInput where a rating or an option does not fit the scale.
    model::PlanError::Kind kind;
    const char* message;
  };
  TableOptions threeY;
  threeY.categoriesY = 3;
  TableOptions mergeToTwo;
  mergeToTwo.mergeX = {{1, 2}};
  TableOptions mergeTwice;
  mergeTwice.mergeX = {{1, 2}, {2, 3}};
  TableOptions mergeBeyond;
  mergeBeyond.mergeY = {{3, 4}};
  // X has ratings 1 to 3, so merging 1 and 2 leaves two categories, one below the model's minimum.
  // Y also ends at 3, so the merge of 3 and 4 names a rating that does not exist.
  const std::vector<std::array<int, 3>> both{{0, 1, 1}, {0, 2, 2}, {1, 3, 3}, {1, 2, 1}};
  const std::array<Row, 8> rows{{
      {"only negative cases",
       {{0, 1, 1}, {0, 2, 2}, {0, 3, 3}},
       {},
       model::PlanError::Kind::kNoResult,
       "every case is actually negative: the model needs cases of both truth classes (truth 0 "
       "and 1)"},
      {"rating 2 of X unused, of 3",
       {{0, 1, 1}, {0, 3, 2}, {1, 3, 3}, {1, 1, 2}},
       {},
       model::PlanError::Kind::kNoResult,
       "no case has rating 2 of X, so its category cannot be estimated, and merging it with a "
       "neighbour would leave X 2 categories (the model takes 3 to 10)"},
      {"two ratings seen",
       {{0, 1, 1}, {1, 2, 2}},
       {},
       model::PlanError::Kind::kNoResult,
       "X has 2 categories, and the model takes 3 to 10 (the largest rating seen is 2; give "
       "--categories-x if the scale is longer)"},
      {"a rating beyond the categories",
       {{0, 1, 1}, {0, 2, 2}, {1, 3, 4}},
       threeY,
       model::PlanError::Kind::kBadInput,
       "line 3: the rating of Y, 4, is beyond the 3 categories of "
       "--categories-y"},
      {"eleven ratings",
       {{0, 1, 1}, {0, 2, 2}, {1, 11, 3}},
       {},
       model::PlanError::Kind::kBadInput,
       "the ratings of X run to 11, and the model takes at most 10 categories: merge ratings "
       "with --merge-x (e.g. --merge-x 1,2)"},
      {"merged to two categories", both, mergeToTwo, model::PlanError::Kind::kBadInput,
       "X has 2 categories after merging, and the model takes 3 to 10"},
      {"merged twice", both, mergeTwice, model::PlanError::Kind::kBadInput,
       "--merge-x: rating 2 is merged twice"},
      {"merge beyond the ratings", both, mergeBeyond, model::PlanError::Kind::kBadInput,
       "--merge-y: there is no rating 4 (the ratings run 1 to 3)"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const model::Result<RatingsTable> t = TabulateRatings(Cases(row.cases), row.options);
    ASSERT_FALSE(t.ok());
    EXPECT_EQ(t.error().kind, row.kind);
    // The whole message is compared, unlike in the reader's table of bad lines, so each row must
    // give it in full.
    EXPECT_EQ(ErrorOf(t), row.message);
  }
}

TEST(ParseRatingGroup, ReadsListsAndRanges) {
  // A list may be in any order and comes back sorted, as 3,2 shows; a range includes both ends;
  // blanks around the numbers are ignored.
  const std::array<std::pair<const char*, RatingGroup>, 4> good{{
      {"1,2", {1, 2}},
      {"3,2", {2, 3}},
      {"8-10", {8, 9, 10}},
      {" 4 , 5 ,6", {4, 5, 6}},
  }};
  for (const auto& [text, expected] : good) {
    SCOPED_TRACE(text);
    RatingGroup group;
    EXPECT_EQ(ParseRatingGroup(text, group), "");
    EXPECT_EQ(group, expected);
  }
  // A group has to be a run without gaps, since a category covers neighbouring ratings. A list may
  // run downwards, but a range may not: 3,2 is accepted above and 3-1 refused here.
  const std::array<std::pair<const char*, const char*>, 7> bad{{
      {"1", "'1' names one rating: a merge needs two or more"},
      {"1,3", "'1,3' is not a run of consecutive ratings"},
      {"1,x", "'x' is not a rating"},
      {"3-1", "'3-1' is not a range of ratings such as 1-3"},
      {"0,1", "'0' is not a rating"},
      // Beyond the largest rating read; the second would pass the largest int when checked.
      {"1000000,1000001", "'1000001' is not a rating"},
      {"2147483647,2147483647", "'2147483647' is not a rating"},
  }};
  for (const auto& [text, message] : bad) {
    SCOPED_TRACE(text);
    RatingGroup group;
    // Only the message is checked: on failure these tests promise nothing about what is left in
    // group.
    EXPECT_EQ(ParseRatingGroup(text, group), message);
  }
}

}  // namespace
}  // namespace deruvive::fit

/*
 * Types whole sessions into EnterRunParameters through string streams and checks the messages, the
 * stored parameters, the prompts and the end of input. Enter binds the console to the typed text
 * and collects the outcome in a Session. Most sessions come from WithBadLine, which types a bad
 * line just before the valid line of the same item. The item is then refused once, asked again and
 * accepted, so the entry still runs to its end.
 */
#include "run/parameter_entry.h"

#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_records.h"
#include "run/the_console.h"

namespace deruvive {
namespace {

// A complete valid set: X curve, Y curve, correlations, ratio, KX, FPFs of X, KY, FPFs of Y.
const std::array<std::string, 8> kValid{"1.5 0.8", "1.2 1.1",     "0.3 0.5", "1",
                                        "4",       "0.1 0.3 0.6", "3",       "0.2 0.5"};

struct Session {
  InputStatus status;
  RunParameters parameters;
  std::string output;
  std::vector<std::string> messages;  // the lines that start with "   ---"
};

// Both inputSource flags are cleared on every call because they are global and keep their values
// from one test to the next.
Session Enter(const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out;
  TheConsole().Bind(in, out);
  inputSource.fromFile = false;
  inputSource.storing = false;
  Session session;
  session.status = EnterRunParameters(session.parameters);
  session.output = out.str();
  std::istringstream lines(session.output);
  for (std::string line; std::getline(lines, line);) {
    // The prefix has no blank after the dashes, so it also catches kCategories, which is written
    // without one.
    if (line.rfind("   ---", 0) == 0) session.messages.push_back(line);
  }
  return session;
}

// The valid session with `bad` typed once before the line of item `item` (0-based).
std::string WithBadLine(std::size_t item, const std::string& bad) {
  // An item past the last one, such as 99, matches no index and gives the plain valid session.
  // Item 3 with "0" types the first three valid lines, then "0", then "1" and the rest.
  std::string typed;
  for (std::size_t i = 0; i < kValid.size(); ++i) {
    if (i == item) typed += bad + "\n";
    typed += kValid[i] + "\n";
  }
  return typed;
}

// Expected for an empty or blank line, except where FPFs are asked for: there nothing typed counts
// as a wrong number of values and gives kTotal.
constexpr const char* kNoData = "   --- no data entered ---";
constexpr const char* kForm = "   --- invalid form of input data ---";
// Differs from kForm by one missing blank, and messages are compared exactly. It answers a
// category count that reads as a number but is not a whole one from 3 to 10, such as 4.5; the word
// "four" gets kForm.
constexpr const char* kCategories = "   ---invalid form of input data ---";
constexpr const char* kTotal = "   --- invalid total number of input data ---";

struct BadLine {
  std::size_t item;
  std::string line;
  const char* message;
};

// `text` with blanks up to column `column` (1-based) and then `tail`.
std::string AtColumn(const std::string& text, std::size_t column, const std::string& tail) {
  // The column must lie past the end of the text, or the unsigned subtraction wraps to a huge
  // count. For "1.5" and column 78 it adds 74 blanks, so "2.75" fills columns 78 to 81 and a cut
  // at 80 would leave 2.7.
  return text + std::string(column - 1 - text.size(), ' ') + tail;
}

TEST(ParameterEntry, EachRejectedLineGetsItsMessage) {
  // The size must equal the number of rows: a larger one adds rows with a null message, which
  // cannot be made into a string below.
  const std::array<BadLine, 45> rows{{
      {0, "", kNoData},
      // 'B' is a ratio of standard deviations, above 0; 'A' has no bounds.
      {0, "1.5 -0.5", kForm},
      {0, "1.5 0", kForm},
      {1, "-1.2 -.0", kForm},
      {1, "1.2 -1.1 2", kTotal},  // the count is checked before the range
      {1, "x -1.1", kForm},
      {0, "1.5", kTotal},
      {0, "1.5 0.8 2", kTotal},
      {0, "1,5 0.8", kForm},
      {0, "1.5 x", kForm},
      {1, "   ", kNoData},
      {2, "1 0.5", kForm},
      {2, "0.5 -1", kForm},
      {2, "1.2 0", kForm},
      {2, "0.999999 0", kForm},  // at the bivariate routine's limit
      {2, "0 -0.9999995", kForm},
      {2, "0.5", kTotal},
      {3, "", kNoData},
      {3, "0", kForm},
      {3, "-1", kForm},
      {3, "1 2", kTotal},
      {3, "+1", kForm},
      {4, "2", kCategories},
      {4, "11", kCategories},
      {4, "4.5", kCategories},
      {4, "", kNoData},
      {4, "four", kForm},
      {4, "4 4", kTotal},
      {5, "0.1 0.3", kTotal},
      {5, "0.1 0.3 0.6 0.8", kTotal},
      {5, "", kTotal},
      {5, "0 0.3 0.6", kForm},
      {5, "0.1 0.3 1", kForm},
      {5, "0.1 x 0.6", kForm},
      {7, "0.2 0.5 0.7", kTotal},
      // FPFs out of order, or equal, leave a category empty or of negative size.
      {5, "0.6 0.3 0.1", kForm},
      {5, "0.1 0.6 0.3", kForm},
      {5, "0.1 0.3 0.3", kForm},
      {5, "0.3 0.3 0.6", kForm},
      {7, "0.5 0.2", kForm},
      {7, "0.2 0.20000001", kForm},  // the same 32-bit float
      // Text past column 80 would be cut off a value or lost: the line is refused.
      {0, AtColumn("1.5", 78, "2.75"), kForm},
      {3, AtColumn("", 81, "x"), kForm},
      {4, AtColumn("4", 100, "4"), kForm},
      {5, AtColumn("0.1 0.3 0.6", 81, "\t"), kForm},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.line + " at item " + std::to_string(row.item));
    const Session session = Enter(WithBadLine(row.item, row.line));
    // The valid line typed next lets the session finish, so a single message shows that just the
    // bad line was refused.
    ASSERT_TRUE(session.status.ok()) << session.status.message;
    EXPECT_EQ(session.messages, std::vector<std::string>{row.message});
  }
}

// The first line also ends in a carriage return at column 120, which is accepted, while the table
// above has a tab at column 81 refused.
TEST(ParameterEntry, AcceptedValuesFillTheParameters) {
  // Blanks past column 80 are no text.
  const Session session = Enter(AtColumn("1.5 0.8", 120, "\r\n") +
                                "-1.2   .0000001\n0.99 -0.99\n1.01\n4.0\n0.1 0.3 0.6\n10\n"
                                ".1 .2 .3 .4 .5 .6 .7 .8 .9\n");
  ASSERT_TRUE(session.status.ok());
  EXPECT_TRUE(session.messages.empty());
  const RunParameters& p = session.parameters;
  EXPECT_EQ(p.aX, 1.5f);
  EXPECT_EQ(p.bX, 0.8f);
  EXPECT_EQ(p.aY, -1.2f);
  EXPECT_EQ(p.bY, 0.0000001f);
  EXPECT_EQ(p.rNegative, 0.99f);
  EXPECT_EQ(p.rPositive, -0.99f);
  EXPECT_EQ(p.ratio, 1.01f);
  EXPECT_EQ(p.ratioNotOne, 1);
  // n categories have n - 1 cuts between them, n + 1 bounds with the two fixed ends, and n - 2
  // gaps between neighbouring cuts: 4 gives 3, 5 and 2.
  EXPECT_EQ(p.categoriesX, 4);
  EXPECT_EQ(p.nCutsX, 3);
  EXPECT_EQ(p.nBoundsX, 5);
  EXPECT_EQ(p.nGapsX, 2);
  // Stored in the order entered, with the fixed end slots.
  EXPECT_EQ(p.fpfX[1], 0.0f);
  EXPECT_EQ(p.fpfX[2], 0.1f);
  EXPECT_EQ(p.fpfX[3], 0.3f);
  EXPECT_EQ(p.fpfX[4], 0.6f);
  EXPECT_EQ(p.fpfX[5], 1.0f);
  EXPECT_EQ(p.categoriesY, 10);
  // The cuts start at slot 2, so the ninth, .9, is in slot 10 and the fixed end 1 follows in slot
  // 11.
  EXPECT_EQ(p.fpfY[10], 0.9f);
  EXPECT_EQ(p.fpfY[11], 1.0f);
  EXPECT_NE(session.output.find("Enter 9 false positive fractions >0 and <1"), std::string::npos);
}

// The valid set's ratio is "1", which clears the flag that 1.01 sets in the test above.
TEST(ParameterEntry, RatioOfExactlyOne) {
  const Session session = Enter(WithBadLine(99, ""));
  ASSERT_TRUE(session.status.ok());
  EXPECT_EQ(session.parameters.ratioNotOne, 0);
}

TEST(ParameterEntry, FailedFirstItemShowsTheBannerAgain) {
  const Session session = Enter(WithBadLine(0, "x"));
  std::size_t pages = 0;
  // Each banner begins with a form feed, so counting them counts the banners: one at the start and
  // one after the refused line.
  for (const char c : session.output) pages += c == '\f' ? 1 : 0;
  EXPECT_EQ(pages, 2u);
}

TEST(ParameterEntry, PromptsAsShown) {
  const Session session = Enter(WithBadLine(99, ""));
  // The whole output is compared, blanks and empty lines included. The FPF counts 3 and 2 in the
  // prompts follow from the 4 and 3 categories typed.
  const std::string expected =
      "\f\n"
      "             D E R U V I V E  (JUNE 1989 VERSION) :\n"
      "\n"
      "     P R E D I C T E D   S T A T I S T I C A L   P O W E R\n"
      "                 F O R   R O C   A N A L Y S I S\n"
      "For condition X --\n"
      "  Enter 'A' value, one or more blanks, and 'B' value:\n"
      "\n"
      "For condition Y --\n"
      "  Enter 'A' value, one or more blanks, and 'B' value:\n"
      "\n"
      "Enter a correlation coefficient ( > -1 and < +1 ) for the actually\n"
      "NEGATIVE distribution, one or more blanks, and a correlation coefficient\n"
      "( > -1 and < +1 ) for the actually POSITIVE distribution:\n"
      "Enter the ratio ( > 0 ) of the number of actually POSITIVE cases\n"
      "to the number of actually NEGATIVE cases:\n"
      "User must provide FPFs to specify assumed operating points --\n"
      "Enter total number of categories (3 to 10) for condition X:\n"
      "Enter 3 false positive fractions >0 and <1 (on one line, separated by blanks,\n"
      "in increasing order) for condition X:\n"
      "Enter total number of categories (3 to 10) for condition Y:\n"
      "Enter 2 false positive fractions >0 and <1 (on one line, separated by blanks,\n"
      "in increasing order) for condition Y:\n";
  EXPECT_EQ(session.output, expected);
}

TEST(ParameterEntry, EndOfKeyboardInputIsReportedUpwards) {
  // Two of the eight lines are typed, so the input runs out when the correlations are asked for;
  // the entry must return then and not keep asking.
  const Session session = Enter("1.5 0.8\n1.2 1.1\n");
  EXPECT_EQ(session.status.kind, InputStatus::kEndOfInput);
  EXPECT_NE(session.status.message.find("End of keyboard input"), std::string::npos);
}

}  // namespace
}  // namespace deruvive

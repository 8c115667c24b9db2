/*
 * Checks how an 80-column input line is split into words and how one word is read as a 32-bit
 * number. Small helpers build the blank-padded line by hand, so no typed input is needed. NextWord
 * moves the next word out of the line's text into its word buffer, and ParseReal then reads that
 * buffer, so the calls must come in this order. HasNumberForm takes plain text instead, and the
 * tables run it beside ParseReal to hold both to the same forms.
 */
#include "run/input_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "run/the_console.h"

namespace deruvive {
namespace {

// The blank fill comes first because string::copy adds no terminator; it also stops at the size of
// the array, so longer text would be cut.
InputLine LineOf(const std::string& text) {
  InputLine line;
  line.text.fill(' ');
  text.copy(line.text.data(), line.text.size());
  return line;
}

std::vector<std::string> Words(const std::string& text) {
  InputLine line = LineOf(text);
  std::vector<std::string> words;
  // Each call takes its word out of the text, so the loop ends when only blanks remain.
  while (NextWord(line)) {
    words.emplace_back(line.word.data(), static_cast<std::size_t>(line.wordLength));
  }
  return words;
}

// Parses `word` on its own; returns whether it was accepted.
bool Parse(const std::string& word, float& value) {
  InputLine line = LineOf(word);
  NextWord(line);
  const NumberWord number = ParseReal(line);
  if (number.valid) value = number.value;
  return number.valid;
}

// googletest builds a new fixture for each test, so out_ holds just what that test wrote to the
// console.
class InputLineTest : public ::testing::Test {
 protected:
  void SetUp() override { TheConsole().Bind(in_, out_); }
  std::istringstream in_;
  std::ostringstream out_;
};

TEST_F(InputLineTest, WordsComeLeftToRightSeparatedOnlyByBlanks) {
  EXPECT_EQ(Words("1.5   0.8"), (std::vector<std::string>{"1.5", "0.8"}));
  EXPECT_TRUE(Words("").empty());
  EXPECT_EQ(Words("  a\tb 1,5 "), (std::vector<std::string>{"a\tb", "1,5"}));
  // 70 blanks and 10 digits end the word in column 80, where no blank follows to close it.
  const std::string full = std::string(70, ' ') + "1234567890";
  EXPECT_EQ(Words(full), (std::vector<std::string>{"1234567890"}));
  InputLine wide = LineOf(std::string(80, '7'));
  ASSERT_TRUE(NextWord(wide));
  EXPECT_EQ(wide.wordLength, 80);
  EXPECT_EQ(std::string(wide.text.begin(), wide.text.end()), std::string(80, ' '));
}

TEST_F(InputLineTest, RemainingTextStartsWithTheEndingBlank) {
  InputLine line = LineOf("ab cd");
  ASSERT_TRUE(NextWord(line));
  EXPECT_EQ(std::string(line.text.begin(), line.text.begin() + 4), " cd ");
}

struct NumberRow {
  const char* word;
  float expected;
};

TEST_F(InputLineTest, AcceptedNumberForms) {
  const std::array<NumberRow, 14> rows{{
      {"25", 25.0f},
      {"25.", 25.0f},
      {"25.0", 25.0f},
      {"025", 25.0f},
      {"12.000", 12.0f},
      {".5", 0.5f},
      {"0.5", 0.5f},
      {"-.5", -0.5f},
      {".25", 0.25f},
      {"-3", -3.0f},
      {"-0.75", -0.75f},
      {"0.1", 0.1f},
      {"0.70000", 0.7f},
      {"1.00000", 1.0f},
  }};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.word);
    float value = 0.0f;
    ASSERT_TRUE(Parse(row.word, value));
    // Compared exactly: the digit-by-digit sum must give the same float as the literal.
    EXPECT_EQ(value, row.expected);
    EXPECT_TRUE(HasNumberForm(row.word));
  }
}

TEST_F(InputLineTest, MinusAndPointAloneIsNegativeZero) {
  // Starts at 1 so that the zero below can only come from the parse.
  float value = 1.0f;
  ASSERT_TRUE(Parse("-.", value));
  EXPECT_EQ(value, 0.0f);
  // -0 and 0 compare equal, so the sign needs its own check.
  EXPECT_TRUE(std::signbit(value));
}

TEST_F(InputLineTest, RejectedNumberForms) {
  for (const char* word :
       {"+5", "1E-3", "1,5", "1.2.3", "--1", "1-2", "5-", ".", "-", "abc", "1.5x"}) {
    SCOPED_TRACE(word);
    float value = 0.0f;
    EXPECT_FALSE(Parse(word, value));
    EXPECT_FALSE(HasNumberForm(word));
  }
  EXPECT_FALSE(HasNumberForm(""));
  EXPECT_FALSE(HasNumberForm("1\t5"));
  EXPECT_TRUE(out_.str().empty());
}

// The form alone, whatever the value: the planner's options read their
// numbers in 64 bits, so a word too long for a 32-bit float still has it.
TEST_F(InputLineTest, NumberFormIsThatOfTheWordsTheDialogReads) {
  EXPECT_TRUE(HasNumberForm("-."));
  EXPECT_TRUE(HasNumberForm(std::string(39, '9')));
  EXPECT_TRUE(HasNumberForm("0." + std::string(60, '0') + "1"));
  EXPECT_FALSE(HasNumberForm("0.5-"));
}

TEST_F(InputLineTest, DigitsAreAccumulatedInSinglePrecision) {
  // 123456789 is not a float: each step rounds, so the last digit changes.
  float value = 0.0f;
  ASSERT_TRUE(Parse("123456789", value));
  // Floats of this size are 8 apart: 123456789 lies between 123456784 and 123456792 and ends on
  // the nearer one.
  EXPECT_EQ(value, 123456792.0f);
  // 39 nines exceed the float range during the accumulation.
  EXPECT_FALSE(Parse(std::string(39, '9'), value));
  ASSERT_TRUE(Parse(std::string(38, '9'), value));
  EXPECT_TRUE(std::isfinite(value));
}

TEST_F(InputLineTest, UnprintableCharacterIsNamedOnceAndRejected) {
  for (const char c : {'\t', '\x7f', '\x01'}) {
    // The character stands in the word twice, yet the result has room for one.
    InputLine line = LineOf(std::string("1") + c + "5" + c);
    NextWord(line);
    const NumberWord number = ParseReal(line);
    EXPECT_FALSE(number.valid);
    ASSERT_TRUE(number.unprintable.has_value());
    EXPECT_EQ(*number.unprintable, c);
  }
  // The printable ends of the character table are no such character.
  for (const char* word : {"1~", "1 "}) {
    InputLine line = LineOf(word);
    NextWord(line);
    EXPECT_FALSE(ParseReal(line).unprintable.has_value());
  }
  WriteCharacterNotFound(TheConsole(), '\t');
  EXPECT_EQ(out_.str(), "\t\n--- CHARACTER NOT FOUND ---\n");
}

}  // namespace
}  // namespace deruvive

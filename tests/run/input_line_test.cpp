#include "run/input_line.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "numeric/console.h"

namespace deruvive {
namespace {

void SetLine(const std::string& text) {
  inputLine.text.fill(' ');
  text.copy(inputLine.text.data(), inputLine.text.size());
}

std::vector<std::string> Words(const std::string& text) {
  SetLine(text);
  std::vector<std::string> words;
  for (;;) {
    int32_t noWord = 0;
    NextWord(noWord);
    if (noWord != 0) return words;
    words.emplace_back(inputLine.word.data(), static_cast<std::size_t>(inputLine.wordLength));
  }
}

// Parses `word` on its own; returns whether it was accepted.
bool Parse(const std::string& word, float& value) {
  SetLine(word);
  int32_t noWord = 0;
  NextWord(noWord);
  int32_t invalid = 0;
  ParseReal(value, invalid);
  return invalid == 0;
}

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
  const std::string full = std::string(70, ' ') + "1234567890";
  EXPECT_EQ(Words(full), (std::vector<std::string>{"1234567890"}));
  const std::string wide(80, '7');
  SetLine(wide);
  int32_t noWord = 0;
  NextWord(noWord);
  EXPECT_EQ(inputLine.wordLength, 80);
  EXPECT_EQ(std::string(inputLine.text.begin(), inputLine.text.end()), std::string(80, ' '));
}

TEST_F(InputLineTest, RemainingTextStartsWithTheEndingBlank) {
  SetLine("ab cd");
  int32_t noWord = 0;
  NextWord(noWord);
  EXPECT_EQ(std::string(inputLine.text.begin(), inputLine.text.begin() + 4), " cd ");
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
    EXPECT_EQ(value, row.expected);
  }
}

TEST_F(InputLineTest, MinusAndPointAloneIsNegativeZero) {
  float value = 1.0f;
  ASSERT_TRUE(Parse("-.", value));
  EXPECT_EQ(value, 0.0f);
  EXPECT_TRUE(std::signbit(value));
}

TEST_F(InputLineTest, RejectedNumberForms) {
  for (const char* word :
       {"+5", "1E-3", "1,5", "1.2.3", "--1", "1-2", "5-", ".", "-", "abc", "1.5x"}) {
    SCOPED_TRACE(word);
    float value = 0.0f;
    EXPECT_FALSE(Parse(word, value));
  }
  EXPECT_TRUE(out_.str().empty());
}

TEST_F(InputLineTest, DigitsAreAccumulatedInSinglePrecision) {
  // 123456789 is not a float: each step rounds, so the last digit changes.
  float value = 0.0f;
  ASSERT_TRUE(Parse("123456789", value));
  EXPECT_EQ(value, 123456792.0f);
  // 39 nines exceed the float range during the accumulation.
  EXPECT_FALSE(Parse(std::string(39, '9'), value));
  ASSERT_TRUE(Parse(std::string(38, '9'), value));
  EXPECT_TRUE(std::isfinite(value));
}

TEST_F(InputLineTest, UnprintableCharacterIsReportedOnceAndRejected) {
  float value = 0.0f;
  EXPECT_FALSE(Parse("1\t5\t", value));
  EXPECT_EQ(out_.str(), "\t\n--- CHARACTER NOT FOUND ---\n");
}

TEST_F(InputLineTest, CharacterPositions) {
  EXPECT_EQ(CharPosition(' '), 1);
  EXPECT_EQ(CharPosition('0'), 17);
  EXPECT_EQ(CharPosition('9'), 26);
  EXPECT_EQ(CharPosition('~'), 95);
  EXPECT_EQ(CharPosition('\x7f'), 0);
}

}  // namespace
}  // namespace deruvive

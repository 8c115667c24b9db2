// The shortest text of a float and of a double: the same bytes as the
// standard library's plain std::to_chars (the oracle, on this platform), over
// the values the results print, the edges of both forms, and values drawn
// from every bit pattern; and the digits read back as the value.
#include "vocabulary/shortest_decimal.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace deruvive {
namespace {

// std::to_chars writes no terminating zero, so the string has to end at the pointer it returns.
template <class T>
std::string StandardText(T value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A float takes the low 32 bits and a double all 64, so one draw of the engine can feed both
// types. Copying the bytes keeps the pattern as drawn, including those of NaNs and subnormals.
template <class T>
T FromBits(std::uint64_t bits) {
  T value;
  if constexpr (sizeof(T) == 4) {
    const auto narrow = static_cast<std::uint32_t>(bits);
    std::memcpy(&value, &narrow, sizeof value);
  } else {
    std::memcpy(&value, &bits, sizeof value);
  }
  return value;
}

TEST(ShortestText, StatedForms) {
  struct Row {
    double value;
    const char* text;
  };
  // The rows sit on both sides of the choice between the forms: the shorter text wins, and a tie
  // goes to the fixed form. 0.001 and 1e-03 both take five characters, so 0.001 stays fixed;
  // 0.0001 takes six against five for 1e-04 and turns scientific. 0.00012 ties again at seven.
  constexpr Row kRows[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {1.0, "1"},
      {0.5, "0.5"},
      {0.001, "0.001"},
      {0.0001, "1e-04"},
      {0.00012, "0.00012"},
      {0.000012, "1.2e-05"},
      {100000.0, "1e+05"},
      {123456.0, "123456"},
      {1.5e20, "1.5e+20"},
      {1e100, "1e+100"},
      {-2.5e-300, "-2.5e-300"},
      {std::numeric_limits<double>::infinity(), "inf"},
      {-std::numeric_limits<double>::infinity(), "-inf"},
      {std::numeric_limits<double>::quiet_NaN(), "nan"},
      {-std::numeric_limits<double>::quiet_NaN(), "-nan"},
  };
  for (const Row& row : kRows) {
    SCOPED_TRACE(row.text);
    EXPECT_EQ(ShortestText(row.value), row.text);
  }
  EXPECT_EQ(ShortestText(0.3f), "0.3");
  EXPECT_EQ(ShortestText(-std::numeric_limits<float>::quiet_NaN()), "-nan");
  EXPECT_EQ(ShortestText(-std::numeric_limits<float>::infinity()), "-inf");
  EXPECT_EQ(ShortestText(0.1), "0.1");
  // Widening keeps the value but not its short text. Doubles lie much closer together than floats,
  // so 17 digits are needed to tell this one from its neighbours, where 0.3 is enough among
  // floats.
  EXPECT_EQ(ShortestText(static_cast<double>(0.3f)), "0.30000001192092896");
}

// Whole numbers past 2^53 in the fixed form are printed exactly, as the
// standard's plain form requires, not as shortest digits padded with zeros.
TEST(ShortestText, AsStandardLibraryOverEdges) {
  // The powers run past both ends of double on purpose: 10^-330 underflows to zero and 10^310
  // overflows to infinity, with the subnormals passed on the way. The narrowed floats reach both
  // ends much sooner.
  for (int power = -330; power <= 310; ++power) {
    for (const double mantissa : {1.0, 1.5, 2.0, 9.999, 1.2345678901234567}) {
      const double value = mantissa * std::pow(10.0, power);
      SCOPED_TRACE(StandardText(value));
      EXPECT_EQ(ShortestText(value), StandardText(value));
      EXPECT_EQ(ShortestText(-value), StandardText(-value));
      const auto narrow = static_cast<float>(value);
      EXPECT_EQ(ShortestText(narrow), StandardText(narrow));
    }
  }
  // 9007199254740993 is 2^53 + 1, which no double holds; the literal becomes 9007199254740992. The
  // last value is 2^64, built from two exact factors.
  for (const double whole :
       {9007199254740993.0, 123456789012345678901.0, 1e22, 1e23, 4294967296.0 * 4294967296.0}) {
    SCOPED_TRACE(StandardText(whole));
    EXPECT_EQ(ShortestText(whole), StandardText(whole));
    EXPECT_EQ(ShortestText(static_cast<float>(whole)), StandardText(static_cast<float>(whole)));
  }
}

TEST(ShortestText, AsStandardLibraryOverDrawnBits) {
  // The seed is fixed and the engine's sequence is set by the standard, so a failing draw comes
  // back on every run. NaNs and infinities need no filter here because texts are compared, not
  // values.
  std::mt19937_64 engine(20261225);
  for (int i = 0; i < 200000; ++i) {
    const std::uint64_t bits = engine();
    const auto d = FromBits<double>(bits);
    const auto f = FromBits<float>(bits);
    ASSERT_EQ(ShortestText(d), StandardText(d)) << "bits " << bits;
    // Only the low half of the draw made the float, so only that half is reported.
    ASSERT_EQ(ShortestText(f), StandardText(f)) << "bits " << (bits & 0xFFFFFFFFu);
  }
}

TEST(ShortestFixedText, AsStandardLibraryFixedForm) {
  const auto fixed = [](float value) {
    char text[128];
    return std::string(
        text, std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr);
  };
  for (const float value : {0.0f, 0.00001f, 0.07139f, 0.5f, 1.0f, 1e-30f, 123456.0f, 3e30f}) {
    SCOPED_TRACE(fixed(value));
    EXPECT_EQ(ShortestFixedText(value), fixed(value));
    EXPECT_EQ(ShortestFixedText(-value), fixed(-value));
  }
  std::mt19937_64 engine(20261226);
  for (int i = 0; i < 100000; ++i) {
    // The mask clears the float's sign bit, so the draws are never negative; the list above covers
    // both signs.
    const auto f = FromBits<float>(engine() & 0x7FFFFFFFu);
    if (!std::isfinite(f)) continue;
    ASSERT_EQ(ShortestFixedText(f), fixed(f)) << "value " << f;
  }
}

TEST(ShortestDecimal, DigitsReadBackAsTheValue) {
  std::mt19937_64 engine(7);
  for (int i = 0; i < 20000; ++i) {
    const auto value = FromBits<double>(engine());
    if (!std::isfinite(value)) continue;
    const ShortestDecimal d = ShortestDecimalOf(value);
    ASSERT_NE(d.digits.front(), '0');
    ASSERT_NE(d.digits.back(), '0');
    // The parts stand for digits times 10^exponent, with the digits read as a whole number: 1.25
    // is "125" with exponent -2, which strtod reads as 125e-2.
    const std::string text = (d.negative ? "-" : "") + d.digits + "e" + std::to_string(d.exponent);
    ASSERT_EQ(std::strtod(text.c_str(), nullptr), value) << text;
  }
  // Zero is checked apart from the loop because its only digit is the '0' that the loop forbids at
  // either end.
  const ShortestDecimal zero = ShortestDecimalOf(0.0);
  EXPECT_EQ(zero.digits, "0");
  EXPECT_EQ(zero.exponent, 0);
  const ShortestDecimal ratio = ShortestDecimalOf(1.25f);
  EXPECT_EQ(ratio.digits, "125");
  EXPECT_EQ(ratio.exponent, -2);
}

// An oracle apart from both {fmt} and the standard library's to_chars: the
// digits of the first of printf's "%.0e" to "%.16e" (floats "%.8e") that
// reads back as the value, trailing zeros removed.
template <class T>
ShortestDecimal PrintfShortest(T value) {
  // max_digits10 is 17 for double and 9 for float, enough for any finite value to read back, so
  // the search has a sure end.
  constexpr int kMostDigits = std::numeric_limits<T>::max_digits10;
  char text[64];
  for (int digits = 1;; ++digits) {
    // The precision of %e counts the digits after the point, hence one less than the digits
    // wanted.
    std::snprintf(text, sizeof text, "%.*e", digits - 1, static_cast<double>(value));
    const double read = std::strtod(text, nullptr);
    bool readsBack = false;
    if constexpr (sizeof(T) == 4) {
      readsBack = static_cast<float>(read) == value;
    } else {
      readsBack = read == value;
    }
    if (readsBack || digits == kMostDigits) break;
  }
  ShortestDecimal d;
  const char* at = text;
  // The sign is taken from the text and not from a comparison with zero, so -0.0 counts as
  // negative.
  if (*at == '-') {
    d.negative = true;
    ++at;
  }
  // Each digit after the point lowers the exponent by one, since the digits are joined into a
  // whole number: "1.25e+00" gives "125", two places and exponent 0 - 2 = -2.
  int places = 0;
  bool fraction = false;
  for (; *at != 'e'; ++at) {
    if (*at == '.') {
      fraction = true;
      continue;
    }
    d.digits += *at;
    if (fraction) ++places;
  }
  d.exponent = std::atoi(at + 1) - places;
  // Dropping a final zero divides the digits by ten, so the exponent goes up by one to keep the
  // value. The size check leaves zero its single digit.
  while (d.digits.size() > 1 && d.digits.back() == '0') {
    d.digits.pop_back();
    ++d.exponent;
  }
  if (d.digits == "0") d.exponent = 0;
  return d;
}

// A failed ASSERT leaves only this helper, so the calling loop goes on to its next value. The
// ASSERT macros also require the void return type.
template <class T>
void ExpectPrintfDigits(T value) {
  const ShortestDecimal expected = PrintfShortest(value);
  const ShortestDecimal d = ShortestDecimalOf(value);
  ASSERT_EQ(d.negative, expected.negative) << StandardText(value);
  ASSERT_EQ(d.digits, expected.digits) << StandardText(value);
  ASSERT_EQ(d.exponent, expected.exponent) << StandardText(value);
}

TEST(ShortestDecimal, DigitsAreTheShortestPrintfReadsBack) {
  // Among these are the doubles next to 1 on either side, the smallest and the largest subnormal,
  // and the largest finite value, where the spacing of doubles changes or ends. The float list
  // below has the same edges, and 2^24.
  for (const double value :
       {0.0, -0.0, 0.1, 1e-7, 1.0 - 0x1p-53, 1.0 + 0x1p-52, 4.9e-324, 2.2250738585072009e-308,
        123456789.0, 1e22, 0.3, std::numeric_limits<double>::max()}) {
    ExpectPrintfDigits(value);
  }
  for (const float value :
       {0.0f, -0.0f, 0.1f, 1e-7f, 1.0f - 0x1p-24f, 1.0f + 0x1p-23f, 1e-45f, 1.1754942e-38f,
        16777216.0f, 0.3f, 0.02f, 0.25f, std::numeric_limits<float>::max()}) {
    ExpectPrintfDigits(value);
  }
  std::mt19937_64 engine(20261227);
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t bits = engine();
    const auto d = FromBits<double>(bits);
    const auto f = FromBits<float>(bits);
    if (std::isfinite(d)) ExpectPrintfDigits(d);
    if (std::isfinite(f)) ExpectPrintfDigits(f);
    // Values a result holds: a power, a probability, a count.
    const auto p = static_cast<double>(bits >> 11) * 0x1p-53;
    // The shift leaves 53 bits, which a double holds exactly, so p is a multiple of 2^-53 in [0,
    // 1). Narrowed to float it may round up to 1.
    ExpectPrintfDigits(p);
    ExpectPrintfDigits(static_cast<float>(p));
    ExpectPrintfDigits(static_cast<double>(bits % 1000000));
  }
}

}  // namespace
}  // namespace deruvive

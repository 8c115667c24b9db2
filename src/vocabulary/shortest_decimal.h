// The shortest decimal that reads back as a value, and its text as the
// numbers of the CSV, JSON and text results print it.
//
// Method: the shortest round-trip digits come from {fmt}'s Dragonbox
// (Jeon, "Dragonbox: A New Floating-Point Binary-to-Decimal Conversion
// Algorithm", 2020), for a float as a float and for a double as a double;
// the text is laid out from them as C++17's plain std::to_chars lays out its
// shortest form: the fixed form ("0.001", "123.5") or the scientific form
// ("1e-05", "1.5e+20", at least two exponent digits), whichever is shorter,
// the fixed one when both are as long. A whole number in fixed form is
// printed exactly, as printf's "%.0f" prints it. The layout is ours so that
// a standard library without a floating-point std::to_chars prints the same
// bytes as one with it.
//
// Special values: zero gives "0" (negative zero "-0"); infinities "inf" and
// "-inf"; NaN "nan" ("-nan" with the sign bit set).
#pragma once

#include <cstddef>
#include <string>

namespace deruvive {

// A finite value as sign, digits and decimal exponent: the value is
// (-1)^negative x digits x 10^exponent, the digits with no leading or
// trailing zeros ("0" and exponent 0 for zero).
struct ShortestDecimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

// The shortest digits that read back as the same double, or float. The value
// must be finite.
ShortestDecimal ShortestDecimalOf(double value);
ShortestDecimal ShortestDecimalOf(float value);

// The shortest text that reads back as the same double, or float.
std::string ShortestText(double value);
std::string ShortestText(float value);

// The most characters ShortestText writes (a sign, seventeen digits, a point
// and "e-308" is 24).
inline constexpr std::size_t kShortestTextCapacity = 32;

// ShortestText written at `first`, which has room for kShortestTextCapacity
// characters; returns the end of the text. For writers that form many
// numbers, with no string of their own per number.
char* WriteShortestText(char* first, double value);
char* WriteShortestText(char* first, float value);

// ShortestText appended to `text`.
void AppendShortestText(std::string& text, double value);
void AppendShortestText(std::string& text, float value);

// The shortest digits that read back as the same float, always in the fixed
// form ("0.00001", never "1e-05"), so that the text can be typed as a
// decimal: std::to_chars with std::chars_format::fixed. The value must be
// finite.
std::string ShortestFixedText(float value);

}  // namespace deruvive

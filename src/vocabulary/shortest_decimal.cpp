#include "vocabulary/shortest_decimal.h"

#include <fmt/compile.h>
#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace deruvive {
namespace {

// A finite value's shortest digits, held in place: no allocation, for the
// writers that form one per cell. The digits have no leading or trailing
// zeros ("0" and exponent 0 for zero).
struct Digits {
  bool negative = false;
  int count = 0;
  int exponent = 0;
  char digits[kShortestTextCapacity] = {};
};

// The shortest digits of a finite value: {fmt}'s Dragonbox, the one its
// "{}" format writes its digits from (fmt::detail::dragonbox::to_decimal,
// on the magnitude, as {fmt} calls it), read with no text formed between.
// The tests hold these digits to printf's shortest and the text to the
// standard library's, so a {fmt} that changed them would be seen at once.
template <class T>
Digits DigitsOf(T value) {
  Digits d;
  d.negative = std::signbit(value);
  const auto decimal = fmt::detail::dragonbox::to_decimal(std::fabs(value));
  if (decimal.significand == 0) {
    d.digits[0] = '0';
    d.count = 1;
    return d;
  }
  const char* const end =
      std::to_chars(d.digits, d.digits + sizeof d.digits, decimal.significand).ptr;
  d.count = static_cast<int>(end - d.digits);
  d.exponent = decimal.exponent;
  while (d.digits[d.count - 1] == '0') {  // Dragonbox may leave zeros at the end
    --d.count;
    ++d.exponent;
  }
  return d;
}

char* Put(char* out, const char* text, std::size_t size) {
  std::memcpy(out, text, size);
  return out + size;
}

// d.ddde+XX: the exponent of the first digit, with at least two digits.
char* WriteScientific(char* out, const Digits& d) {
  const int firstExponent = d.exponent + d.count - 1;
  if (d.negative) *out++ = '-';
  *out++ = d.digits[0];
  if (d.count > 1) {
    *out++ = '.';
    out = Put(out, d.digits + 1, static_cast<std::size_t>(d.count - 1));
  }
  *out++ = 'e';
  *out++ = firstExponent < 0 ? '-' : '+';
  const int magnitude = std::abs(firstExponent);
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The fixed form of a value with a fraction, or of a whole number whose
// digits need no zeros after them.
char* WriteFixed(char* out, const Digits& d) {
  if (d.negative) *out++ = '-';
  const auto count = static_cast<std::size_t>(d.count);
  const auto fractionDigits = static_cast<std::size_t>(-d.exponent);
  if (count > fractionDigits) {
    const std::size_t wholeDigits = count - fractionDigits;
    out = Put(out, d.digits, wholeDigits);
    if (fractionDigits > 0) {
      *out++ = '.';
      out = Put(out, d.digits + wholeDigits, fractionDigits);
    }
    return out;
  }
  *out++ = '0';
  *out++ = '.';
  const std::size_t zeros = fractionDigits - count;
  std::memset(out, '0', zeros);
  return Put(out + zeros, d.digits, count);
}

// A whole number in the fixed form, exactly, as printf's "%.0f" prints it:
// past 2^53 its exact digits are not the shortest digits padded with zeros.
template <class T>
char* WriteWhole(char* out, T value) {
  return fmt::format_to_n(out, kShortestTextCapacity, FMT_COMPILE("{:.0f}"), value).out;
}

// The fixed form, the whole number written exactly.
template <class T>
char* WriteFixedForm(char* out, const Digits& d, T value) {
  return d.exponent > 0 ? WriteWhole(out, value) : WriteFixed(out, d);
}

// The lengths of both forms without writing them: sign aside, the fixed form
// has max(digits + exponent, 1) whole digits, a point when the exponent is
// negative, and the fraction's digits.
int FixedLength(const Digits& d) {
  const int wholeDigits = d.count + d.exponent;
  if (d.exponent >= 0) return wholeDigits;
  const int leading = wholeDigits > 0 ? wholeDigits : 1;
  return leading + 1 + (-d.exponent);
}

int ScientificLength(const Digits& d) {
  const int magnitude = std::abs(d.exponent + d.count - 1);
  const int exponentDigits = magnitude >= 100 ? 3 : 2;
  return d.count + (d.count > 1 ? 1 : 0) + 2 + exponentDigits;
}

template <class T>
char* WriteNonFinite(char* out, T value) {
  if (std::isnan(value)) return std::signbit(value) ? Put(out, "-nan", 4) : Put(out, "nan", 3);
  return value < 0 ? Put(out, "-inf", 4) : Put(out, "inf", 3);
}

template <class T>
char* WriteText(char* out, T value) {
  if (!std::isfinite(value)) return WriteNonFinite(out, value);
  const Digits d = DigitsOf(value);
  if (FixedLength(d) > ScientificLength(d)) return WriteScientific(out, d);
  return WriteFixedForm(out, d, value);
}

template <class T>
ShortestDecimal DecimalOf(T value) {
  const Digits d = DigitsOf(value);
  return {d.negative, std::string(d.digits, static_cast<std::size_t>(d.count)), d.exponent};
}

template <class T>
std::string Text(T value) {
  char text[kShortestTextCapacity];
  return {text, WriteText(text, value)};
}

template <class T>
void Append(std::string& text, T value) {
  char number[kShortestTextCapacity];
  text.append(number, WriteText(number, value));
}

}  // namespace

ShortestDecimal ShortestDecimalOf(double value) {
  return DecimalOf(value);
}

ShortestDecimal ShortestDecimalOf(float value) {
  return DecimalOf(value);
}

std::string ShortestText(double value) {
  return Text(value);
}

std::string ShortestText(float value) {
  return Text(value);
}

char* WriteShortestText(char* first, double value) {
  return WriteText(first, value);
}

char* WriteShortestText(char* first, float value) {
  return WriteText(first, value);
}

void AppendShortestText(std::string& text, double value) {
  Append(text, value);
}

void AppendShortestText(std::string& text, float value) {
  Append(text, value);
}

std::string ShortestFixedText(float value) {
  const Digits d = DigitsOf(value);
  if (d.exponent > 0) return fmt::format(FMT_COMPILE("{:.0f}"), value);
  // Below 1e-30 the fraction's zeros outgrow the scientific form's bound.
  std::string text(static_cast<std::size_t>(FixedLength(d) + 1), '\0');
  text.resize(static_cast<std::size_t>(WriteFixed(text.data(), d) - text.data()));
  return text;
}

}  // namespace deruvive

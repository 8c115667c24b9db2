#include "vocabulary/shortest_decimal.h"

#include <fmt/format.h>

#include <cmath>
#include <cstddef>
#include <string_view>

namespace deruvive {
namespace {

// The digits and exponent of {fmt}'s shortest text ("123.45", "0.0001",
// "1.5e+20", "1e-05", "-7"): the digits without the point, then leading and
// trailing zeros removed (Dragonbox's digits end in no zero, so the trailing
// ones are the fixed form's padding).
ShortestDecimal FromShortestText(std::string_view text) {
  ShortestDecimal decimal;
  if (!text.empty() && text.front() == '-') {
    decimal.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  const std::string_view mantissa = text.substr(0, e);
  int exponent = 0;
  if (e != std::string_view::npos) {
    std::string_view power = text.substr(e + 1);
    const bool below = power.front() == '-';
    if (power.front() == '-' || power.front() == '+') power.remove_prefix(1);
    for (const char c : power) exponent = exponent * 10 + (c - '0');
    if (below) exponent = -exponent;
  }
  const std::size_t point = mantissa.find('.');
  if (point != std::string_view::npos) {
    exponent -= static_cast<int>(mantissa.size() - point - 1);
  }
  for (const char c : mantissa) {
    if (c != '.') decimal.digits += c;
  }
  const std::size_t first = decimal.digits.find_first_not_of('0');
  if (first == std::string::npos) return ShortestDecimal{decimal.negative, "0", 0};
  decimal.digits.erase(0, first);
  const std::size_t last = decimal.digits.find_last_not_of('0');
  exponent += static_cast<int>(decimal.digits.size() - last - 1);
  decimal.digits.resize(last + 1);
  decimal.exponent = exponent;
  return decimal;
}

// d.ddde+XX: the exponent of the first digit, with at least two digits.
std::string ScientificForm(const ShortestDecimal& d) {
  const int firstExponent = d.exponent + static_cast<int>(d.digits.size()) - 1;
  std::string text = d.negative ? "-" : "";
  text += d.digits.front();
  if (d.digits.size() > 1) {
    text += '.';
    text.append(d.digits, 1);
  }
  text += firstExponent < 0 ? "e-" : "e+";
  const int magnitude = std::abs(firstExponent);
  if (magnitude < 10) text += '0';
  text += std::to_string(magnitude);
  return text;
}

// The fixed form; a whole number is written by `whole`, exactly.
template <class Whole>
std::string FixedForm(const ShortestDecimal& d, Whole whole) {
  if (d.exponent > 0) return whole();
  std::string text = d.negative ? "-" : "";
  const auto fractionDigits = static_cast<std::size_t>(-d.exponent);
  if (d.digits.size() > fractionDigits) {
    const std::size_t wholeDigits = d.digits.size() - fractionDigits;
    text.append(d.digits, 0, wholeDigits);
    if (fractionDigits > 0) {
      text += '.';
      text.append(d.digits, wholeDigits);
    }
    return text;
  }
  text += "0.";
  text.append(fractionDigits - d.digits.size(), '0');
  text += d.digits;
  return text;
}

// The lengths of both forms without writing them: sign aside, the fixed form
// has max(digits + exponent, 1) whole digits, a point when the exponent is
// negative, and the fraction's digits.
std::size_t FixedLength(const ShortestDecimal& d) {
  const int count = static_cast<int>(d.digits.size());
  const int wholeDigits = count + d.exponent;
  if (d.exponent >= 0) return static_cast<std::size_t>(wholeDigits);
  const int leading = wholeDigits > 0 ? wholeDigits : 1;
  return static_cast<std::size_t>(leading + 1 + (-d.exponent));
}

std::size_t ScientificLength(const ShortestDecimal& d) {
  const int count = static_cast<int>(d.digits.size());
  const int magnitude = std::abs(d.exponent + count - 1);
  const int exponentDigits = magnitude >= 100 ? 3 : 2;
  return static_cast<std::size_t>(count + (count > 1 ? 1 : 0) + 2 + exponentDigits);
}

template <class T>
std::string NonFiniteText(T value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  return value < 0 ? "-inf" : "inf";
}

template <class T>
std::string Text(T value) {
  if (!std::isfinite(value)) return NonFiniteText(value);
  const ShortestDecimal d = ShortestDecimalOf(value);
  if (FixedLength(d) > ScientificLength(d)) return ScientificForm(d);
  return FixedForm(d, [value] { return fmt::format("{:.0f}", value); });
}

}  // namespace

ShortestDecimal ShortestDecimalOf(double value) {
  return FromShortestText(fmt::format("{}", value));
}

ShortestDecimal ShortestDecimalOf(float value) {
  return FromShortestText(fmt::format("{}", value));
}

std::string ShortestText(double value) {
  return Text(value);
}

std::string ShortestText(float value) {
  return Text(value);
}

std::string ShortestFixedText(float value) {
  return FixedForm(ShortestDecimalOf(value), [value] { return fmt::format("{:.0f}", value); });
}

}  // namespace deruvive

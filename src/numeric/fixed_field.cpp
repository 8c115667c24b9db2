#include "numeric/fixed_field.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace deruvive {
namespace {

// 70 decimals print every float of magnitude 2^-18 or more exactly (its binary
// fraction ends within 41 decimals); smaller magnitudes can never sit on a
// halfway point of the at most 5 decimals printed here.
constexpr int kExactDecimals = 70;

std::string Asterisks(int width) { return std::string(static_cast<std::size_t>(width), '*'); }

std::string PadLeft(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  if (text.size() > w) return Asterisks(width);
  return std::string(w - text.size(), ' ') + text;
}

// Adds one unit in the last place of a string of decimal digits; returns
// true when the carry runs out of the front ("999" becomes "000").
bool IncrementDigits(std::string& digits) {
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
    if (*it != '9') {
      ++*it;
      return false;
    }
    *it = '0';
  }
  return true;
}

}  // namespace

std::string FormatI(long long value, int width) {
  return PadLeft(std::to_string(value), width);
}

std::string FormatFNarrowest(float value, int decimals) {
  if (!std::isfinite(value)) return "";
  const double magnitude = std::fabs(static_cast<double>(value));
  char exact[400];
  std::snprintf(exact, sizeof exact, "%.*f", kExactDecimals, magnitude);
  const std::string text(exact);
  const std::size_t point = text.find('.');
  std::string whole = text.substr(0, point);
  std::string fraction = text.substr(point + 1, static_cast<std::size_t>(decimals));
  // Round half away from zero on the magnitude: the first dropped digit
  // decides, since the digits after it only matter beyond the halfway point.
  if (text[point + 1 + static_cast<std::size_t>(decimals)] >= '5') {
    if (IncrementDigits(fraction) && IncrementDigits(whole)) whole.insert(0, "1");
  }
  std::string shown = whole == "0" ? "" : whole;
  shown += '.';
  shown += fraction;
  if (value < 0.0f) shown.insert(0, "-");
  return shown;
}

std::string FormatF(float value, int width, int decimals) {
  if (!std::isfinite(value)) return Asterisks(width);
  return PadLeft(FormatFNarrowest(value, decimals), width);
}

}  // namespace deruvive

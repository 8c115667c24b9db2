#include "numeric/fixed_field.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace deruvive {
namespace {

constexpr int kMostDecimals = 9;
constexpr double kPowersOfTen[kMostDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                    1e5, 1e6, 1e7, 1e8, 1e9};
// Whole parts from here on are printed through the C library instead.
constexpr double kLargestWhole = 9223372036854775808.0;  // 2^63

std::string Asterisks(int width) {
  return std::string(static_cast<std::size_t>(width), '*');
}

void AppendDigits(std::string& text, std::uint64_t value, int minimumDigits) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  if (count < minimumDigits) text.append(static_cast<std::size_t>(minimumDigits - count), '0');
  text.append(digits, end);
}

// The rounded magnitude: whole digits (none for 0), a point and `decimals`
// digits. The whole part and the fraction of a float are exact in a double,
// and so is the fraction times 10^d (24 significant bits times 5^d, at most
// 21 bits, for d <= 9), so the choice between rounding down and up is made on
// the exact value: an exact half goes up, away from zero.
std::string RoundedMagnitude(double magnitude, int decimals) {
  double whole = std::floor(magnitude);
  const double unit = kPowersOfTen[decimals];
  const double scaled = (magnitude - whole) * unit;
  double units = std::floor(scaled);
  if (scaled - units >= 0.5) units += 1.0;
  if (units >= unit) {  // the fraction rounds up into the whole part
    units = 0.0;
    whole += 1.0;
  }
  std::string text;
  if (whole >= kLargestWhole) {
    char digits[64];  // a whole number in binary already: printed exactly
    std::snprintf(digits, sizeof digits, "%.0f", whole);
    text = digits;
  } else if (whole > 0.0) {
    AppendDigits(text, static_cast<std::uint64_t>(whole), 1);
  }
  text += '.';
  if (decimals > 0) AppendDigits(text, static_cast<std::uint64_t>(units), decimals);
  return text;
}

}  // namespace

std::string FormatI(long long value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  if (count > width) return Asterisks(width);
  std::string text(static_cast<std::size_t>(width - count), ' ');
  text.append(digits, end);
  return text;
}

std::string FormatFNarrowest(float value, int decimals) {
  if (!std::isfinite(value) || decimals < 0 || decimals > kMostDecimals) return "";
  std::string text = value < 0.0f ? "-" : "";
  text += RoundedMagnitude(std::fabs(static_cast<double>(value)), decimals);
  return text;
}

std::string FormatF(float value, int width, int decimals) {
  const std::string text = FormatFNarrowest(value, decimals);
  const auto w = static_cast<std::size_t>(width);
  if (text.empty() || text.size() > w) return Asterisks(width);
  return std::string(w - text.size(), ' ') + text;
}

}  // namespace deruvive

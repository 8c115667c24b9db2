#include "numeric/fixed_field.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

namespace deruvive {
namespace {

constexpr double kPowersOfTen[kMostFixedDecimals + 1] = {1e0, 1e1, 1e2, 1e3, 1e4,
                                                         1e5, 1e6, 1e7, 1e8, 1e9};
// Whole parts from here on are printed through the C library instead.
constexpr double kLargestWhole = 9223372036854775808.0;  // 2^63

// Room for a sign, the 39 whole digits of the largest float, the point and
// nine decimals.
constexpr std::size_t kFieldCapacity = 64;

char* AppendDigits(char* out, std::uint64_t value, int minimumDigits) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  for (auto count = static_cast<int>(end - digits); count < minimumDigits; ++count) *out++ = '0';
  for (const char* digit = digits; digit != end; ++digit) *out++ = *digit;
  return out;
}

// The rounded magnitude: whole digits (none for 0), a point and `decimals`
// digits, written at `out`; returns the end. The whole part and the fraction
// of a float are exact in a double, and so is the fraction times 10^d (24
// significant bits times 5^d, at most 21 bits, for d <= 9), so the choice
// between rounding down and up is made on the exact value: an exact half goes
// up, away from zero.
char* RoundedMagnitude(double magnitude, int decimals, char* out) {
  double whole = std::floor(magnitude);
  const double unit = kPowersOfTen[decimals];
  const double scaled = (magnitude - whole) * unit;
  double units = std::floor(scaled);
  if (scaled - units >= 0.5) units += 1.0;
  if (units >= unit) {  // the fraction rounds up into the whole part
    units = 0.0;
    whole += 1.0;
  }
  if (whole >= kLargestWhole) {
    // A whole number in binary already: printed exactly.
    out += std::snprintf(out, kFieldCapacity - 12, "%.0f", whole);
  } else if (whole > 0.0) {
    out = AppendDigits(out, static_cast<std::uint64_t>(whole), 1);
  }
  *out++ = '.';
  if (decimals > 0) out = AppendDigits(out, static_cast<std::uint64_t>(units), decimals);
  return out;
}

// The narrowest F text of `value` at `out`; returns the end, or nullptr for a
// value that is not finite or a count of decimals out of range.
char* NarrowestF(float value, int decimals, char* out) {
  if (!std::isfinite(value) || decimals < 0 || decimals > kMostFixedDecimals) return nullptr;
  if (value < 0.0f) *out++ = '-';
  return RoundedMagnitude(std::fabs(static_cast<double>(value)), decimals, out);
}

}  // namespace

void AppendI(std::string& text, long long value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  const auto w = static_cast<std::size_t>(width);
  if (count > width) {
    text.append(w, '*');
    return;
  }
  text.append(static_cast<std::size_t>(width - count), ' ');
  text.append(digits, end);
}

void AppendF(std::string& text, float value, int width, int decimals) {
  char field[kFieldCapacity];
  const char* end = NarrowestF(value, decimals, field);
  const auto w = static_cast<std::size_t>(width);
  const auto count = end == nullptr ? w + 1 : static_cast<std::size_t>(end - field);
  if (count > w) {
    text.append(w, '*');
    return;
  }
  text.append(w - count, ' ');
  text.append(field, count);
}

std::string FormatI(long long value, int width) {
  std::string text;
  AppendI(text, value, width);
  return text;
}

std::string FormatFNarrowest(float value, int decimals) {
  char field[kFieldCapacity];
  const char* end = NarrowestF(value, decimals, field);
  return end == nullptr ? std::string() : std::string(static_cast<const char*>(field), end);
}

std::string FormatF(float value, int width, int decimals) {
  std::string text;
  AppendF(text, value, width, decimals);
  return text;
}

}  // namespace deruvive

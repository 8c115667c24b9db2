#include "numeric/fixed_field.h"

#include <algorithm>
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

// A magnitude rounded to `decimals` decimals: the whole part and the
// decimals as a whole number of units of 10^-decimals. The whole part and the
// fraction of a float are exact in a double, and so is the fraction times
// 10^d (24 significant bits times 5^d, at most 21 bits, for d <= 9), so the
// choice between rounding down and up is made on the exact value: an exact
// half goes up, away from zero.
struct RoundedMagnitude {
  double whole;
  double units;
};

RoundedMagnitude Round(double magnitude, int decimals) {
  double whole = std::floor(magnitude);
  const double unit = kPowersOfTen[decimals];
  const double scaled = (magnitude - whole) * unit;
  double units = std::floor(scaled);
  if (scaled - units >= 0.5) units += 1.0;
  if (units >= unit) {  // the fraction rounds up into the whole part
    units = 0.0;
    whole += 1.0;
  }
  return {whole, units};
}

// Digits of a whole number below 2^63, 1 for 0.
int DigitCount(std::uint64_t value) {
  int count = 1;
  for (; value >= 10; value /= 10) ++count;
  return count;
}

// `count` digits of `value` (below 10^count) at `out`, with leading zeros;
// returns the end.
char* PutFixedDigits(char* out, std::uint64_t value, int count) {
  for (int place = count - 1; place >= 0; --place) {
    out[place] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + count;
}

// The text of a finite F value: a minus sign, the whole digits (none for 0),
// the point and the decimals. The text is written straight into its place in
// the field: composing it apart and copying it in called the C library's copy
// for every field, which was a third of the report's time.
class FText {
 public:
  FText(float value, int decimals)
      : negative_(value < 0.0f),
        decimals_(decimals),
        rounded_(Round(std::fabs(static_cast<double>(value)), decimals)) {}

  int Length() const {
    const int wholeDigits = rounded_.whole >= kLargestWhole ? HugeWhole(nullptr)
                            : rounded_.whole > 0.0
                                ? DigitCount(static_cast<std::uint64_t>(rounded_.whole))
                                : 0;
    return (negative_ ? 1 : 0) + wholeDigits + 1 + decimals_;
  }

  char* Put(char* out) const {
    if (negative_) *out++ = '-';
    if (rounded_.whole >= kLargestWhole) {
      out += HugeWhole(out);
    } else if (rounded_.whole > 0.0) {
      out = std::to_chars(out, out + 20, static_cast<std::uint64_t>(rounded_.whole)).ptr;
    }
    *out++ = '.';
    return PutFixedDigits(out, static_cast<std::uint64_t>(rounded_.units), decimals_);
  }

 private:
  // A whole part of 2^63 or more, a whole number in binary already, printed
  // exactly through the C library at `out` (or only counted for nullptr).
  int HugeWhole(char* out) const {
    char digits[kFieldCapacity];
    const int count = std::snprintf(digits, sizeof digits, "%.0f", rounded_.whole);
    if (out != nullptr) std::copy(digits, digits + count, out);
    return count;
  }

  bool negative_;
  int decimals_;
  RoundedMagnitude rounded_;
};

bool Printable(float value, int decimals) {
  return std::isfinite(value) && decimals >= 0 && decimals <= kMostFixedDecimals;
}

char* Stars(char* out, int width) {
  return std::fill_n(out, width, '*');
}

}  // namespace

char* PutI(char* out, long long value, int width) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  const auto count = static_cast<int>(end - digits);
  if (count > width) return Stars(out, width);
  out = std::fill_n(out, width - count, ' ');
  return std::copy(digits, end, out);
}

char* PutF(char* out, float value, int width, int decimals) {
  if (!Printable(value, decimals)) return Stars(out, width);
  const FText text(value, decimals);
  const int count = text.Length();
  if (count > width) return Stars(out, width);
  return text.Put(std::fill_n(out, width - count, ' '));
}

void AppendI(std::string& text, long long value, int width) {
  const std::size_t at = text.size();
  text.resize(at + static_cast<std::size_t>(width));
  PutI(text.data() + at, value, width);
}

void AppendF(std::string& text, float value, int width, int decimals) {
  const std::size_t at = text.size();
  text.resize(at + static_cast<std::size_t>(width));
  PutF(text.data() + at, value, width, decimals);
}

std::string FormatI(long long value, int width) {
  std::string text;
  AppendI(text, value, width);
  return text;
}

std::string FormatFNarrowest(float value, int decimals) {
  if (!Printable(value, decimals)) return std::string();
  const FText text(value, decimals);
  std::string field(static_cast<std::size_t>(text.Length()), ' ');
  text.Put(field.data());
  return field;
}

std::string FormatF(float value, int width, int decimals) {
  std::string text;
  AppendF(text, value, width, decimals);
  return text;
}

}  // namespace deruvive

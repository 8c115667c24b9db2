#include "input/number_word.h"

#include <cmath>
#include <cstdint>

namespace deruvive {
namespace {

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

bool IsPrintable(char c) {
  return c >= kFirstPrintable && c <= kLastPrintable;
}

// Digits, and at most one point and one minus sign anywhere; stops at the
// first character that fails, noting it when it is not printable.
bool HasNumberForm(std::string_view word, NumberWord& result) {
  int points = 0;
  int minuses = 0;
  for (const char c : word) {
    if (c >= '0' && c <= '9') continue;
    if (!IsPrintable(c)) {
      result.unprintable = c;
      return false;
    }
    if (c == '.' && ++points == 1) continue;
    if (c == '-' && ++minuses == 1) continue;
    return false;
  }
  return true;
}

// v x 10 + digit, formed exactly and rounded once to a 32-bit float.
float Accumulate(float v, char digit) {
  return static_cast<float>(static_cast<double>(v) * 10.0 + (digit - '0'));
}

}  // namespace

bool HasNumberForm(std::string_view word) {
  NumberWord ignored;
  const std::size_t n = word.size();
  if (n == 0 || !HasNumberForm(word, ignored) || (n == 1 && (word[0] == '.' || word[0] == '-'))) {
    return false;
  }
  // The minus sign, if any, in front.
  return word.find('-', 1) == std::string_view::npos;
}

NumberWord ParseNumberWord(std::string_view word) {
  NumberWord result;
  const std::size_t n = word.size();
  if (n == 0 || !HasNumberForm(word, result) || (n == 1 && (word[0] == '.' || word[0] == '-'))) {
    return result;
  }
  const bool negative = word[0] == '-';
  float v = 0.0f;
  int32_t decimals = 0;
  bool inFraction = false;
  for (std::size_t i = negative ? 1 : 0; i < n; ++i) {
    const char c = word[i];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') return result;  // a minus sign anywhere but in front
    v = Accumulate(v, c);
    if (inFraction) ++decimals;
  }
  // A word of more digits than a 32-bit float can hold is no number.
  if (!std::isfinite(v)) return result;
  float value = static_cast<float>(static_cast<double>(v) / std::pow(10.0, decimals));
  if (negative) value = -value;
  result.valid = true;
  result.value = value;
  return result;
}

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t first = line.find_first_not_of(' ', at);
    if (first == std::string_view::npos) break;
    const std::size_t end = line.find(' ', first);
    const std::size_t stop = end == std::string_view::npos ? line.size() : end;
    words.push_back(line.substr(first, stop - first));
    at = stop;
  }
  return words;
}

}  // namespace deruvive

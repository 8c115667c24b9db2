// Taking an 80-column line apart into blank-separated words, and turning a
// word into a number of the one accepted form: an optional leading minus
// sign, digits and at most one decimal point (no plus sign, no exponent).
#include "run/input_line.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "numeric/console.h"

namespace deruvive {

InputLine inputLine;

namespace {

constexpr char kFirstPrintable = ' ';  // position 1 of the character table
constexpr char kLastPrintable = '~';   // position 95
constexpr int32_t kPositionOfZero = 17;

bool IsDigit(char c) {
  const int32_t offset = CharPosition(c) - CharPosition('0');
  return offset >= 0 && offset <= 9;
}

// The form check: digits, and at most one point and one minus sign anywhere.
// Stops at the first character that fails, so an unprintable character is
// reported once.
bool HasNumberForm(const Card& word, int32_t length) {
  int points = 0;
  int minuses = 0;
  for (int32_t i = 0; i < length; ++i) {
    const char c = word[static_cast<std::size_t>(i)];
    if (IsDigit(c)) continue;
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

void NextWord(int32_t& noWord) {
  noWord = 0;
  inputLine.wordLength = 0;
  inputLine.word.fill(' ');
  Card& text = inputLine.text;
  const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != ' '; });
  if (first == text.end()) {
    noWord = 1;
    return;
  }
  const auto end = std::find(first, text.end(), ' ');
  std::copy(first, end, inputLine.word.begin());
  inputLine.wordLength = static_cast<int32_t>(end - first);
  // The rest of the line, from the blank that ends the word, moves to the front.
  const auto rest = std::copy(end, text.end(), text.begin());
  std::fill(rest, text.end(), ' ');
}

void ParseReal(float& value, int32_t& invalid) {
  invalid = 0;
  const Card& w = inputLine.word;
  const int32_t n = inputLine.wordLength;
  if (n == 0 || !HasNumberForm(w, n) || (n == 1 && (w[0] == '.' || w[0] == '-'))) {
    invalid = 1;
    return;
  }
  const bool negative = w[0] == '-';
  float v = 0.0f;
  int32_t decimals = 0;
  bool inFraction = false;
  for (int32_t i = negative ? 1 : 0; i < n; ++i) {
    const char c = w[static_cast<std::size_t>(i)];
    if (c == '.' && !inFraction) {
      inFraction = true;
      continue;
    }
    if (c < '0' || c > '9') {  // a minus sign anywhere but in front
      invalid = 1;
      return;
    }
    v = Accumulate(v, c);
    if (inFraction) ++decimals;
  }
  // A word of more digits than a 32-bit float can hold is no number.
  if (!std::isfinite(v)) {
    invalid = 1;
    return;
  }
  value = static_cast<float>(static_cast<double>(v) / std::pow(10.0, decimals));
  if (negative) value = -value;
}

int32_t CharPosition(char c) {
  if (c >= kFirstPrintable && c <= kLastPrintable) return c - kFirstPrintable + 1;
  Console& console = TheConsole();
  console.WriteRecord(std::string(" ") + c);
  console.WriteRecord(" --- CHARACTER NOT FOUND ---");
  return 0;
}

static_assert('0' - kFirstPrintable + 1 == kPositionOfZero);

}  // namespace deruvive

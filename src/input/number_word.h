// The one accepted form of a number, shared by everything that reads a
// typed value or a line of an input data file: an optional leading minus
// sign, digits and at most one decimal point (no plus sign, no exponent).
#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace deruvive {

struct NumberWord {
  bool valid = false;
  float value = 0.0f;
  // The first character outside the 95 printable ones, if the word holds one
  // (the dialog names it before its message).
  std::optional<char> unprintable;
};

// The value of `word` as the dialog reads it: the digits are accumulated in
// a 32-bit float (v x 10 + digit, formed exactly and rounded once per digit)
// and the result divided by 10^decimals in 64-bit and rounded once.
NumberWord ParseNumberWord(std::string_view word);

// True when `word` has the accepted form, whatever its value: what every
// number the programs read must look like, read in 32 or 64 bits.
bool HasNumberForm(std::string_view word);

// The blank-separated words of `line`.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace deruvive

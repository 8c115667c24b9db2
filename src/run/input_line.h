// The 80-column input line and its word and number reader, used for every
// answer typed and every line of an input data file.
#pragma once

#include <array>
#include <cstdint>

#include "numeric/console.h"

namespace deruvive {

struct InputLine {
  Card text{};  // the part of the line not yet taken, left-aligned, blank-padded
  Card word{};  // the word last taken, left-aligned, blank-padded
  int32_t wordLength = 0;
};

extern InputLine inputLine;

// Takes the next blank-separated word off inputLine.text into word and
// wordLength; noWord is 1 when the text holds no further word.
void NextWord(int32_t& noWord);
// Converts the word into value; invalid is 1 when it is not a number of the
// accepted form (optional leading minus, digits, at most one point).
void ParseReal(float& value, int32_t& invalid);
// The position of c among the 95 printable characters (blank = 1, '0' = 17,
// '~' = 95); 0, after the not-found lines, for any other character.
int32_t CharPosition(char c);

}  // namespace deruvive

// The 80-column input line and its word reader, used for every answer typed
// and every line of an input data file; the words are numbers of the one form
// of src/input/number_word.h.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "input/number_word.h"

namespace deruvive {

struct InputLine {
  Card text{};  // the part of the line not yet taken, left-aligned, blank-padded
  Card word{};  // the word last taken, left-aligned, blank-padded
  int32_t wordLength = 0;
};

// Takes the next blank-separated word off line.text into word and
// wordLength; false when the text holds no further word.
bool NextWord(InputLine& line);
// The word as a number of the accepted form (optional leading minus, digits,
// at most one point), with the first unprintable character it holds, if any.
NumberWord ParseReal(const InputLine& line);
// The two records that name a character outside the 95 printable ones.
void WriteCharacterNotFound(Console& console, char c);

}  // namespace deruvive

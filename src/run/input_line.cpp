// Taking an 80-column line apart into blank-separated words.
#include "run/input_line.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace deruvive {

bool NextWord(InputLine& line) {
  line.wordLength = 0;
  line.word.fill(' ');
  Card& text = line.text;
  const auto first = std::find_if(text.begin(), text.end(), [](char c) { return c != ' '; });
  if (first == text.end()) return false;
  const auto end = std::find(first, text.end(), ' ');
  std::copy(first, end, line.word.begin());
  line.wordLength = static_cast<int32_t>(end - first);
  // The rest of the line, from the blank that ends the word, moves to the front.
  const auto rest = std::copy(end, text.end(), text.begin());
  std::fill(rest, text.end(), ' ');
  return true;
}

NumberWord ParseReal(const InputLine& line) {
  return ParseNumberWord(
      std::string_view(line.word.data(), static_cast<std::size_t>(line.wordLength)));
}

void WriteCharacterNotFound(Console& console, char c) {
  console.WriteRecord(std::string(" ") + c);
  console.WriteRecord(" --- CHARACTER NOT FOUND ---");
}

}  // namespace deruvive

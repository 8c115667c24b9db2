// The console: output as records whose first character is the carriage
// control (blank: a new line; '1': a new page), input as 80-column lines.
// Everything the program shows or reads at the keyboard passes through here,
// so a test can bind both ends to strings.
#pragma once

#include <array>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace deruvive {

// One input line as the program sees it: exactly 80 columns, padded with blanks.
inline constexpr int kLineColumns = 80;
using Card = std::array<char, kLineColumns>;

// The longest line read. Reading stops as soon as a line passes it: an input
// without line ends (/dev/zero) would otherwise be read for ever, and no
// typed answer or line of an input data file is anywhere near as long.
inline constexpr std::size_t kLongestLine = 4096;

// The two bounds of reading a line, one statement for every reader of typed
// answers and input data files, so that they all take the same lines.
//
// True when `c`, the character at 0-based column `column` of a line, is text
// that the 80 columns kept of it would lose: anything but a blank past them.
constexpr bool IsTextPastLastColumn(std::size_t column, char c) {
  return column >= static_cast<std::size_t>(kLineColumns) && c != ' ';
}
// True while a line of `length` characters, its line end not counted, is
// short enough to be read on.
constexpr bool IsWithinLongestLine(std::size_t length) {
  return length <= kLongestLine;
}

// How reading one line ended.
enum class CardRead {
  kLine,      // a line, padded with blanks; anything past column 80 was blank
  kOverlong,  // a line with text past column 80; `card` holds its first 80 columns
  kTooLong,   // a line longer than kLongestLine, read only that far: the input ends here
  kEnd,       // no further line
};

// Reads the next line of `in` into `card`: a CR before the line end is
// dropped, a shorter line is padded with blanks. Of a longer line only the
// first 80 columns are kept; the rest is read to the line end without being
// stored, so a line takes no more memory than a short one, but no further
// than kLongestLine characters.
CardRead ReadCard(std::istream& in, Card& card);

class Console {
 public:
  Console();
  // Binds both ends and forgets any earlier output failure.
  void Bind(std::istream& in, std::ostream& out);

  // Writes one record: its first character is the carriage control, the rest
  // the visible line. '1' gives a form feed before the line.
  void WriteRecord(std::string_view record);
  // A record with blank carriage control: `visible` on a line of its own.
  void WriteLine(std::string_view visible);
  // A page-start record with no visible text.
  void StartPage();
  // Flushes the output, then reads one keyboard line. kEnd at the end of
  // input, and also once the output has failed: a question nobody can see is
  // not waited for.
  CardRead ReadLine(Card& card);
  // Flushes the output; false once any of it has failed to be written.
  bool Flush();

  // The errno of the first failed write or flush, 0 while every one succeeded.
  int outputError() const { return outputError_; }

  // Output written here directly is checked at the next flush.
  std::ostream& out() { return *out_; }

 private:
  // Runs one write on the output and notes why it failed, if it did.
  template <typename Write>
  void Guarded(Write write);

  std::istream* in_;
  std::ostream* out_;
  int outputError_ = 0;
};

// The one line on standard error of a program that could not write its
// output, as cat and other tools give it.
std::string LostOutputMessage(std::string_view program, int error);

// Ends a program's output: flushes `console` and returns whether all of it
// was written; when any of it failed to be, writes LostOutputMessage to
// `errors` first.
bool FinishOutput(Console& console, std::ostream& errors, std::string_view program);

}  // namespace deruvive

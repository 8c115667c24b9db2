// The console: output as records whose first character is the carriage
// control (blank: a new line; '1': a new page), input as 80-column lines.
// Everything the program shows or reads at the keyboard passes through here,
// so a test can bind both ends to strings.
#pragma once

#include <array>
#include <iosfwd>
#include <string_view>

namespace deruvive {

// One input line as the program sees it: exactly 80 columns, padded with blanks.
inline constexpr int kLineColumns = 80;
using Card = std::array<char, kLineColumns>;

// How reading one line ended.
enum class CardRead {
  kLine,      // a line, padded with blanks; anything past column 80 was blank
  kOverlong,  // a line with text past column 80; `card` holds its first 80 columns
  kEnd,       // no further line
};

// Reads the next line of `in` into `card`: a CR before the line end is
// dropped, a shorter line is padded with blanks. Of a longer line only the
// first 80 columns are kept; the rest is read to the line end without being
// stored, so a line of any length takes no more memory than a short one.
CardRead ReadCard(std::istream& in, Card& card);

class Console {
 public:
  Console();
  void Bind(std::istream& in, std::ostream& out);

  // Writes one record: its first character is the carriage control, the rest
  // the visible line. '1' gives a form feed before the line.
  void WriteRecord(std::string_view record);
  // A record with blank carriage control: `visible` on a line of its own.
  void WriteLine(std::string_view visible);
  // A page-start record with no visible text.
  void StartPage();
  // Flushes the output, then reads one keyboard line. kEnd at the end of input.
  CardRead ReadLine(Card& card);
  void Flush();

  std::ostream& out() { return *out_; }

 private:
  std::istream* in_;
  std::ostream* out_;
};

// The program's one console, bound to the standard streams until a test or
// the fuzzer binds it elsewhere.
Console& TheConsole();

}  // namespace deruvive

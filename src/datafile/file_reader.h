// Reading a saved input data file whole, for a program that takes its eight
// lines at once rather than one item at a time: the file is taken only if
// the dialog would read each of its lines whole and exactly as written, and
// refused otherwise with one message that names the line and what it holds.
//
// Refused: a folder; a file that cannot be opened; fewer than eight lines;
// a line with a NUL byte, a carriage return other than one before the line
// end (CR LF is read as a line end), text beyond column 80, or more than
// kLongestLine characters; a byte-order mark at the start, a tab, a control
// character or a byte outside printable ASCII; and text after the eighth
// line (blanks and empty lines there are no text). Nothing of a refused
// line is read further, so a file without line ends (/dev/zero) is refused
// at once instead of read for ever.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "datafile/saved_lines.h"

namespace deruvive::datafile {

struct FileRead {
  Lines lines;                // without their line ends, when the file is taken
  std::string error;          // the message, "" when the file is taken
  std::size_t faultLine = 0;  // the line (1 to 9) the message names, 0 for the file as a whole
  bool ok() const { return error.empty(); }
};

// Reads the file at `path`; the messages name it as `shownName` (the path as
// it can be shown on one line), e.g. "STUDY.DAT line 2: a tab; ...".
FileRead ReadFile(const std::string& path, std::string_view shownName);

// The same reading of a file's text, held in memory by a caller that read
// the file itself (the library's callers do).
FileRead ReadText(std::string_view text, std::string_view shownName);

}  // namespace deruvive::datafile

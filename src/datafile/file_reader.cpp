#include "datafile/file_reader.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "console/console.h"

namespace deruvive::datafile {
namespace {

// The blanks and empty lines read after the eighth line before the file
// counts as holding more than eight lines.
constexpr std::size_t kLongestTail = 4096;

std::string Hex(unsigned char code) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned>(code));
  return text;
}

enum class LineRead { kLine, kEnd, kFault };

// One line of the file, without its line end (LF, or CR LF), into `text`; the
// reading stops at the first byte that makes the line one the dialog could
// not read whole: a NUL, a CR inside the line, text past column 80, or a
// line longer than kLongestLine. `fault` then says which.
LineRead ReadLine(std::streambuf& in, std::string& text, std::string& fault) {
  using Traits = std::streambuf::traits_type;
  text.clear();
  bool any = false;
  bool heldReturn = false;
  for (;;) {
    const Traits::int_type next = in.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) return any ? LineRead::kLine : LineRead::kEnd;
    any = true;
    const char c = Traits::to_char_type(next);
    if (c == '\n') return LineRead::kLine;
    if (heldReturn) {
      fault =
          "a carriage return (CR) inside the line: the lines of the file seem to end in CR alone, "
          "as in old Mac text files; save it with LF or CR LF line ends";
      return LineRead::kFault;
    }
    if (c == '\r') {
      heldReturn = true;
      continue;
    }
    if (c == '\0') {
      fault = "a NUL byte (character code 0): this is not a text file";
      return LineRead::kFault;
    }
    if (IsTextPastLastColumn(text.size(), c)) {
      fault = "text beyond column 80";
      return LineRead::kFault;
    }
    if (!IsWithinLongestLine(text.size() + 1)) {
      fault = "longer than " + std::to_string(kLongestLine) + " characters";
      return LineRead::kFault;
    }
    text.push_back(c);
  }
}

// The first character of a line that the dialog would not read as part of a
// number or a blank, named for what it most likely is; "" when there is none.
std::string UnreadableCharacter(const std::string& text, std::size_t line) {
  if (line == 1 && text.rfind("\xEF\xBB\xBF", 0) == 0) {
    return "a byte-order mark (the bytes 0xEF 0xBB 0xBF) at the start of the file; save it as "
           "plain text without one";
  }
  for (const char c : text) {
    const auto code = static_cast<unsigned char>(c);
    if (c == '\t') return "a tab; the numbers of an input data file are separated by blanks";
    if (code < 0x20 || code == 0x7F) {
      return "the control character " + Hex(code) + "; an input data file holds printable ASCII";
    }
    if (code > 0x7E) {
      return "the byte " + Hex(code) +
             ", which is not printable ASCII (a typographic minus sign or blank?); numbers are "
             "written with the digits, '-' and '.', and separated by blanks";
    }
  }
  return "";
}

// The line after the eighth that holds more than blanks and line ends, or 0.
std::size_t LineWithTextAfterTheEighth(std::streambuf& in) {
  using Traits = std::streambuf::traits_type;
  std::size_t line = kLines + 1;
  for (std::size_t read = 0;; ++read) {
    const Traits::int_type next = in.sbumpc();
    if (Traits::eq_int_type(next, Traits::eof())) return 0;
    const char c = Traits::to_char_type(next);
    if (c != ' ' && c != '\r' && c != '\n') break;
    if (read >= kLongestTail) break;
    if (c == '\n') ++line;
  }
  return line;
}

FileRead Refused(std::string message, std::size_t line = 0) {
  FileRead read;
  read.error = std::move(message);
  read.faultLine = line;
  return read;
}

// "STUDY.DAT line 1: " and the fault.
FileRead RefusedLine(std::string_view name, std::size_t line, const std::string& fault) {
  return Refused(std::string(name) + " line " + std::to_string(line) + ": " + fault, line);
}

// The eight lines of `buffer`, read and checked as ReadFile says.
FileRead ReadLines(std::streambuf& buffer, const std::string& name) {
  FileRead read;
  for (std::size_t line = 1; line <= kLines; ++line) {
    std::string& text = read.lines[line - 1];
    std::string fault;
    const LineRead result = ReadLine(buffer, text, fault);
    if (result == LineRead::kEnd) {
      if (line == 1) return Refused(name + " is empty; an input data file holds 8 lines");
      return Refused(name + " ends at line " + std::to_string(line - 1) + "; it needs 8 lines");
    }
    if (result == LineRead::kFault) return RefusedLine(name, line, fault);
    fault = UnreadableCharacter(text, line);
    if (!fault.empty()) return RefusedLine(name, line, fault);
  }
  if (const std::size_t line = LineWithTextAfterTheEighth(buffer); line != 0) {
    return RefusedLine(name, line,
                       "text after the eighth line; an input data file holds exactly 8 lines");
  }
  return read;
}

}  // namespace

FileRead ReadFile(const std::string& path, std::string_view shownName) {
  const std::string name(shownName);
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) {
    return Refused(name + " is a folder, not an input data file");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return Refused("cannot open the input data file " + name + ": " + std::strerror(errno));
  return ReadLines(*in.rdbuf(), name);
}

FileRead ReadText(std::string_view text, std::string_view shownName) {
  std::stringbuf buffer{std::string(text), std::ios::in};
  return ReadLines(buffer, std::string(shownName));
}

}  // namespace deruvive::datafile

// How reading the dialog or the entry ended. Anything but kOk ends the
// program with `message` and a non-zero exit status; nothing exits from
// inside the readers.
#pragma once

#include <string>

namespace deruvive {

struct InputStatus {
  enum Kind { kOk, kEndOfInput, kFileError };
  Kind kind = kOk;
  std::string message;

  bool ok() const { return kind == kOk; }
  static InputStatus Ok() { return {}; }
  static InputStatus EndOfInput(std::string text) { return {kEndOfInput, std::move(text)}; }
  static InputStatus FileError(std::string text) { return {kFileError, std::move(text)}; }
};

}  // namespace deruvive

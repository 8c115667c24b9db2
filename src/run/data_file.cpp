#include "run/data_file.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "evaluation/validation.h"
#include "numeric/fixed_field.h"
#include "run/input_line.h"

namespace deruvive {
namespace {

constexpr int kSavedDecimals = 5;

// Reads `text` back as the entry would read a word of the file.
bool ReadsBackAs(const std::string& text, float& value) {
  InputLine line;
  line.text.fill(' ');
  text.copy(line.text.data(), line.text.size());
  if (!NextWord(line)) return false;
  const NumberWord number = ParseReal(line);
  value = number.value;
  return number.valid;
}

std::string PadTo(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

}  // namespace

bool InAcceptedRange(float value, ValueRange range) {
  switch (range) {
    case ValueRange::kAny:
      return IsValidCurveValue(value);
    case ValueRange::kCurveB:
      return IsValidCurveB(value);
    case ValueRange::kCorrelation:
      // Below 0.999999 in magnitude too: the bivariate normal routine refuses
      // a correlation that large.
      return IsValidCorrelation(value);
    case ValueRange::kPositive:
      return value > 0.0f;
    case ValueRange::kFraction:
      return IsValidFpf(value);
  }
  return false;
}

std::optional<SavedValue> SavedField(float value, int width, ValueRange range, float above) {
  for (int decimals = kSavedDecimals; decimals <= kMostFixedDecimals; ++decimals) {
    const std::string text = FormatFNarrowest(value, decimals);
    float readBack = 0.0f;
    if (!text.empty() && ReadsBackAs(text, readBack) && InAcceptedRange(readBack, range) &&
        readBack > above) {
      return SavedValue{PadTo(text, width), readBack};
    }
  }
  return std::nullopt;
}

std::string WriteDataFileLine(int fileDescriptor, const std::string& line) {
  const std::string record = line + "\n";
  std::size_t written = 0;
  while (written < record.size()) {
    const ssize_t n = ::write(fileDescriptor, record.data() + written, record.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::strerror(errno);
    written += static_cast<std::size_t>(n);
  }
  // On the disk before the next item is asked for: a program stopped, or a
  // machine that goes down, during the entry keeps every accepted line.
  if (::fdatasync(fileDescriptor) != 0 && errno != EINVAL) return std::strerror(errno);
  return "";
}

}  // namespace deruvive

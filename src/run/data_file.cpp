#include "run/data_file.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>

#include "numeric/fixed_field.h"
#include "run/input_line.h"

namespace deruvive {
namespace {

constexpr int kSavedDecimals = 5;
// The bivariate normal routine refuses a correlation of this magnitude or
// more, which would leave every cell probability of the run undefined; the
// entry refuses it like any other correlation out of range.
constexpr float kCorrelationLimit = 0.999999f;
constexpr int kMostDecimals = 9;

// Reads `text` back as the entry would read a word of the file.
bool ReadsBackAs(const std::string& text, float& value) {
  const InputLine saved = inputLine;
  inputLine.text.fill(' ');
  text.copy(inputLine.text.data(), inputLine.text.size());
  int32_t noWord = 0;
  int32_t invalid = 0;
  NextWord(noWord);
  if (noWord == 0) ParseReal(value, invalid);
  inputLine = saved;
  return noWord == 0 && invalid == 0;
}

std::string PadTo(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

}  // namespace

bool InAcceptedRange(float value, ValueRange range) {
  switch (range) {
    case ValueRange::kAny:
      return std::isfinite(value);
    case ValueRange::kCorrelation:
      return value > -1.0f && value < 1.0f && std::fabs(value) < kCorrelationLimit;
    case ValueRange::kPositive:
      return value > 0.0f;
    case ValueRange::kFraction:
      return value > 0.0f && value < 1.0f;
  }
  return false;
}

std::optional<SavedValue> SavedField(float value, int width, ValueRange range, float above) {
  for (int decimals = kSavedDecimals; decimals <= kMostDecimals; ++decimals) {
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

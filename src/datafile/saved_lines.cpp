/*
 * Formats study parameters as text lines and parses each field back before accepting it, so a line
 * carries both its text and the values a later run gets. SavedField adds decimals until the parsed
 * value passes its checks, and the curve, correlation, ratio and FPF lines are built from its
 * results; CategoryLine formats its integer without that check. One field that cannot be saved
 * leaves the whole line empty, while a line that is only too wide keeps its text and values beside
 * the fault.
 */
#include "datafile/saved_lines.h"

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "evaluation/validation.h"
#include "input/number_word.h"
#include "numeric/fixed_field.h"

namespace deruvive::datafile {
namespace {

constexpr int kSavedDecimals = 5;
constexpr const char* kSeparator = "  ";

// Reads `text`, one field without blanks, back as the entry reads a word of
// the file.
std::optional<float> ReadBack(const std::string& text) {
  const NumberWord number = ParseNumberWord(text);
  if (!number.valid) return std::nullopt;
  return number.value;
}

// Right-aligns the text in its field. Text at or over the width is returned whole, and that test
// also keeps the unsigned subtraction from wrapping.
std::string PadTo(const std::string& text, int width) {
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

// A line whose values were all saved: refused only when it is too wide.
SavedLine Checked(std::string text, std::vector<float> values) {
  // For FPFs, nine 7-character fields and their eight separators take 79 columns and fit; a tenth
  // makes 88 and is refused.
  const bool fits = text.size() <= static_cast<std::size_t>(kLineColumns);
  return {std::move(text), fits ? SavedLine::kNone : SavedLine::kPastLastColumn, std::move(values)};
}

SavedLine Unsaved() {
  return {"", SavedLine::kUnsavedValue, {}};
}

// Two blanks before each value: the layout of lines 1 to 4.
SavedLine IndentedLine(std::initializer_list<std::pair<float, ValueRange>> values) {
  std::string text;
  std::vector<float> readBack;
  for (const auto& [value, range] : values) {
    const std::optional<SavedValue> saved = SavedField(value, kPairField, range);
    if (!saved) return Unsaved();
    text += kSeparator + saved->text;
    readBack.push_back(saved->readBack);
  }
  return Checked(std::move(text), std::move(readBack));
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
      return IsValidRatio(value);
    case ValueRange::kFraction:
      return IsValidFpf(value);
  }
  // Reached only by a value outside the enumerators, which is refused.
  return false;
}

// The text is judged by the number it parses to, not by `value`: with kCurveB, 0.000001 reads back
// as 0 at five decimals and is refused, then passes at six.
std::optional<SavedValue> SavedField(float value, int width, ValueRange range, float above) {
  for (int decimals = kSavedDecimals; decimals <= kMostFixedDecimals; ++decimals) {
    const std::string text = FormatFNarrowest(value, decimals);
    if (text.empty()) continue;
    const std::optional<float> readBack = ReadBack(text);
    if (readBack && InAcceptedRange(*readBack, range) && *readBack > above) {
      return SavedValue{PadTo(text, width), *readBack};
    }
  }
  return std::nullopt;
}

SavedLine CurveLine(float a, float b) {
  // A 'B' that would be saved as 0 would not read back.
  return IndentedLine({{a, ValueRange::kAny}, {b, ValueRange::kCurveB}});
}

SavedLine CorrelationLine(float rNegative, float rPositive) {
  return IndentedLine(
      {{rNegative, ValueRange::kCorrelation}, {rPositive, ValueRange::kCorrelation}});
}

SavedLine RatioLine(float ratio) {
  return IndentedLine({{ratio, ValueRange::kPositive}});
}

std::string CategoryLine(int categories) {
  return kSeparator + FormatI(categories, 2);
}

SavedLine FpfLine(std::span<const float> fpfs) {
  std::string text;
  std::vector<float> readBack;
  float above = 0.0f;
  for (std::size_t i = 0; i < fpfs.size(); ++i) {
    const std::optional<SavedValue> saved =
        SavedField(fpfs[i], kFpfField, ValueRange::kFraction, above);
    if (!saved) return Unsaved();
    if (i > 0) text += kSeparator;
    text += saved->text;
    // The bound is the value read back, not fpfs[i]: after 0.100001 is saved as 0.10000, 0.100002
    // would repeat it at five decimals and so takes six.
    above = saved->readBack;
    readBack.push_back(above);
  }
  return Checked(std::move(text), std::move(readBack));
}

std::string FileText(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

}  // namespace deruvive::datafile

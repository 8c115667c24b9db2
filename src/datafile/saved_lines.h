// The input data file: eight text lines holding the assumed parameters of one
// study, written by the dialog line by line as its items are accepted and by
// the planning command's fit as a whole, and read back by either program
// exactly like typed lines.
//
//   line 1  2 blanks, aX F(8.5), 2 blanks, bX F(8.5)
//   line 2  the same with aY, bY
//   line 3  the same with rNegative, rPositive
//   line 4  2 blanks, ratio F(8.5)
//   line 5  2 blanks, KX I(2)
//   line 6  fpfX(2) F(7.5), then 2 blanks and F(7.5) for each of fpfX(3..KX)
//   line 7  as line 5 with KY
//   line 8  as line 6 with fpfY
//
// A value that does not fit its field is written in the narrowest wider
// fixed-point field instead, and a value whose five decimals would not read
// back as an acceptable value (for an FPF: one above the FPF saved before it
// on the line) gets as many more decimals as it needs: the reader splits
// lines on blanks, so the file reads back as long as every line keeps within
// the 80 columns that are read. A line that cannot be saved so is refused.
//
// Everything here is a function of its arguments: no I/O, no state.
#pragma once

#include <array>
#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace deruvive::datafile {

inline constexpr std::size_t kLines = 8;
inline constexpr int kPairField = 8;  // F(8.5): the pairs and the ratio
inline constexpr int kFpfField = 7;   // F(7.5): the FPFs

// The eight lines of a file, in their order, each without its line end.
using Lines = std::array<std::string, kLines>;

// The range checks of the entry: what a typed value, or a value read back
// from a file, must satisfy to be accepted, each the model's rule of
// evaluation/validation.h. kAny is an 'A' value, kCurveB a 'B' value,
// kPositive the ratio, kFraction an FPF.
enum class ValueRange { kAny, kCurveB, kCorrelation, kPositive, kFraction };

// True when `value` is acceptable for `range`.
bool InAcceptedRange(float value, ValueRange range);

// A value as saved: the text of its field and the value a later run reads.
struct SavedValue {
  std::string text;
  float readBack = 0.0f;
};

// `value` as saved in a field of `width` with 5 decimals, or nothing when no
// fixed-point form of up to 9 decimals reads back as an acceptable value
// greater than `above`.
std::optional<SavedValue> SavedField(float value, int width, ValueRange range,
                                     float above = -std::numeric_limits<float>::infinity());

// One line of the file, or why it cannot be saved so that it reads back.
struct SavedLine {
  enum Fault {
    kNone,
    kUnsavedValue,    // a value has no field that reads back as acceptable
    kPastLastColumn,  // every value has, but the line is wider than the 80 columns read
  };
  std::string text;  // the line, when fault is kNone or kPastLastColumn
  Fault fault = kNone;
  // The values a later run reads back from the line, in their order (as
  // SavedValue::readBack), when fault is kNone or kPastLastColumn.
  std::vector<float> values;
  bool ok() const { return fault == kNone; }
};

// Lines 1 and 2: the 'A' (any value) and 'B' (above 0) of a curve.
SavedLine CurveLine(float a, float b);
// Line 3: the correlations of the actually negative and positive cases.
SavedLine CorrelationLine(float rNegative, float rPositive);
// Line 4: the ratio of actually positive to actually negative cases.
SavedLine RatioLine(float ratio);
// Lines 5 and 7: the number of categories of a condition.
std::string CategoryLine(int categories);
// Lines 6 and 8: the K - 1 FPFs of a condition, in their order; each must
// read back above the one before it.
SavedLine FpfLine(std::span<const float> fpfs);

// The bytes of the file: each line and its line end.
std::string FileText(const Lines& lines);

}  // namespace deruvive::datafile

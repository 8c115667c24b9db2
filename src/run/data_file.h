// The input data file: eight text lines holding the assumed parameters of one
// run, written line by line as the items are accepted and read back by a
// later run exactly like typed lines.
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
// the 80 columns that are read. A typed line that cannot be saved so is
// refused.
#pragma once

#include <limits>
#include <optional>
#include <string>

namespace deruvive {

// The range checks of the entry: what a typed value, or a value read back
// from a file, must satisfy to be accepted.
// kAny is an 'A' value, kCurveB a 'B' value.
enum class ValueRange { kAny, kCurveB, kCorrelation, kPositive, kFraction };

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

// True when `value` is acceptable for `range`.
bool InAcceptedRange(float value, ValueRange range);

// Writes one line and its line end to the open new data file at once and
// forces it to the disk, so that an interrupted entry leaves exactly the lines
// accepted so far. Returns an error text, empty on success.
std::string WriteDataFileLine(int fileDescriptor, const std::string& line);

}  // namespace deruvive

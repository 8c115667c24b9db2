// Fixed-width numeric fields, as the screen, the report and the input data
// file show them.
//
//   I(w):   an integer right-aligned in w columns.
//   F(w.d): a real rounded to d decimals, right-aligned in w columns; a minus
//           sign before a value below zero (even one that rounds to zero),
//           none before zero itself; no 0 before the point when the rounded
//           magnitude is below 1.
//
// Rounding is to the nearest printable value, a value exactly halfway going
// away from zero (0.0625 in F(5.3) is .063), decided on the exact binary
// value. A value too wide for its field, or not finite, fills the field with
// asterisks.
#pragma once

#include <string>

namespace deruvive {

// The most decimals an F field is written with.
inline constexpr int kMostFixedDecimals = 9;

std::string FormatI(long long value, int width);
std::string FormatF(float value, int width, int decimals);

// The same fields written at `out`, exactly `width` characters (width >= 0);
// each returns the end of what it wrote.
char* PutI(char* out, long long value, int width);
char* PutF(char* out, float value, int width, int decimals);

// The same fields appended to `text`, for lines built piece by piece.
void AppendI(std::string& text, long long value, int width);
void AppendF(std::string& text, float value, int width, int decimals);

// The F(w.d) text of `value` without padding: the narrowest field in which it
// fits ("" for a value that is not finite).
std::string FormatFNarrowest(float value, int decimals);

}  // namespace deruvive

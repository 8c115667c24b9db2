// What the power computations share: widening a stored 32-bit value to the
// 64 bits its arithmetic is carried in, and the check that a working value is
// finite (an overflow from extreme parameters makes a power uncomputable).
// Internal to src/power.
#pragma once

#include <cmath>
#include <initializer_list>

namespace deruvive {

// A 32-bit value widened exactly to 64 bits.
inline double Wide(float x) {
  return static_cast<double>(x);
}

inline bool AllFinite(std::initializer_list<float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace deruvive

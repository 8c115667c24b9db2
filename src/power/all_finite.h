// A check shared by the power computations: a working value that is not
// finite (an overflow from extreme parameters) makes a power uncomputable.
// Internal to src/power.
#pragma once

#include <cmath>
#include <initializer_list>

namespace deruvive {

inline bool AllFinite(std::initializer_list<float> values) {
  for (const float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace deruvive

// The values of a model as given, before MakeModel checks them: both
// binormal curves, both correlations, the ratio of the cases and each
// condition's FPFs, all 32-bit (the report's arithmetic computes with them).
// Part of the installed interface, so it includes nothing but the standard
// library.
#pragma once

#include <vector>

namespace deruvive::model {

// The binormal 'A' and 'B' of one condition's curve.
struct Curve {
  float a = 0.0f;
  float b = 1.0f;
};

// The values of a model as given, unchecked.
struct ModelValues {
  Curve x, y;
  float rNegative = 0.0f;  // over the actually negative cases
  float rPositive = 0.0f;  // over the actually positive cases
  float ratio = 1.0f;      // actually positive per actually negative case
  // The K - 1 FPFs of each condition, strictly increasing.
  std::vector<float> fpfX, fpfY;
};

}  // namespace deruvive::model

// The standard normal distribution in single precision: the quantile
// (Abramowitz and Stegun 26.2.23) and the distribution function
// (Abramowitz and Stegun 26.2.17), each with the density at the deviate.
#pragma once

#include "records/core_status.h"

namespace deruvive {

// Stands for an infinite deviate and marks the undefined outputs of a failed call.
inline constexpr float kOverflowValue = 9.9999E37f;

struct QuantileResult {
  float x;            // deviate with lower-tail probability p
  float density;      // standard normal density at x
  CoreStatus status;  // kOk, or kProbabilityOutOfRange for p outside [0, 1]
};

struct CdfResult {
  float p;        // lower-tail probability Phi(x)
  float density;  // standard normal density at x
};

QuantileResult NormalQuantile(float p);
CdfResult NormalCdf(float x);

}  // namespace deruvive

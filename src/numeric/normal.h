// The standard normal distribution in single precision: the quantile
// (Abramowitz and Stegun 26.2.23) and the distribution function
// (Abramowitz and Stegun 26.2.17), each with the density at the deviate.
#pragma once

#include <span>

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

// NormalCdf(x[i]) into result[i] for every i (the spans of equal size): the
// same values, each formed by the same operations, in two passes over all the
// arguments, so that the divisions and exponentials of different arguments
// overlap instead of each waiting for the one before.
void NormalCdfs(std::span<const float> x, std::span<CdfResult> result);

}  // namespace deruvive

// The lower-orthant probability of a standard bivariate normal pair through
// Owen's T function, and the one-line error report of a numerical routine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/core_status.h"

namespace deruvive {

// Owen's T function T(h, a).
float OwenT(float h, float a);

struct BivariateNormalResult {
  float p;            // P(X <= x, Y <= y); 0 when status is not kOk
  CoreStatus status;  // kOk, or kCorrelationLimit when |rho| >= 0.999999
};

// P(X <= x, Y <= y) for a standard bivariate normal pair with correlation rho.
BivariateNormalResult MDBNOR(float x, float y, float rho);

// The IMSL error code that stands for kCorrelationLimit in MDBNOR's error record.
inline constexpr int32_t kMdbnorCorrelationLimitIer = 129;

// The error record for code ier raised by the routine `name` (6 characters),
// its first character the carriage control, for the caller to write.
std::string UERTST(int32_t ier, std::string_view name);

}  // namespace deruvive

// The lower-orthant probability of a standard bivariate normal pair through
// Owen's T function, and the one-line error report of a numerical routine.
#pragma once

#include <array>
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

// --- a grid of MDBNOR calls -------------------------------------------------

// At most this many deviates on each axis of a grid: the KX - 1 finite
// boundaries of up to 10 categories.
inline constexpr int kMaxGridPoints = 9;

// One axis of a grid: the deviates x[0..count-1] and Phi at each, as
// NormalCdf gives it (the caller has it already).
struct GridAxis {
  int count = 0;
  std::array<float, kMaxGridPoints> x{};
  std::array<float, kMaxGridPoints> phi{};
};

struct BivariateNormalGrid {
  CoreStatus status = CoreStatus::kOk;  // kCorrelationLimit: every call failed
  std::array<std::array<float, kMaxGridPoints>, kMaxGridPoints> p{};  // [i][j]
};

// MDBNOR(x.x[i], y.x[j], rho) for every i and j, with the same bits. What the
// calls share is formed once (1 / sqrt(1 - rho^2), Phi and exp(-h^2 / 2) at
// each deviate), and the Owen's T series of all of them run together, four at
// a time, so that their divisions overlap.
BivariateNormalGrid MDBNORGrid(const GridAxis& x, const GridAxis& y, float rho);

// The IMSL error code that stands for kCorrelationLimit in MDBNOR's error record.
inline constexpr int32_t kMdbnorCorrelationLimitIer = 129;

// The error record for code ier raised by the routine `name` (6 characters),
// its first character the carriage control, for the caller to write.
std::string UERTST(int32_t ier, std::string_view name);

}  // namespace deruvive

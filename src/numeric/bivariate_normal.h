// The lower-orthant probability of a standard bivariate normal pair through
// Owen's T function, and the one-line error report of a numerical routine.
#pragma once

#include <cstdint>
#include <string_view>

namespace deruvive {

// Owen's T function T(h, a).
float OwenT(float h, float a);

// P(X <= x, Y <= y) for a standard bivariate normal pair with correlation rho.
// Returns ier: 0 on success, 129 when |rho| >= 0.999999, in which case p is
// left as it was and the error record is written.
int32_t MDBNOR(float x, float y, float rho, float& p);

// Writes the error record for code ier raised by the routine `name` (6 characters).
void UERTST(int32_t ier, std::string_view name);

}  // namespace deruvive

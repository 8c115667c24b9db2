// In-place inversion of a symmetric positive definite matrix in packed
// symmetric storage by Cholesky factorisation, with a loss-of-significance test.
//
// status: 0 the inverse is in a; -1 n < 1 or not positive definite (no
// inverse); k > 0 the radicand of step k + 1 was positive but not above
// |eps * a(k+1, k+1)| (the inverse is still produced).
#pragma once

#include <cstdint>

namespace deruvive {

void FactorSymmetric(float* a, int32_t n, float eps, int32_t& status);
void InvertSymmetric(float* a, int32_t n, float eps, int32_t& status);

}  // namespace deruvive

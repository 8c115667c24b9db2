// In-place inversion of a symmetric positive definite matrix in packed
// symmetric storage by Cholesky factorisation, with a loss-of-significance test.
//
// The outcome: kOk, the inverse is in a; kNoInverse, n < 1 or not positive
// definite; kLossOfSignificance with step k, the radicand of step k + 1 was
// positive but not above |eps * a(k+1, k+1)| (the inverse is still produced).
// The order n is at most kMaxParameters (24), that of the information matrix.
#pragma once

#include <cstdint>

#include "records/information_matrix.h"

namespace deruvive {

InversionOutcome FactorSymmetric(float* a, int32_t n, float eps);
InversionOutcome InvertSymmetric(float* a, int32_t n, float eps);

}  // namespace deruvive

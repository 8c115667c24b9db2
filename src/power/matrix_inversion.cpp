// Inversion of a symmetric positive definite matrix in packed symmetric
// storage, in place, with a test for loss of significance.
//
// Method: Cholesky factorisation A = T'T with T upper triangular, then
// U = T^-1 by back substitution row by row from the bottom, then
// A^-1 = U U' (the scheme of the IBM System/360 Scientific Subroutine Package
// routines MFSD and SINV).
//
// Precision: the elements are 32-bit floats. Every sum of products is
// accumulated in double, each product formed from the two floats widened to
// double (so it is exact); the square root of a pivot and its reciprocal are
// doubles; every element is rounded to float when it is stored back.
//
// Accuracy: the loss-of-significance test flags the first step k + 1 whose
// radicand is positive but not above tol = |eps A(k+1, k+1)| (A as passed):
// there about -log10(eps) decimal digits of that pivot have cancelled away.
//
// Special values (outcome):
//   n < 1                      -> kNoInverse, A untouched
//   a radicand <= 0            -> kNoInverse, A partly overwritten
//   0 < radicand <= tol        -> kLossOfSignificance, step k (the first such
//                                 step is k + 1), inverse in A
//   otherwise                  -> kOk, inverse in A
#include "power/matrix_inversion.h"

#include <cmath>
#include <cstddef>

namespace deruvive {
namespace {

// Element (i, j), i <= j, 1-based, of a packed upper triangle.
float& At(float* a, int32_t i, int32_t j) {
  return a[static_cast<std::size_t>(i + j * (j - 1) / 2 - 1)];
}

double Wide(float x) {
  return static_cast<double>(x);
}

// The radicand of the diagonal (i = k) or the numerator of T(k, i) (i > k):
// A(k, i) - (T(k-1, k) T(k-1, i) + ... + T(1, k) T(1, i)).
double FactorSum(float* a, int32_t k, int32_t i) {
  double products = 0.0;
  for (int32_t l = k - 1; l >= 1; --l) products += Wide(At(a, l, k)) * Wide(At(a, l, i));
  return Wide(At(a, k, i)) - products;
}

// U(r, c) = -(T(r, r+1) U(r+1, c) + ... + T(r, c) U(c, c)) d, for c > r.
double InverseFactorElement(float* a, int32_t r, int32_t c, double d) {
  double products = 0.0;
  for (int32_t l = r + 1; l <= c; ++l) products += Wide(At(a, r, l)) * Wide(At(a, l, c));
  return -products * d;
}

// A^-1(i, k) = U(i, k) U(k, k) + U(i, k+1) U(k, k+1) + ... + U(i, n) U(k, n).
double ProductElement(float* a, int32_t n, int32_t i, int32_t k) {
  double products = 0.0;
  for (int32_t l = k; l <= n; ++l) products += Wide(At(a, i, l)) * Wide(At(a, k, l));
  return products;
}

}  // namespace

InversionOutcome FactorSymmetric(float* a, int32_t n, float eps) {
  if (n < 1) return {CoreStatus::kNoInverse, 0};
  InversionOutcome outcome;
  for (int32_t k = 1; k <= n; ++k) {
    const float tol = std::fabs(eps * At(a, k, k));
    double reciprocal = 0.0;
    for (int32_t i = k; i <= n; ++i) {
      const double sum = FactorSum(a, k, i);
      if (i > k) {
        At(a, k, i) = static_cast<float>(sum * reciprocal);
        continue;
      }
      if (sum - Wide(tol) <= 0.0) {
        if (sum <= 0.0) return {CoreStatus::kNoInverse, 0};
        // Only the first loss is recorded, as step k - 1; with eps < 1 none
        // can occur at step 1, and one there would read as step 0, no loss.
        if (outcome.status == CoreStatus::kOk && k > 1) {
          outcome = {CoreStatus::kLossOfSignificance, k - 1};
        }
      }
      const double pivot = std::sqrt(sum);
      At(a, k, k) = static_cast<float>(pivot);
      reciprocal = 1.0 / pivot;
    }
  }
  return outcome;
}

InversionOutcome InvertSymmetric(float* a, int32_t n, float eps) {
  const InversionOutcome outcome = FactorSymmetric(a, n, eps);
  if (outcome.status == CoreStatus::kNoInverse) return outcome;

  // U = T^-1, from the bottom row up; row r still holds T right of column c
  // while U(r, c) is formed, and the rows below already hold U.
  for (int32_t r = n; r >= 1; --r) {
    const double d = 1.0 / Wide(At(a, r, r));
    At(a, r, r) = static_cast<float>(d);
    for (int32_t c = n; c >= r + 1; --c) {
      At(a, r, c) = static_cast<float>(InverseFactorElement(a, r, c, d));
    }
  }

  // A^-1 = U U', from the top row down; (i, k) overwrites U(i, k) after the
  // last product that reads it.
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t k = i; k <= n; ++k) At(a, i, k) = static_cast<float>(ProductElement(a, n, i, k));
  }
  return outcome;
}

}  // namespace deruvive

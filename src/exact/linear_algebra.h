// Fixed-capacity vectors and square matrices of the model's parameters, and
// the Cholesky factorisation, solution and inversion of a symmetric positive
// definite matrix, in double precision.
//
// Method: the Cholesky factorisation A = L L' by rows (Golub and Van Loan,
// Matrix Computations, 4th ed., Algorithm 4.2.1), forward and back
// substitution, and A^-1 = L^-T L^-1 from the inverse of the triangular factor.
//
// Accuracy: backward stable; the inverse is accurate to about the condition
// number of A times 1E-16. The smallest ratio of a radicand to the diagonal
// element it came from is reported: it is scale-free (unchanged by scaling a
// parameter) and 1 / it bounds the growth of the inverse's diagonal.
//
// Special values: a radicand not above kPivotTolerance times its diagonal
// element, or NaN, stops the factorisation with kNotPositiveDefinite; the
// results are then NaN. Size 0 is an empty matrix and succeeds.
#pragma once

#include <array>
#include <cstddef>

#include "exact/status.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::exact {

// A radicand at or below this fraction of its diagonal element leaves fewer
// than about two significant digits of double in the pivot: singular.
inline constexpr double kPivotTolerance = 1.0E-14;

struct Vector {
  int size = 0;
  std::array<double, kMaxParameters> element{};

  double operator[](int i) const { return element[static_cast<std::size_t>(i)]; }
  double& operator[](int i) { return element[static_cast<std::size_t>(i)]; }
};

// Row-major, the leading size x size block in use.
struct Matrix {
  int size = 0;
  std::array<double, kMaxParameters * kMaxParameters> element{};

  double operator()(int row, int column) const {
    return element[static_cast<std::size_t>(row * kMaxParameters + column)];
  }
  double& operator()(int row, int column) {
    return element[static_cast<std::size_t>(row * kMaxParameters + column)];
  }
};

// Two doubles as one vector, for sums formed side by side: each lane is one
// IEEE product, sum or quotient, as in scalar code (without contraction, and
// of the same bits at every optimisation level, where the compiler's own
// vectoriser is not used).
using DoublePair = double __attribute__((vector_size(2 * sizeof(double))));

Vector ZeroVector(int size);
Matrix ZeroMatrix(int size);
// A matrix of `size` whose every element is NaN: the value of one that
// cannot be computed, so that no use of it passes for a number.
Matrix NanMatrix(int size);

struct CholeskyFactor {
  Status status = Status::kOk;
  double smallestPivotRatio = 1.0;  // min over steps of radicand / diagonal element
  Matrix lower;                     // L, zero above the diagonal
};

CholeskyFactor CholeskyFactorOf(const Matrix& a);
// x with A x = b, from the factor of A (NaN when the factor failed).
Vector SolveFactored(const CholeskyFactor& factor, const Vector& b);

struct InversionResult {
  Status status = Status::kOk;
  double smallestPivotRatio = 1.0;
  Matrix inverse;
};

InversionResult InvertPositiveDefinite(const Matrix& a);

}  // namespace deruvive::exact

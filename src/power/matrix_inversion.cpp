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
// Speed, with the same bits:
//   - the sums of one row of T, U or A^-1 are independent of each other, so
//     they are formed kBlock at a time, each in its own accumulator and
//     adding its products in the order the method gives; the block lets the
//     additions of different sums overlap instead of each waiting for the
//     one before;
//   - every element is widened to double once, when it is stored, into two
//     copies, by columns and by rows, that the sums read along their column
//     or row (the widening of a float is exact, so the copies hold the very
//     operands the method multiplies).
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

#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

namespace deruvive {
namespace {

// Sums formed together; rows shorter than a block are finished one by one.
constexpr int32_t kBlock = 4;

// The position before column j of a packed upper triangle, j (j - 1) / 2 - 1,
// for j = 1..24: a table, so that finding an element takes no multiplication.
constexpr std::array<int32_t, kMaxParameters + 1> kColumnBase = [] {
  std::array<int32_t, kMaxParameters + 1> base{};
  for (int32_t j = 1; j <= kMaxParameters; ++j) {
    base[static_cast<std::size_t>(j)] = j * (j - 1) / 2 - 1;
  }
  return base;
}();

// The packed upper triangle being worked on, with every element also held
// widened to double twice, column by column and row by row, so that a sum
// along a column or along a row reads neighbouring doubles. Elements (i, j),
// i <= j, 1-based; a copy holds only the elements stored so far.
class Triangle {
 public:
  Triangle(float* a, int32_t n) : a_(a) {
    for (int32_t j = 1; j <= n; ++j) {
      for (int32_t i = 1; i <= j; ++i) Widen(i, j, a_[Slot(i, j)]);
    }
  }
  // Element (i, j) read along column j, and read along row i.
  double operator()(int32_t i, int32_t j) const { return byColumn_[Index(j)][Index(i)]; }
  double Row(int32_t i, int32_t j) const { return byRow_[Index(i)][Index(j)]; }
  // Rounds the value to float, as the method stores it.
  void Store(int32_t i, int32_t j, double value) {
    const float stored = static_cast<float>(value);
    a_[Slot(i, j)] = stored;
    Widen(i, j, stored);
  }
  float Stored(int32_t i, int32_t j) const { return a_[Slot(i, j)]; }

 private:
  static std::size_t Index(int32_t i) { return static_cast<std::size_t>(i); }
  static std::size_t Slot(int32_t i, int32_t j) {
    return static_cast<std::size_t>(i + kColumnBase[Index(j)]);
  }
  void Widen(int32_t i, int32_t j, float stored) {
    byColumn_[Index(j)][Index(i)] = static_cast<double>(stored);
    byRow_[Index(i)][Index(j)] = static_cast<double>(stored);
  }
  using Square = std::array<std::array<double, kMaxParameters + 1>, kMaxParameters + 1>;
  float* a_;
  Square byColumn_, byRow_;  // not cleared: only stored elements are read
};

// Step k of the factorisation for the W columns i..i+W-1 right of the
// diagonal: T(k, i) = (A(k, i) - (T(k-1, k) T(k-1, i) + ... + T(1, k) T(1, i)))
// times the reciprocal of the pivot.
template <int32_t W>
void FactorRowBlock(Triangle& a, int32_t k, int32_t i, double reciprocal) {
  std::array<double, W> products{};
  for (int32_t l = k - 1; l >= 1; --l) {
    const double t = a(l, k);
    for (int32_t q = 0; q < W; ++q) products[q] += t * a(l, i + q);
  }
  for (int32_t q = 0; q < W; ++q) a.Store(k, i + q, (a(k, i + q) - products[q]) * reciprocal);
}

// The radicand of step k: A(k, k) - (T(k-1, k)^2 + ... + T(1, k)^2).
double Radicand(const Triangle& a, int32_t k) {
  double products = 0.0;
  for (int32_t l = k - 1; l >= 1; --l) products += a(l, k) * a(l, k);
  return a(k, k) - products;
}

// U(r, c) = -(T(r, r+1) U(r+1, c) + ... + T(r, c) U(c, c)) d for the W columns
// c = last-W+1..last: the products up to column last-W+1 are common to all W,
// then each sum goes on alone, in the same order, to its own column. Row r
// still holds T in these columns while they are formed.
template <int32_t W>
void InverseRowBlock(Triangle& a, int32_t r, int32_t last, double d) {
  const int32_t first = last - W + 1;
  std::array<double, W> products{};
  for (int32_t l = r + 1; l <= first; ++l) {
    const double t = a.Row(r, l);
    for (int32_t q = 0; q < W; ++q) products[q] += t * a(l, first + q);
  }
  for (int32_t q = 1; q < W; ++q) {
    for (int32_t l = first + 1; l <= first + q; ++l) products[q] += a.Row(r, l) * a(l, first + q);
  }
  for (int32_t q = 0; q < W; ++q) a.Store(r, first + q, -products[q] * d);
}

// A^-1(i, k) = U(i, k) U(k, k) + U(i, k+1) U(k, k+1) + ... + U(i, n) U(k, n) for
// the W columns k..k+W-1: each sum first adds its own products up to column
// k+W-2, then those from column k+W-1 on, common to all W. The elements
// (i, k..k+W-1) are written after all W sums are formed, which read them.
template <int32_t W>
void ProductRowBlock(Triangle& a, int32_t n, int32_t i, int32_t k) {
  std::array<double, W> products{};
  for (int32_t q = 0; q + 1 < W; ++q) {
    for (int32_t l = k + q; l <= k + W - 2; ++l) products[q] += a.Row(i, l) * a.Row(k + q, l);
  }
  for (int32_t l = k + W - 1; l <= n; ++l) {
    const double u = a.Row(i, l);
    for (int32_t q = 0; q < W; ++q) products[q] += u * a.Row(k + q, l);
  }
  for (int32_t q = 0; q < W; ++q) a.Store(i, k + q, products[q]);
}

// Row k of T right of the diagonal, kBlock columns at a time.
void FactorRow(Triangle& a, int32_t n, int32_t k, double reciprocal) {
  int32_t i = k + 1;
  for (; i + kBlock - 1 <= n; i += kBlock) FactorRowBlock<kBlock>(a, k, i, reciprocal);
  for (; i <= n; ++i) FactorRowBlock<1>(a, k, i, reciprocal);
}

// Row r of U right of the diagonal, from column n down, kBlock at a time.
void InverseRow(Triangle& a, int32_t n, int32_t r, double d) {
  int32_t c = n;
  for (; c - kBlock + 1 >= r + 1; c -= kBlock) InverseRowBlock<kBlock>(a, r, c, d);
  for (; c >= r + 1; --c) InverseRowBlock<1>(a, r, c, d);
}

// Row i of A^-1 from the diagonal on, kBlock columns at a time.
void ProductRow(Triangle& a, int32_t n, int32_t i) {
  int32_t k = i;
  for (; k + kBlock - 1 <= n; k += kBlock) ProductRowBlock<kBlock>(a, n, i, k);
  for (; k <= n; ++k) ProductRowBlock<1>(a, n, i, k);
}

InversionOutcome Factor(Triangle& a, int32_t n, float eps) {
  InversionOutcome outcome;
  for (int32_t k = 1; k <= n; ++k) {
    const float tol = std::fabs(eps * a.Stored(k, k));
    const double sum = Radicand(a, k);
    if (sum - static_cast<double>(tol) <= 0.0) {
      if (sum <= 0.0) return {CoreStatus::kNoInverse, 0};
      // Only the first loss is recorded, as step k - 1; with eps < 1 none
      // can occur at step 1, and one there would read as step 0, no loss.
      if (outcome.status == CoreStatus::kOk && k > 1) {
        outcome = {CoreStatus::kLossOfSignificance, k - 1};
      }
    }
    const double pivot = std::sqrt(sum);
    a.Store(k, k, pivot);
    FactorRow(a, n, k, 1.0 / pivot);
  }
  return outcome;
}

}  // namespace

InversionOutcome FactorSymmetric(float* a, int32_t n, float eps) {
  assert(n <= kMaxParameters);
  if (n < 1) return {CoreStatus::kNoInverse, 0};
  Triangle triangle(a, n);
  return Factor(triangle, n, eps);
}

InversionOutcome InvertSymmetric(float* a, int32_t n, float eps) {
  assert(n <= kMaxParameters);
  if (n < 1) return {CoreStatus::kNoInverse, 0};
  Triangle t(a, n);
  const InversionOutcome outcome = Factor(t, n, eps);
  if (outcome.status == CoreStatus::kNoInverse) return outcome;

  // U = T^-1, from the bottom row up; row r still holds T right of column c
  // while U(r, c) is formed, and the rows below already hold U.
  for (int32_t r = n; r >= 1; --r) {
    const double d = 1.0 / t(r, r);
    t.Store(r, r, d);
    InverseRow(t, n, r, d);
  }

  // A^-1 = U U', from the top row down; (i, k) overwrites U(i, k) after the
  // last product that reads it.
  for (int32_t i = 1; i <= n; ++i) ProductRow(t, n, i);
  return outcome;
}

}  // namespace deruvive

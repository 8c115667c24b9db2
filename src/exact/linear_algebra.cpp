#include "exact/linear_algebra.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace deruvive::exact {
namespace {

// The sums formed side by side, four at a time, as two DoublePairs.
constexpr int kLanes = 4;
using Pair = DoublePair;

Pair PairAt(const Matrix& m, int row, int column) {
  Pair pair;
  std::memcpy(&pair, &m.element[static_cast<std::size_t>(row * kMaxParameters + column)],
              sizeof pair);
  return pair;
}

void StorePair(std::array<double, kMaxParameters>& to, int at, Pair pair) {
  std::memcpy(&to[static_cast<std::size_t>(at)], &pair, sizeof pair);
}

// W = L^-1, lower triangular, column by column downwards.
Matrix InverseOfLower(const Matrix& lower) {
  const int n = lower.size;
  Matrix w = ZeroMatrix(n);
  for (int j = 0; j < n; ++j) {
    w(j, j) = 1.0 / lower(j, j);
    for (int i = j + 1; i < n; ++i) {
      double sum = 0.0;
      for (int k = j; k < i; ++k) sum += lower(i, k) * w(k, j);
      w(i, j) = -sum / lower(i, i);
    }
  }
  return w;
}

}  // namespace

Vector ZeroVector(int size) {
  Vector v;
  v.size = size;
  return v;
}

Matrix ZeroMatrix(int size) {
  Matrix m;
  m.size = size;
  return m;
}

Matrix NanMatrix(int size) {
  Matrix m = ZeroMatrix(size);
  m.element.fill(std::nan(""));
  return m;
}

// Column by column: the pivot of column j, then every element below it. Each
// element is formed by the same operations as in the row-by-row order of
// Algorithm 4.2.1 (the same sum over k < j, in the same order, divided by the
// same pivot), so the factor keeps its bits; but the elements of a column
// do not depend on each other, so their sums are formed side by side, four
// at a time, from the rows of L' (the columns of L, contiguous). The lanes
// before row j, and past the last row, form sums that nothing reads. The
// pivots are met in the same order, so the first that fails, and the
// smallest ratio before it, are the same as well.
CholeskyFactor CholeskyFactorOf(const Matrix& a) {
  static_assert(kMaxParameters % kLanes == 0);
  const int n = a.size;
  CholeskyFactor factor;
  Matrix upper = ZeroMatrix(n);  // L'
  std::array<double, kMaxParameters> sum{};
  for (int j = 0; j < n; ++j) {
    const int first = j - j % kLanes;
    for (int block = first; block < n; block += kLanes) {
      Pair low{0.0, 0.0}, high{0.0, 0.0};
      for (int k = 0; k < j; ++k) {
        const double ljk = upper(k, j);
        const Pair l{ljk, ljk};
        low += PairAt(upper, k, block) * l;
        high += PairAt(upper, k, block + 2) * l;
      }
      StorePair(sum, block, low);
      StorePair(sum, block + 2, high);
    }
    const double radicand = a(j, j) - sum[j];
    const double ratio = radicand / a(j, j);
    // Written so that a NaN radicand fails as well.
    if (!(radicand > kPivotTolerance * a(j, j)) || !(a(j, j) > 0.0)) {
      factor.status = Status::kNotPositiveDefinite;
      factor.smallestPivotRatio = std::isnan(ratio) || a(j, j) <= 0.0 ? 0.0 : ratio;
      factor.lower = NanMatrix(n);
      return factor;
    }
    factor.smallestPivotRatio = std::min(factor.smallestPivotRatio, ratio);
    const double pivot = std::sqrt(radicand);
    upper(j, j) = pivot;
    for (int i = j + 1; i < n; ++i) upper(j, i) = (a(i, j) - sum[i]) / pivot;
  }
  factor.lower.size = n;  // zero above the diagonal from its construction
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) factor.lower(i, j) = upper(j, i);
  }
  return factor;
}

Vector SolveFactored(const CholeskyFactor& factor, const Vector& b) {
  const Matrix& lower = factor.lower;
  const int n = lower.size;
  Vector x = b;
  for (int i = 0; i < n; ++i) {  // L y = b
    double sum = x[i];
    for (int k = 0; k < i; ++k) sum -= lower(i, k) * x[k];
    x[i] = sum / lower(i, i);
  }
  for (int i = n - 1; i >= 0; --i) {  // L' x = y
    double sum = x[i];
    for (int k = i + 1; k < n; ++k) sum -= lower(k, i) * x[k];
    x[i] = sum / lower(i, i);
  }
  return x;
}

InversionResult InvertPositiveDefinite(const Matrix& a) {
  const CholeskyFactor factor = CholeskyFactorOf(a);
  InversionResult result;
  result.status = factor.status;
  result.smallestPivotRatio = factor.smallestPivotRatio;
  if (factor.status != Status::kOk) {
    result.inverse = NanMatrix(a.size);
    return result;
  }
  const Matrix w = InverseOfLower(factor.lower);
  const int n = a.size;
  result.inverse = ZeroMatrix(n);
  for (int i = 0; i < n; ++i) {
    for (int j = i; j < n; ++j) {  // (W' W)(i, j) = sum_{k >= j} W(k, i) W(k, j)
      double sum = 0.0;
      for (int k = j; k < n; ++k) sum += w(k, i) * w(k, j);
      result.inverse(i, j) = sum;
      result.inverse(j, i) = sum;
    }
  }
  return result;
}

}  // namespace deruvive::exact

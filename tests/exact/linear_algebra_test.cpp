// Cholesky factorisation, solution and inversion of symmetric matrices, with
// the positive-definiteness status.
#include "exact/linear_algebra.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

namespace deruvive::exact {
namespace {

// The number of rows sets the order, and each row must hold at least that many elements, since
// nothing here checks its length. An empty list gives order 0.
Matrix FromRows(const std::vector<std::vector<double>>& rows) {
  Matrix m = ZeroMatrix(static_cast<int>(rows.size()));
  for (int i = 0; i < m.size; ++i) {
    for (int j = 0; j < m.size; ++j) m(i, j) = rows[i][j];
  }
  return m;
}

// B'B + n I for a fixed dense B: symmetric positive definite, order n.
Matrix DenseSpd(int n) {
  Matrix b = ZeroMatrix(n), a = ZeroMatrix(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) b(i, j) = std::sin(1.0 + i + 2.0 * j);
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      double sum = i == j ? n : 0.0;
      for (int k = 0; k < n; ++k) sum += b(k, i) * b(k, j);
      // Elements (i, j) and (j, i) sum the same products in the same order, so the matrix is
      // symmetric to the last bit.
      a(i, j) = sum;
    }
  }
  return a;
}

TEST(InvertPositiveDefinite, SmallMatricesWithKnownInverses) {
  struct Row {
    const char* name;
    std::vector<std::vector<double>> matrix;
    Status status;
    std::vector<std::vector<double>> inverse;
    double tolerance;
  };
  const double d = 1e-12;
  // For order 2 the determinant is 4 * 3 - 2 * 2 = 8, so the inverse is (1/8) [[3, -2], [-2, 4]].
  // In the singular row the second radicand is about 1E-15, positive but only a few rounding units
  // of 1, and must still be refused. In the indefinite row it is 1 - 2 * 2 = -3.
  const std::array<Row, 5> rows{{
      {"order 1", {{4.0}}, Status::kOk, {{0.25}}, 0.0},
      {"order 2", {{4.0, 2.0}, {2.0, 3.0}}, Status::kOk, {{0.375, -0.25}, {-0.25, 0.5}}, 4e-16},
      // radicand d at step 2: (1/d) [[1 + d, -1], [-1, 1]], to about d^-1 1E-16.
      {"nearly singular",
       {{1.0, 1.0}, {1.0, 1.0 + d}},
       Status::kOk,
       {{(1.0 + d) / d, -1.0 / d}, {-1.0 / d, 1.0 / d}},
       1e-3 / d},
      {"singular to double precision",
       {{1.0, 1.0}, {1.0, 1.0 + 1e-15}},
       Status::kNotPositiveDefinite,
       {},
       0.0},
      {"indefinite", {{1.0, 2.0}, {2.0, 1.0}}, Status::kNotPositiveDefinite, {}, 0.0},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const InversionResult result = InvertPositiveDefinite(FromRows(row.matrix));
    ASSERT_EQ(result.status, row.status);
    // A failed inversion must show NaN rather than plausible numbers. These rows state no inverse,
    // so the loop below would index an empty vector without the continue.
    if (row.status != Status::kOk) {
      EXPECT_TRUE(std::isnan(result.inverse(0, 0)));
      continue;
    }
    for (int i = 0; i < result.inverse.size; ++i) {
      for (int j = 0; j < result.inverse.size; ++j) {
        EXPECT_NEAR(result.inverse(i, j), row.inverse[i][j], row.tolerance);
      }
    }
  }
}

TEST(InvertPositiveDefinite, SmallestPivotRatioIsReported) {
  // The ratio is the radicand left at a step over the diagonal element it started from: here (1 +
  // 1E-6 - 1) / (1 + 1E-6) at step 2, against 1 at step 1.
  EXPECT_NEAR(InvertPositiveDefinite(FromRows({{1.0, 1.0}, {1.0, 1.0 + 1e-6}})).smallestPivotRatio,
              1e-6 / (1.0 + 1e-6), 1e-15);
  // With no off-diagonal elements nothing is subtracted, so both ratios are exactly 1, whatever
  // the scale of the diagonal.
  EXPECT_EQ(InvertPositiveDefinite(FromRows({{2.0, 0.0}, {0.0, 5.0}})).smallestPivotRatio, 1.0);
  // Every ordered comparison with NaN is false, so a pivot test written the wrong way round would
  // let this matrix through.
  EXPECT_EQ(InvertPositiveDefinite(FromRows({{std::nan(""), 0.0}, {0.0, 1.0}})).status,
            Status::kNotPositiveDefinite);
  // Order 0 has no pivot that could fail.
  EXPECT_EQ(InvertPositiveDefinite(ZeroMatrix(0)).status, Status::kOk);
}

TEST(InvertPositiveDefinite, DenseOrder24TimesItsInverseIsTheIdentity) {
  const Matrix a = DenseSpd(24);
  const InversionResult result = InvertPositiveDefinite(a);
  ASSERT_EQ(result.status, Status::kOk);
  for (int i = 0; i < 24; ++i) {
    for (int j = 0; j < 24; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 24; ++k) sum += a(i, k) * result.inverse(k, j);
      EXPECT_NEAR(sum, i == j ? 1.0 : 0.0, 1e-13) << i << ", " << j;
      EXPECT_EQ(result.inverse(i, j), result.inverse(j, i));
    }
  }
}

// Algorithm 4.2.1 of Golub and Van Loan as written, row by row, one element
// at a time: the factor must have its bits, whatever the order the elements
// are formed in.
Matrix RowByRowFactor(const Matrix& a) {
  // The elements above the diagonal are never written below, so they keep the +0 that the
  // comparison of signs expects.
  Matrix lower = ZeroMatrix(a.size);
  for (int i = 0; i < a.size; ++i) {
    for (int j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (int k = 0; k < j; ++k) sum += lower(i, k) * lower(j, k);
      // The whole sum is formed first and subtracted once; subtracting term by term would round
      // differently and change the bits. For [[4, 2], [2, 3]] the factor is 2, then 2 / 2 = 1 and
      // sqrt(3 - 1).
      lower(i, j) = i == j ? std::sqrt(a(i, i) - sum) : (a(i, j) - sum) / lower(j, j);
    }
  }
  return lower;
}

TEST(CholeskyFactorOf, HasTheBitsOfTheRowByRowAlgorithmAtEveryOrder) {
  for (int n = 1; n <= kMaxParameters; ++n) {
    SCOPED_TRACE(n);
    const Matrix a = DenseSpd(n);
    const CholeskyFactor factor = CholeskyFactorOf(a);
    ASSERT_EQ(factor.status, Status::kOk);
    const Matrix expected = RowByRowFactor(a);
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        // The bits: +0 above the diagonal and no rounding apart below it.
        EXPECT_EQ(std::signbit(factor.lower(i, j)), std::signbit(expected(i, j))) << i << ", " << j;
        EXPECT_EQ(factor.lower(i, j), expected(i, j)) << i << ", " << j;
      }
    }
  }
}

TEST(CholeskyFactorOf, FailsAtTheFirstPivotThatIsNotPositive) {
  // Positive definite but for the last row, which repeats the first.
  Matrix a = DenseSpd(9);
  for (int j = 0; j < 9; ++j) a(8, j) = a(j, 8) = a(0, j);
  a(8, 8) = a(0, 0);
  const CholeskyFactor factor = CholeskyFactorOf(a);
  EXPECT_EQ(factor.status, Status::kNotPositiveDefinite);
  // In exact arithmetic the last pivot is 0. Rounding may leave a tiny value of either sign, hence
  // a bound and not an equality.
  EXPECT_LT(factor.smallestPivotRatio, 1e-12);
  // Row 3 comes well before the failing pivot, yet it must be NaN too: no part of a failed factor
  // may be used.
  EXPECT_TRUE(std::isnan(factor.lower(3, 2)));
}

TEST(SolveFactored, SolvesTheSystem) {
  const Matrix a = DenseSpd(17);
  Vector x = ZeroVector(17);
  for (int i = 0; i < 17; ++i) x[i] = 1.0 - 0.1 * i;
  Vector b = ZeroVector(17);
  for (int i = 0; i < 17; ++i) {
    for (int k = 0; k < 17; ++k) b[i] += a(i, k) * x[k];
  }
  // The right side was built from x, so x is the solution up to rounding.
  const Vector solution = SolveFactored(CholeskyFactorOf(a), b);
  for (int i = 0; i < 17; ++i) EXPECT_NEAR(solution[i], x[i], 1e-13) << i;
}

}  // namespace
}  // namespace deruvive::exact

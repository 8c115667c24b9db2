// Cholesky factorisation and inversion in packed symmetric storage, with the
// loss-of-significance status.
#include "power/matrix_inversion.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace deruvive {
namespace {

constexpr float kEps = 0.001f;  // the tolerance of every inversion of the program
// 2^-14: 1 + d and 1 + 2d are exact floats and sqrt(d) = 2^-7 is exact, so
// the factor and the inverse of the matrices below are exact binary values.
constexpr float kD = 1.0f / 16384.0f;

constexpr InversionOutcome kOk{CoreStatus::kOk, 0};
constexpr InversionOutcome kNone{CoreStatus::kNoInverse, 0};
constexpr InversionOutcome Loss(int32_t step) {
  return {CoreStatus::kLossOfSignificance, step};
}

void ExpectOutcome(const InversionOutcome& actual, const InversionOutcome& expected) {
  EXPECT_EQ(actual.status, expected.status);
  EXPECT_EQ(actual.step, expected.step);
}

struct SmallCase {
  const char* name;
  int32_t n;
  std::vector<float> packed;
  InversionOutcome outcome;
  std::vector<float> inverse;  // packed; empty when there is none
  float tolerance;
};

TEST(InvertSymmetric, SmallMatrices) {
  const std::array<SmallCase, 7> cases{{
      {"order 1", 1, {4.0f}, kOk, {0.25f}, 0.0f},
      {"order 2", 2, {4.0f, 2.0f, 3.0f}, kOk, {0.375f, -0.25f, 0.5f}, 1e-7f},
      {"not positive definite", 2, {1.0f, 2.0f, 1.0f}, kNone, {}, 0.0f},
      // radicand d at step 2, not above 0.001 (1 + d): loss, step 1. Inverse
      // (1/d) [[1 + d, -1], [-1, 1]].
      {"loss at step 2",
       2,
       {1.0f, 1.0f, 1.0f + kD},
       Loss(1),
       {16385.0f, -16384.0f, 16384.0f},
       0.0f},
      // radicand 64 d = 2^-8, above 0.001 (1 + 64 d): no loss.
      {"radicand above tol",
       2,
       {1.0f, 1.0f, 1.0f + 64.0f * kD},
       kOk,
       {257.0f, -256.0f, 256.0f},
       0.0f},
      // radicands d at steps 2 and 3: only the first loss is reported.
      {"losses at steps 2 and 3",
       3,
       {1.0f, 1.0f, 1.0f + kD, 1.0f, 1.0f + kD, 1.0f + 2.0f * kD},
       Loss(1),
       {16385.0f, -16384.0f, 32768.0f, 0.0f, -16384.0f, 16384.0f},
       0.0f},
      {"loss at step 3 only",
       3,
       {1.0f, 0.0f, 1.0f, 1.0f, 0.0f, 1.0f + kD},
       Loss(2),
       {16385.0f, 0.0f, 1.0f, -16384.0f, 0.0f, 16384.0f},
       0.0f},
  }};
  for (const SmallCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> a = c.packed;
    ExpectOutcome(InvertSymmetric(a.data(), c.n, kEps), c.outcome);
    for (std::size_t p = 0; p < c.inverse.size(); ++p) {
      EXPECT_NEAR(a[p], c.inverse[p], c.tolerance) << "position " << p + 1;
    }
  }
}

TEST(InvertSymmetric, OrderBelowOneLeavesTheMatrixUntouched) {
  for (const int32_t n : {0, -1}) {
    SCOPED_TRACE(n);
    std::array<float, 3> a{4.0f, 2.0f, 3.0f};
    ExpectOutcome(InvertSymmetric(a.data(), n, kEps), kNone);
    EXPECT_EQ(a, (std::array<float, 3>{4.0f, 2.0f, 3.0f}));
  }
}

TEST(FactorSymmetric, UpperFactorOfTransposeProduct) {
  // [[4, 2], [2, 3]] = T'T with T = [[2, 1], [0, sqrt 2]].
  std::array<float, 3> a{4.0f, 2.0f, 3.0f};
  ExpectOutcome(FactorSymmetric(a.data(), 2, kEps), kOk);
  EXPECT_EQ(a[0], 2.0f);
  EXPECT_EQ(a[1], 1.0f);
  EXPECT_EQ(a[2], static_cast<float>(std::sqrt(2.0)));
}

constexpr int32_t kOrder = 24;
constexpr std::size_t kPackedCount = kOrder * (kOrder + 1) / 2;

std::size_t Packed(int32_t i, int32_t j) {  // 0-based slot of (i, j), any order
  if (i > j) return Packed(j, i);
  return static_cast<std::size_t>(i + j * (j - 1) / 2 - 1);
}

// B'B + I in double, rounded to float: symmetric positive definite with
// eigenvalues between 1 and 1 + |B|^2 (29.3 for these entries in [-1, 1]).
std::array<float, kPackedCount> SpdMatrix() {
  std::array<std::array<double, kOrder + 1>, kOrder + 1> b{};
  std::uint32_t state = 12345u;
  for (int32_t i = 1; i <= kOrder; ++i) {
    for (int32_t j = 1; j <= kOrder; ++j) {
      state = state * 1664525u + 1013904223u;  // Numerical Recipes LCG
      b[i][j] = static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
  }
  std::array<float, kPackedCount> a{};
  for (int32_t j = 1; j <= kOrder; ++j) {
    for (int32_t i = 1; i <= j; ++i) {
      double s = i == j ? 1.0 : 0.0;
      for (int32_t l = 1; l <= kOrder; ++l) s += b[l][i] * b[l][j];
      a[Packed(i, j)] = static_cast<float>(s);
    }
  }
  return a;
}

TEST(InvertSymmetric, MatrixTimesInverseIsIdentity) {
  const auto a = SpdMatrix();
  auto inverse = a;
  ASSERT_EQ(InvertSymmetric(inverse.data(), kOrder, kEps).status, CoreStatus::kOk);
  // The product, formed in double from the floats, is within a small multiple
  // of cond(A) 2^-24 (29.3 x 6E-8 = 1.7E-6) of the identity; a factorisation
  // or inversion slip costs far more than that.
  double worst = 0.0;
  for (int32_t i = 1; i <= kOrder; ++i) {
    for (int32_t j = 1; j <= kOrder; ++j) {
      double s = 0.0;
      for (int32_t l = 1; l <= kOrder; ++l) {
        s += static_cast<double>(a[Packed(i, l)]) * static_cast<double>(inverse[Packed(l, j)]);
      }
      worst = std::fmax(worst, std::fabs(s - (i == j ? 1.0 : 0.0)));
    }
  }
  EXPECT_LT(worst, 5e-6);
}

TEST(InvertSymmetric, LeadingBlockInPlaceOfTheWholeMatrix) {
  // Inverting the first 55 elements of a 24-order packed matrix with order 10
  // inverts its leading 10 x 10 block and leaves the rest alone.
  const auto a = SpdMatrix();
  auto whole = a;
  std::array<float, 55> block{};
  for (std::size_t p = 0; p < block.size(); ++p) block[p] = a[p];
  ExpectOutcome(InvertSymmetric(whole.data(), 10, kEps), kOk);
  ExpectOutcome(InvertSymmetric(block.data(), 10, kEps), kOk);
  for (std::size_t p = 0; p < block.size(); ++p) EXPECT_EQ(whole[p], block[p]) << p + 1;
  for (std::size_t p = block.size(); p < kPackedCount; ++p) EXPECT_EQ(whole[p], a[p]) << p + 1;
}

}  // namespace
}  // namespace deruvive

// The expected information matrix of the bivariate binormal rating model, its
// packed symmetric copy and its inverse.
//
// Parameter order (1-based): 1 aX, 2 bX, 3 aY, 4 bY, 5 rNegative, 6 rPositive,
// 6+m the X cutoff m (m = 1..KX-1), 5+KX+n the Y cutoff n (n = 1..KY-1).
// `matrix` and `inverse` are stored column by column with leading dimension
// 24: element (i, j) is at index (i-1) + 24 (j-1). `packed` holds the upper
// triangle column by column: element (i, j), i <= j, at index i + j(j-1)/2 - 1.
#pragma once

#include <array>
#include <cstdint>

#include "records/core_status.h"
#include "vocabulary/vocabulary.h"

namespace deruvive {

inline constexpr int kPackedSize = kMaxParameters * (kMaxParameters + 1) / 2;

struct InformationMatrix {
  int32_t parameterCount = 0;
  std::array<float, kMaxParameters * kMaxParameters> matrix{};
  std::array<float, kPackedSize> packed{};
  std::array<float, kMaxParameters * kMaxParameters> inverse{};
};

// How the inversion of the information matrix ended: kOk; kLossOfSignificance
// with `step` = k when the radicand of step k + 1 had lost most of its digits
// (the inverse is still produced); kNoInverse when the matrix is not positive
// definite.
struct InversionOutcome {
  CoreStatus status = CoreStatus::kOk;
  int32_t step = 0;
};

// Element (i, j), 1-based, of a general-storage 24 x 24 array.
inline float& Element(std::array<float, kMaxParameters * kMaxParameters>& m, int i, int j) {
  return m[static_cast<std::size_t>((i - 1) + kMaxParameters * (j - 1))];
}
inline float Element(const std::array<float, kMaxParameters * kMaxParameters>& m, int i, int j) {
  return m[static_cast<std::size_t>((i - 1) + kMaxParameters * (j - 1))];
}

}  // namespace deruvive

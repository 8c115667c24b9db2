// Conversion of a square matrix between general and packed symmetric storage.
//
// Method: element (i, j) of an order-n matrix sits at the 1-based position
//   general (mode 0):          i + n (j - 1)            (column by column)
//   packed symmetric (mode 1): i + (j j - j) / 2        for i < j
//                              j + (i i - i) / 2        for i >= j
// the packed mode holding only the upper triangle, column by column. The
// leading m x m block of a packed matrix is therefore its first m (m + 1) / 2
// elements, whatever the order it was packed with.
//
// Accuracy: elements are copied, never computed.
//
// Special values: a mode other than 0 is taken as packed symmetric storage,
// as the copy loop below treats every non-zero target mode as packed.
#include "power/matrix_storage.h"

#include <cstddef>

namespace deruvive {
namespace {

constexpr int32_t kGeneralMode = 0;

// Position p (1-based) is array element p - 1.
std::size_t Slot(int32_t position) {
  return static_cast<std::size_t>(position - 1);
}

}  // namespace

int32_t StorageIndex(int32_t i, int32_t j, int32_t n, int32_t mode) {
  if (mode == kGeneralMode) return i + n * (j - 1);
  if (i < j) return i + (j * j - j) / 2;
  return j + (i * i - i) / 2;
}

void ConvertStorage(const float* source, float* target, int32_t n, int32_t sourceMode,
                    int32_t targetMode) {
  for (int32_t i = 1; i <= n; ++i) {
    for (int32_t j = 1; j <= n; ++j) {
      // A packed target holds the upper triangle only.
      if (targetMode != kGeneralMode && i > j) continue;
      const int32_t t = StorageIndex(i, j, n, targetMode);
      const int32_t s = StorageIndex(i, j, n, sourceMode);
      target[Slot(t)] = source[Slot(s)];
    }
  }
}

// Packed column j (i = 1..j) is general column j from its top down to the
// diagonal, and starts at position j (j - 1) / 2 + 1; below the diagonal the
// general element (i, j) is packed as (j, i).
void PackLeadingBlock(const float* general, float* packed, int32_t n, int32_t m) {
  for (int32_t j = 1; j <= m; ++j) {
    const float* column = general + static_cast<std::size_t>(n) * static_cast<std::size_t>(j - 1);
    float* target = packed + static_cast<std::size_t>(j * (j - 1) / 2);
    for (int32_t i = 0; i < j; ++i) target[i] = column[i];
  }
}

void UnpackLeadingBlock(const float* packed, float* general, int32_t n, int32_t m) {
  for (int32_t j = 1; j <= m; ++j) {
    float* column = general + static_cast<std::size_t>(n) * static_cast<std::size_t>(j - 1);
    const float* source = packed + static_cast<std::size_t>(j * (j - 1) / 2);
    for (int32_t i = 1; i <= j; ++i) column[i - 1] = source[i - 1];
    for (int32_t i = j + 1; i <= m; ++i) column[i - 1] = packed[Slot(j + i * (i - 1) / 2)];
  }
}

}  // namespace deruvive

// Conversion between general storage (mode 0: n x n, column by column) and
// packed symmetric storage (mode 1: upper triangle column by column) of a
// square matrix of order n. Positions are 1-based as in the method; the
// arrays are plain C++ arrays, so position k is array element k - 1.
#pragma once

#include <cstdint>

namespace deruvive {

int32_t StorageIndex(int32_t i, int32_t j, int32_t n, int32_t mode);
void ConvertStorage(const float* source, float* target, int32_t n, int32_t sourceMode,
                    int32_t targetMode);

// The leading m x m block alone (m <= n): packing writes the first
// m (m + 1) / 2 elements of the packed matrix, unpacking the block of the
// general one, each the element ConvertStorage gives it; the rest of the
// target is left as it was.
void PackLeadingBlock(const float* general, float* packed, int32_t n, int32_t m);
void UnpackLeadingBlock(const float* packed, float* general, int32_t n, int32_t m);

}  // namespace deruvive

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

}  // namespace deruvive

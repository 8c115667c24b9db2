// The per-run tables of the bivariate binormal rating model: distribution
// values, conditional distributions, densities and density kernels at the
// category boundaries, and the cell probabilities.
//
// All indices are 1-based as the method is written (element 0 unused):
// boundaries i = 1..KX+1, j = 1..KY+1; cells I = 1..KX, J = 1..KY; cutoff
// numbers m = 1..KX-1, n = 1..KY-1. Two-dimensional fields are [X index][Y index].
#pragma once

#include <array>
#include <cstdint>

#include "records/run_parameters.h"

namespace deruvive {

template <int Rows, int Columns>
using Table = std::array<std::array<float, Columns + 1>, Rows + 1>;

struct CategoryTables {
  int32_t cutoffSetCounter = 0;
  // MDBNOR calls that failed (|rho| >= 0.999999), in the order made; each left
  // its table entry at 0 and is reported with the UERTST record by the caller.
  int32_t bivariateNormalFailures = 0;
  float condVarNegative = 0, condVarPositive = 0;  // 1 - rho^2
  float condSdNegative = 0, condSdPositive = 0;    // sqrt(1 - rho^2)
  std::array<float, 10> zX{};                      // zX[m] = bX cutoffX(m+1) - aX, m = 1..9
  std::array<float, 10> zY{};
  Table<11, 11> cdfNegative{};
  Table<11, 11> cdfPositive{};
  Table<10, 10> cellNegative{};
  Table<10, 10> cellPositive{};
  std::array<float, 12> densX{};  // 1..11
  std::array<float, 12> densY{};
  Table<11, 11> condPositiveY{};
  Table<11, 11> condPositiveX{};
  Table<9, 11> condNegativeY{};  // (m, j)
  Table<11, 9> condNegativeX{};  // (i, n)
  Table<11, 11> kernelNegative{};
  Table<11, 11> kernelPositive{};
};

}  // namespace deruvive

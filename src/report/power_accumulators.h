// The results of a run: power sums and printed power values of the three
// tests, the covariance block of aX, bX, aY, bY and the two areas.
// Indices are 1-based (element 0 unused): alpha k = 1..3, row i = 1..12,
// TPF-test FPF j = 1..6.
#pragma once

#include <array>

#include "run/run_records.h"

namespace deruvive {

using PowerTable = std::array<std::array<float, kTableRows + 1>, kAlphaLevels + 1>;  // [k][i]

struct PowerAccumulators {
  PowerTable bivariateSum{};
  PowerTable areaSum{};
  std::array<PowerTable, kTpfFpfs + 1> tpfSum{};  // [j][k][i]
  PowerTable bivariatePower{};
  PowerTable areaPower{};
  std::array<PowerTable, kTpfFpfs + 1> tpfPower{};
  // var(aX), var(bX), var(aY), var(bY), cov(aX,aY), cov(bX,bY), cov(aX,bX),
  // cov(aY,bY), cov(aX,bY), cov(bX,aY) at [1..10].
  std::array<float, 11> covariance{};
  float areaX = 0;
  float areaY = 0;
};

extern PowerAccumulators powerAccumulators;

void ResetPowerAccumulators();
void AveragePower();

}  // namespace deruvive

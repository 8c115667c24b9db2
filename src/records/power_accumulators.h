// The results of a parameter set: power sums and printed power values of the three
// tests, the covariance block of aX, bX, aY, bY and the two areas.
// Indices are 1-based (element 0 unused): alpha k = 1..3, row i = 1..12,
// TPF-test FPF j = 1..6.
#pragma once

#include <array>

#include "records/run_parameters.h"

namespace deruvive {

// var(aX), var(bX), var(aY), var(bY), cov(aX,aY), cov(bX,bY), cov(aX,bX),
// cov(aY,bY), cov(aX,bY), cov(bX,aY) at [1..10]: e1..e10 of the method.
using CovarianceBlock = std::array<float, 11>;

using PowerTable = std::array<std::array<float, kTableRows + 1>, kAlphaLevels + 1>;  // [k][i]

struct PowerAccumulators {
  PowerTable bivariateSum{};
  PowerTable areaSum{};
  std::array<PowerTable, kTpfFpfs + 1> tpfSum{};  // [j][k][i]
  PowerTable bivariatePower{};
  PowerTable areaPower{};
  std::array<PowerTable, kTpfFpfs + 1> tpfPower{};
  CovarianceBlock covariance{};
  float areaX = 0;
  float areaY = 0;
};

// Clears the power sums (the printed values, block and areas are kept).
void ResetPowerAccumulators(PowerAccumulators& acc);
// sum(k, i) = sum(k, i) + power(k, i) for every alpha level and row.
void AddPower(PowerTable& sum, const PowerTable& power);
// printed(k, i) = sum(k, i) / number of cutoff sets evaluated (one: the sum).
void AveragePower(PowerAccumulators& acc);

}  // namespace deruvive

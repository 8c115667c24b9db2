// The report's power tables built a whole table at a time: every row and
// alpha level of a table takes its normal probabilities from one batch of
// NormalCdfs, so that the divisions and exponentials of the 36 (bivariate
// test) or 72 (difference tests) probabilities overlap. Each entry is formed
// by the same operations, on the same operands, as the one-entry calls of
// test_power.h, and so has their bits. Internal to src/power.
#pragma once

#include <array>

#include "power/test_power.h"
#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {

// A value per table row, [1..12].
using RowValues = std::array<float, kTableRows + 1>;
// A value per alpha level, [1..3].
using AlphaValues = std::array<float, kAlphaLevels + 1>;

// StandardisedDifference(moments, refNegatives, negativeCases[i]) for every
// row i, in one loop whose rows overlap.
RowValues StandardisedDifferences(const DifferenceMoments& moments, const RunControl& control);

// DifferencePower(z0[i], critical[k], two-sided) for every row i and alpha k.
PowerTable TwoSidedDifferencePowerTable(const RowValues& z0, const AlphaValues& critical);

// NoncentralChiSquareTail(lambda[i], critical[k]) for every row i and alpha k.
PowerTable ChiSquareTailTable(const RowValues& lambda, const AlphaValues& critical);

}  // namespace deruvive

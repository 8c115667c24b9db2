// Pieces shared by the three power computations: the marker of a power that
// cannot be computed, and the row loop of the two-sided normal test of the
// difference of two estimates (the area test and the TPF test).
#pragma once

#include <initializer_list>
#include <limits>

#include "report/power_accumulators.h"

namespace deruvive {

// Added to a power sum whose power cannot be computed: the sum, and so the
// averaged value, becomes NaN, which the report's fixed fields print as
// asterisks instead of a number that looks like a power.
inline constexpr float kUncomputedPower = std::numeric_limits<float>::quiet_NaN();

bool AllFinite(std::initializer_list<float> values);

// Adds kUncomputedPower to the sums of every alpha level of table row i.
void AddUncomputedRow(PowerTable& sum, int i);

// Adds kUncomputedPower to every sum of the table.
void AddUncomputedTable(PowerTable& sum);

// For every table row and alpha level, adds to `sum` the power of the
// two-sided normal test of valueX - valueY, whose estimates have the
// variances varX, varY and the covariance covXY for refNegatives negative
// cases. A row whose variance of the difference is not positive, or whose
// working values are not finite, gets kUncomputedPower.
void AddDifferenceTestPower(float valueX, float valueY, float varX, float varY, float covXY,
                            PowerTable& sum);

}  // namespace deruvive

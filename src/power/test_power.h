// The power of the three tests for the run's cutoff set, added into the sums
// of PowerAccumulators for every alpha level and table row.
#pragma once

namespace deruvive {

void BivariateTestPower();
void AreaTestPower();
void TpfTestPower();

}  // namespace deruvive

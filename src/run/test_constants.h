// The critical values of the three tests and the cutoffs of the TPF test.
#pragma once

namespace deruvive {

// Fills chiSquareCritical, zCritical and tpfCutoff of RunControl, once at program start.
void ComputeTestConstants();

}  // namespace deruvive

// The five-page report of one parameter set.
#pragma once

#include "console/console.h"
#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {

// Writes the report of `parameters`, whose test constants and case numbers are
// `control` and whose covariance block, areas and printed power values are
// in `acc`, dated `start`, to `console`.
void WriteReport(Console& console, const StartDateTime& start, const RunParameters& parameters,
                 const RunControl& control, const PowerAccumulators& acc);

}  // namespace deruvive

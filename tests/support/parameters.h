// Parameter sets for the tests and the benchmarks, built the way the entry
// builds them: the category counts, the FPF borders and ratioNotOne set with
// the setters of records/run_parameters.h.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "records/cutoff_set.h"
#include "records/run_parameters.h"

namespace deruvive::support {

// A valid set with the FPFs in the order given: K = size + 1 for each condition.
RunParameters MakeParameters(float aX, float bX, float aY, float bY, float rNegative,
                             float rPositive, float ratio, std::initializer_list<float> fpfX,
                             std::initializer_list<float> fpfY);

// The example of the README: aX 1.5, bX 0.8, aY 1.2, bY 1.1, correlations 0.3
// and 0.5, ratio 1, FPFs 0.1 0.3 0.6 for X (KX = 4) and 0.2 0.5 for Y (KY = 3).
RunParameters ExampleParameters();

// The input data file the program saves for the example, byte for byte.
inline constexpr const char* kExampleInputFile =
    "   1.50000    .80000\n"
    "   1.20000   1.10000\n"
    "    .30000    .50000\n"
    "   1.00000\n"
    "   4\n"
    " .10000   .30000   .60000\n"
    "   3\n"
    " .20000   .50000\n";

// The curves, correlations and category counts of a set whose cutoffs a test
// gives directly (MakeCutoffs); ratio 1, the FPFs between the borders left 0.
RunParameters MakeCurveParameters(float aX, float bX, float aY, float bY, float rNegative,
                                  float rPositive, int32_t categoriesX, int32_t categoriesY);

// A cutoff set with the finite cutoffs 2..K of each scale in the order given;
// the border slots 1 and K + 1 hold 0, as the derivation leaves them.
CutoffSet MakeCutoffs(const std::vector<float>& cutoffsX, const std::vector<float>& cutoffsY);

}  // namespace deruvive::support

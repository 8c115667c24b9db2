// The cutoffs of both rating scales on the negative-case decision axis.
// Index 1 stands for minus infinity and index K+1 for plus infinity (both hold
// 0, and the information elements rely on those zeros); indices 2..K hold the
// finite cutoffs. Element 0 is unused.
#pragma once

#include <array>

#include "records/run_parameters.h"

namespace deruvive {

struct CutoffSet {
  std::array<float, kMaxCategories + 2> cutoffX{};
  std::array<float, kMaxCategories + 2> cutoffY{};
};

}  // namespace deruvive

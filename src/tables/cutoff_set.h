// The cutoffs of both rating scales on the negative-case decision axis.
// Index 1 stands for minus infinity and index K+1 for plus infinity (both hold
// 0); indices 2..K hold the finite cutoffs. Element 0 is unused.
#pragma once

#include <array>

#include "run/run_records.h"

namespace deruvive {

struct CutoffSet {
  std::array<float, kMaxCategories + 2> cutoffX{};
  std::array<float, kMaxCategories + 2> cutoffY{};
};

extern CutoffSet cutoffSet;

// Fills cutoffX(2..KX) and cutoffY(2..KY) from the assumed FPFs.
void DeriveCutoffsFromFpf();

}  // namespace deruvive

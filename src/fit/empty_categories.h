// Categories that no case used, merged with a neighbour before a fit. Such a
// category has no cutoffs to estimate (the two around it meet), and the
// model without it gives every other cell the same likelihood, so merging it
// loses nothing; the fit of the merged tables is the fit of the ratings.
#pragma once

#include "exact/likelihood.h"

namespace deruvive::fit {

struct MergedCounts {
  exact::CellCounts counts;
  int mergedX = 0;  // categories of X merged away
  int mergedY = 0;
  bool Merged() const { return mergedX + mergedY > 0; }
};

// The tables without their empty categories, while each condition keeps at
// least 3; otherwise (or with counts that are not 3 to 10 categories) the
// tables as they are, for the fit to report.
MergedCounts MergeEmptyCategories(const exact::CellCounts& counts);

}  // namespace deruvive::fit

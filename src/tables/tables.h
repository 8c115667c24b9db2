// The cutoffs of both rating scales from the assumed operating points, and
// the category tables of the bivariate binormal rating model for one cutoff set.
#pragma once

#include "records/category_tables.h"
#include "records/cutoff_set.h"
#include "records/run_parameters.h"

namespace deruvive {

// cutoffX(2..KX) and cutoffY(2..KY) from the assumed FPFs; the border slots 1
// and K + 1 hold 0.
CutoffSet DeriveCutoffsFromFpf(const RunParameters& parameters);

// The values on the outer boundaries of fresh tables; ComputeCategoryTables
// starts from them.
CategoryTables PrepareCategoryTables(const RunParameters& parameters);

// Every table of the cutoff set, cell probabilities included, with
// cutoffSetCounter = 1 and the count of failed bivariate normal calls.
CategoryTables ComputeCategoryTables(const RunParameters& parameters, const CutoffSet& cutoffs);

// The same tables written into `tables`, which must be as a new CategoryTables
// leaves it (every entry 0): for a caller whose record already holds one, so
// that nothing is copied.
void ComputeCategoryTablesInPlace(const RunParameters& parameters, const CutoffSet& cutoffs,
                                  CategoryTables& tables);

}  // namespace deruvive

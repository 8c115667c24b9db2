// Assembly of the expected (Fisher) information matrix of the bivariate
// binormal rating model for one cutoff set.
#pragma once

#include "records/category_tables.h"
#include "records/cutoff_set.h"
#include "records/information_matrix.h"
#include "records/run_parameters.h"

namespace deruvive {

// The information matrix for refNegatives actually negative and refPositives
// actually positive cases (from `control`), from the cutoffs and the category
// tables of the same parameter set; packed and inverse are left empty.
InformationMatrix AssembleInformationMatrix(const RunParameters& parameters,
                                            const RunControl& control, const CutoffSet& cutoffs,
                                            const CategoryTables& tables);

// The same matrix written into `info`, which must be as a new
// InformationMatrix leaves it (every entry 0): for a caller whose record
// already holds one, so that nothing is copied.
void AssembleInformationMatrixInPlace(const RunParameters& parameters, const RunControl& control,
                                      const CutoffSet& cutoffs, const CategoryTables& tables,
                                      InformationMatrix& info);

}  // namespace deruvive

// The columns of --assurance beside a power or size command's own: the mean
// power over the draws from the pilot's fit, and the required size over them.
#pragma once

#include "results/result_table.h"
#include "simulation/assurance.h"

namespace deruvive::results {

// assurance, assurance_se and draws (the draws whose power was computed);
// in the JSON rows an `assurance` object.
ResultTable WithPowerAssurance(const ResultTable& table,
                               const simulation::PowerAssurance& assurance);

// assurance, assurance_se and draws of the power at the size found (NA where
// none was found), then size_median, size_p80 and size_p90 of the negative
// cases over the draws whose size was found, size_found and size_not_found.
ResultTable WithSizeAssurance(const ResultTable& table, const simulation::SizeAssurance& assurance);

}  // namespace deruvive::results

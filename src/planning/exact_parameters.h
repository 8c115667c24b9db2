// A float parameter set of the dialog's arithmetic as the double-precision
// model of src/exact: the exact method of the planning command, the model the
// simulation draws its studies from, and the fit's saved studies all use it.
#pragma once

#include "exact/model.h"
#include "records/run_parameters.h"

namespace deruvive::planning {

// The decimal value a 32-bit parameter was typed as: the shortest decimal
// that reads back as the same float, as a double (0.3f gives 0.3, not
// 0.30000001192092896).
double TypedValue(float value);

// The double-precision model of a valid float parameter set.
exact::ModelParameters ExactParameters(const RunParameters& parameters);

}  // namespace deruvive::planning

// The bridge from a parameter set of the float evaluation to the
// double-precision model of src/exact. Internal to src/planning.
#pragma once

#include "planning/planning.h"
#include "records/run_parameters.h"

namespace deruvive::planning {

struct PowerModel::ExactModel {
  explicit ExactModel(const RunParameters& parameters);
  // The exact power of `test` for a study of `negativeCases` and `positiveCases`.
  double Power(const TestChoice& test, Sidedness sidedness, int negativeCases, int positiveCases,
               double alpha) const;

  RunParameters parameters;
};

}  // namespace deruvive::planning

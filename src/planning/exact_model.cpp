#include "planning/exact_model.h"

#include <limits>

namespace deruvive::planning {

PowerModel::ExactModel::ExactModel(const RunParameters& p) : parameters(p) {}

double PowerModel::ExactModel::Power(const TestChoice&, Sidedness, int, int, double) const {
  return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace deruvive::planning

#include "plan/plot_figure.h"

namespace deruvive::plan {

std::string WritePowerPlot(const std::string&, const output::PlanContext&,
                           const std::vector<planning::PowerRow>&) {
  return "plots are not available in this build";
}

std::string WriteSizePlot(const std::string&, const planning::PowerModel&,
                          const output::PlanContext&, const std::vector<planning::SizeRow>&) {
  return "plots are not available in this build";
}

}  // namespace deruvive::plan

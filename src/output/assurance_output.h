// The power and size commands' results with --assurance: their own rows with
// the assurance columns beside them in CSV and JSON, and in text their
// tables followed by the table of the assurance.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "output/plan_output.h"
#include "simulation/assurance.h"

namespace deruvive::output {

void WritePowerAssurance(std::ostream& out, Format format, const PlanContext& context,
                         const results::SharedRows<planning::PowerRow>& rows,
                         const simulation::PowerAssurance& assurance, std::uint64_t seed);

void WriteSizeAssurance(std::ostream& out, Format format, const PlanContext& context,
                        const results::SharedRows<planning::SizeRow>& rows,
                        const std::vector<SimulatedCheck>& checks,
                        const simulation::SizeAssurance& assurance, std::uint64_t seed);

}  // namespace deruvive::output

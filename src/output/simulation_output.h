// The simulated power beside the predicted power, as text (one table per
// test), CSV (tidy: one row per test x alpha x size, a header row, RFC 4180)
// and JSON (the inputs, the version, the simulation's settings, the fits of
// every size and every row): the rows and their interval estimates are those
// of results/simulated_rows.h, the CSV and JSON rows its SimulationTable.
// Writers take what they print and the stream to print it on.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "output/plan_output.h"
#include "results/scenario_columns.h"
#include "results/simulated_rows.h"
#include "simulation/simulation.h"

namespace deruvive::output {

struct SimulationReport {
  PlanContext context;  // command "simulate"
  std::uint64_t seed = 0;
  int replicates = 0;                        // asked for per size
  bool identicalCurves = false;              // Y was given the curve of X
  std::vector<simulation::StudySize> sizes;  // of the request, in order
  simulation::SimulationResult result;
  simulation::Seeding seeding = simulation::kCurrentSeeding;  // which studies the seed gave
};

// "not_converged", "empty_category", ...: fit::Describe's phrases as JSON keys.
const char* OutcomeKey(fit::FitOutcome outcome);

void WriteSimulationResults(std::ostream& out, Format format, const SimulationReport& report,
                            const results::SharedRows<results::SimulatedRow>& rows);

// The simulations of the scenarios of --vary, `reports[s]` that of scenario
// s (labelled `labels[s]`), their rows one after the other as `scenarios`
// says: text is each scenario's tables under a heading naming it; CSV and
// JSON are the one table with the scenario's columns after its own, and
// JSON's fits are listed by scenario.
void WriteSimulationScenarios(std::ostream& out, Format format,
                              const std::vector<SimulationReport>& reports,
                              const std::vector<std::string>& labels,
                              const std::shared_ptr<const results::ScenarioRows>& scenarios,
                              const results::SharedRows<results::SimulatedRow>& rows);

}  // namespace deruvive::output

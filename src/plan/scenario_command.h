// power and size over the scenarios of --vary.
#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "model/scenario.h"
#include "plan/command_options.h"
#include "plan/scenarios.h"

namespace deruvive::plan {

// power (`sizeCommand` false) or size for every scenario of given.vary.
Ending RunScenarios(const Options& given, bool sizeCommand, std::ostream& out, std::ostream& err);

// The study the scenarios start from: `model`, with each curve's area as
// typed when --auc-x or --auc-y gave it.
model::ScenarioBase ScenarioBaseOf(const StudyFlags& flags, const model::Model& model);

// The model of each scenario, or the kBadInput error that names the first
// scenario at fault ("--vary scenario auc-y=0.9, r-negative=1") and the rule
// it breaks.
model::Result<std::vector<model::Model>> ScenarioModels(const model::ScenarioBase& base,
                                                        const Scenarios& scenarios);

// The refusal of --total-sizes with a varied ratio or prevalence (the
// totals are met at one ratio), or nothing.
std::optional<model::PlanError> TotalsError(const Options& o, const Scenarios& scenarios);

// `warnings[s]`, the warnings of each scenario, as the request's lines:
// a warning of every scenario once as it stands, one of some scenarios
// with the first of them and their count ("in 3 of 12 scenarios, the first
// auc-y=0.6: ...").
std::vector<std::string> ScenarioWarnings(const std::vector<std::vector<std::string>>& warnings,
                                          const std::vector<std::string>& labels);

// Writes the first 10 of `warnings` on `err` as warning lines, then how many
// more there are.
void WriteScenarioWarnings(const std::vector<std::string>& warnings, std::ostream& err);

}  // namespace deruvive::plan

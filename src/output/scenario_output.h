// The results of power and size over the scenarios of --vary: CSV and JSON
// are the command's table with the scenario's columns after its own; text
// is one power table per scenario, each under a heading naming its
// scenario, or for size one compact table, a row per scenario and a column
// per test x alternative x method x alpha x target.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "output/plan_output.h"
#include "planning/detectable.h"
#include "results/scenario_columns.h"

namespace deruvive::output {

struct ScenarioPlan {
  // The study as given (its heading and JSON inputs), with every warning
  // of the request.
  PlanContext base;
  std::vector<std::string> labels;   // of each scenario: "auc-y=0.85, r-negative=0.4"
  std::vector<model::Model> models;  // of each scenario
  std::shared_ptr<const results::ScenarioRows> rows;
  // The varied quantities' texts by scenario, as the size table prints them.
  std::vector<std::vector<std::string>> texts;
};

// How a varied quantity combines with the values it leaves, as the outputs state it.
extern const char* const kScenarioNote;

void WritePowerScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                         const results::SharedRows<planning::PowerRow>& rows);
void WriteSizeScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                        const results::SharedRows<planning::SizeRow>& rows);

// detectable over the scenarios: text is each scenario's table under its
// heading; CSV and JSON the command's table of each scenario, one after the
// other, with the scenario's columns.
void WriteDetectableScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                              planning::SolveFor solveFor,
                              const results::SharedRows<planning::DetectableRow>& rows);

}  // namespace deruvive::output

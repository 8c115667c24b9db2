/*
 * Writes the results of a study repeated over scenarios, as text, CSV or JSON. The labels, models
 * and texts of the plan run in parallel, one entry per scenario, while the result rows lie in one
 * flat vector that `firstRow` cuts into scenarios. Power and detectable text hands each scenario's
 * slice to the writer for a single study, and size text prints one compact table of its own. CSV
 * and JSON build one table over all the rows and add the scenario columns, and JSON wraps it in
 * the envelope of the base study.
 */
#include "output/scenario_output.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <ostream>
#include <utility>

#include "output/detectable_output.h"
#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/detectable_table.h"
#include "results/plan_tables.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::output {

const char* const kScenarioNote =
    "each scenario is the study above with the quantities its row names replaced; an area "
    "(auc-x, auc-y) holds its curve's 'B' and recomputes 'A'; 'B' (b-x, b-y) holds its curve's "
    "area and recomputes 'A', unless 'A' (a-x, a-y) is varied with it; 'A' holds 'B'; the "
    "prevalence sets the ratio; the FPFs are held";

namespace {

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;

nlohmann::json ScenarioEnvelope(const ScenarioPlan& plan) {
  // Starts from the base study, so the inputs in the JSON are those before any scenario replaced a
  // quantity.
  nlohmann::json envelope = PlanEnvelope(plan.base);
  nlohmann::json varied = nlohmann::json::array();
  for (const model::Quantity q : plan.rows->quantities) {
    varied.push_back({{"name", model::Name(q)}, {"key", model::JsonKey(q)}});
  }
  envelope["scenarios"] = {
      {"count", plan.labels.size()}, {"varied", varied}, {"note", kScenarioNote}};
  return envelope;
}

// The context of scenario `s`: the study as the scenario makes it.
PlanContext ScenarioContext(const ScenarioPlan& plan, std::size_t s) {
  PlanContext context = plan.base;
  context.model = plan.models[s];
  // The base holds the warnings of the whole request; left in, they would travel with every
  // scenario's context.
  context.warnings.clear();
  return context;
}

template <class Row>
results::SharedRows<Row> RowsOfScenario(const ScenarioPlan& plan, const std::vector<Row>& rows,
                                        std::size_t s) {
  // Scenario s owns the half-open range from firstRow[s] to firstRow[s + 1], so `firstRow` needs
  // one entry more than there are scenarios. With firstRow 0, 4, 8, scenario 1 gets rows 4 to 7.
  // The rows are copied, so the slice does not depend on the full vector's lifetime.
  const auto first = static_cast<std::ptrdiff_t>(plan.rows->firstRow[s]);
  const auto last = static_cast<std::ptrdiff_t>(plan.rows->firstRow[s + 1]);
  return results::Share(std::vector<Row>(rows.begin() + first, rows.begin() + last));
}

void WriteScenarioHeading(std::ostream& out, const ScenarioPlan& plan, std::size_t s) {
  out << (s == 0 ? "" : "\n") << "SCENARIO " << s + 1 << " OF " << plan.labels.size() << ": "
      << plan.labels[s] << "\n";
}

// --- the compact size table ---------------------------------------------------

std::string TestLabel(const Test& test) {
  if (test.kind != TestKind::kTpf) return Name(test.kind);
  return "tpf at fpf " + Shortest(static_cast<double>(test.fpf), Method::kApprox);
}

// The required size of a row as the compact table prints it.
std::string SizeEntry(const SizeRow& r) {
  switch (r.result.outcome) {
    case SizeResult::Outcome::kFound:
      return std::to_string(r.result.negativeCases);
    case SizeResult::Outcome::kNoEffect:
      return "none";
    case SizeResult::Outcome::kBeyondLimit:
      return ">1000000";
    case SizeResult::Outcome::kNotComputable:
      // Leaves the switch for the shared return below, which also serves a value outside the
      // enumerators.
      break;
  }
  return "*****";
}

void WriteSizeTable(std::ostream& out, const ScenarioPlan& plan, const std::vector<SizeRow>& rows) {
  WriteStudyHeading(out, plan.base);
  out << "\n" << Wrapped(std::string("SCENARIOS: ") + kScenarioNote + ".", 79);
  out << "\nNEGATIVE CASES NEEDED TO REACH THE TARGET POWER, BY SCENARIO\n";
  // The columns and their numbered legend come from the first scenario's rows, so the table lines
  // up only if each scenario has the same tests, alphas and targets in the same order. With no
  // scenarios, `firstRow[1]` is not read.
  const std::size_t perScenario = plan.labels.empty() ? 0 : plan.rows->firstRow[1];
  for (std::size_t c = 0; c < perScenario; ++c) {
    const SizeRow& r = rows[c];
    out << "  [" << c + 1 << "] " << TestLabel(r.test) << ", " << Name(r.alternative) << ", "
        << Name(r.method) << ", alpha " << ShortestText(r.alpha) << ", target "
        << ShortestText(r.target) << "\n";
  }
  std::vector<std::size_t> widths;
  for (std::size_t k = 0; k < plan.rows->quantities.size(); ++k) {
    // A column is as wide as the longer of its name and its longest text, plus 2: a name of 5
    // characters over texts of at most 4 gives 7. The `resize` calls below therefore only pad and
    // never cut.
    std::size_t w = std::string(model::Name(plan.rows->quantities[k])).size();
    for (const auto& texts : plan.texts) w = std::max(w, texts[k].size());
    widths.push_back(w + 2);
  }
  // Measured over all rows before anything is printed, so header and entries share one width. The
  // 8 characters of ">1000000" raise the minimum of 9 to 10.
  std::size_t entryWidth = 9;
  for (const SizeRow& r : rows) entryWidth = std::max(entryWidth, SizeEntry(r).size() + 2);
  out << "\n";
  for (std::size_t k = 0; k < widths.size(); ++k) {
    std::string name = model::Name(plan.rows->quantities[k]);
    name.resize(widths[k], ' ');
    out << (k == 0 ? "  " : "") << name;
  }
  for (std::size_t c = 0; c < perScenario; ++c) {
    out << Padded("[" + std::to_string(c + 1) + "]", entryWidth);
  }
  out << "\n";
  // These record which special entries were printed, so that the notes below the table explain
  // only those.
  bool none = false;
  bool beyond = false;
  bool uncomputed = false;
  for (std::size_t s = 0; s < plan.labels.size(); ++s) {
    for (std::size_t k = 0; k < widths.size(); ++k) {
      std::string text = plan.texts[s][k];
      text.resize(widths[k], ' ');
      out << (k == 0 ? "  " : "") << text;
    }
    for (std::size_t i = plan.rows->firstRow[s]; i < plan.rows->firstRow[s + 1]; ++i) {
      const SizeResult::Outcome o = rows[i].result.outcome;
      none = none || o == SizeResult::Outcome::kNoEffect;
      beyond = beyond || o == SizeResult::Outcome::kBeyondLimit;
      uncomputed = uncomputed || o == SizeResult::Outcome::kNotComputable;
      out << Padded(SizeEntry(rows[i]), entryWidth);
    }
    out << "\n";
  }
  out << "\n"
      << Wrapped(
             "Each entry is the smallest number of actually negative cases whose power reaches "
             "the target; the positive cases follow at the scenario's ratio (the CSV and JSON "
             "give both counts, the total and the power).",
             79);
  if (none) {
    out << Wrapped(
        "none: the curves do not differ in the direction the test looks for, so its power "
        "never rises above its alpha.",
        79);
  }
  if (beyond) {
    out << Wrapped(
        ">1000000: the power does not reach the target within 1000000 actually negative "
        "cases.",
        79);
  }
  if (uncomputed) out << Wrapped("*****: not computable for these parameters.", 79);
  out << "\n" << Wrapped(std::string("Search: ") + kSearchNote + ".", 79);
}

}  // namespace

void WritePowerScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                         const results::SharedRows<PowerRow>& rows) {
  if (format == Format::kText) {
    // Each pass prints a full power table for one scenario, counted from 1 in the heading and from
    // 0 in the plan's vectors.
    for (std::size_t s = 0; s < plan.labels.size(); ++s) {
      WriteScenarioHeading(out, plan, s);
      WritePowerResults(out, format, ScenarioContext(plan, s), RowsOfScenario(plan, *rows, s));
    }
    return;
  }
  // The rows of all scenarios go into one table in their stored order, which must be the order
  // `plan.rows` describes for the added columns to match.
  const results::ResultTable table =
      results::WithScenarioColumns(results::PowerTable(rows), plan.rows);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  WriteJsonTable(out, ScenarioEnvelope(plan), table);
}

void WriteSizeScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                        const results::SharedRows<SizeRow>& rows) {
  if (format == Format::kText) return WriteSizeTable(out, plan, *rows);
  const results::ResultTable table =
      results::WithScenarioColumns(results::SizeTable(rows), plan.rows);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  nlohmann::json envelope = ScenarioEnvelope(plan);
  // Added to the JSON here; the text table prints the same note as its last lines.
  envelope["search"] = kSearchNote;
  WriteJsonTable(out, std::move(envelope), table);
}

void WriteDetectableScenarios(std::ostream& out, Format format, const ScenarioPlan& plan,
                              planning::SolveFor solveFor,
                              const results::SharedRows<planning::DetectableRow>& rows) {
  if (format == Format::kText) {
    for (std::size_t s = 0; s < plan.labels.size(); ++s) {
      WriteScenarioHeading(out, plan, s);
      WriteDetectableResults(out, format, ScenarioContext(plan, s), solveFor,
                             RowsOfScenario(plan, *rows, s));
    }
    return;
  }
  std::optional<double> margin;
  // Stays empty for an alternative without a margin, so the table is not given a margin that plays
  // no part in the test.
  if (HasMargin(plan.base.design.alternative)) margin = plan.base.design.margin;
  // Unlike power and size, this needs a table per scenario, because each one is given the 'A' of
  // its own model's curve X, which a scenario may change.
  std::vector<results::ResultTable> tables;
  for (std::size_t s = 0; s < plan.labels.size(); ++s) {
    tables.push_back(results::DetectableTable(RowsOfScenario(plan, *rows, s), solveFor,
                                              TypedValue(plan.models[s].x().a), margin));
  }
  // Stacked in scenario order, so that the joined rows again match the ranges in `plan.rows`.
  const results::ResultTable table =
      results::WithScenarioColumns(results::StackedTables(std::move(tables)), plan.rows);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  nlohmann::json envelope = ScenarioEnvelope(plan);
  envelope["solveFor"] = Name(solveFor);
  envelope["search"] = kDetectableSearchNote;
  WriteJsonTable(out, std::move(envelope), table);
}

}  // namespace deruvive::output

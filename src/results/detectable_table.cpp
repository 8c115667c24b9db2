/*
 * Builds the table of a search for a detectable difference, one table row per entry of the shared
 * rows. A fixed set of columns comes first, then those whose presence or name depends on the
 * quantity solved for, and the margin is applied last. Columns are functions of the row index that
 * read the rows when called. Values that exist only after a successful search depend on one test
 * of the outcome and are NA otherwise, while the inputs and the outcome name are filled in for
 * every row.
 */
#include "results/detectable_table.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "results/plan_tables.h"

namespace deruvive::results {

using planning::DetectableResult;
using planning::DetectableRow;
using planning::SolveFor;

namespace {

bool Found(const DetectableRow& r) {
  return r.result.outcome == DetectableResult::Outcome::kFound;
}

const char* OutcomeName(DetectableResult::Outcome outcome) {
  switch (outcome) {
    case DetectableResult::Outcome::kFound:
      return "found";
    case DetectableResult::Outcome::kNone:
      return "none";
    case DetectableResult::Outcome::kEverywhere:
      return "everywhere";
    // Leaves the switch for the shared return below, which also serves a value outside the
    // enumeration.
    case DetectableResult::Outcome::kNotComputable:
      break;
  }
  return "not_computable";
}

// A value found by the row's method, as that method computes it (the float
// of the report's arithmetic, or the double); no value when none was found.
Cell FoundCell(const DetectableRow& r, double value) {
  // The caller computes value before the outcome is tested, so for a row without a solution it may
  // mean nothing and is dropped here.
  return Found(r) ? PowerCell(value, r.method) : Cell::Na();
}

using Shared = SharedRows<DetectableRow>;

// The returned column owns a copy of the pointer and the function, so it stays usable after the
// caller's locals are gone.
Column Of(const Shared& rows, std::string csvName, std::string jsonPath,
          std::function<Cell(const DetectableRow&)> cell) {
  return {std::move(csvName), std::move(jsonPath),
          [rows, cell = std::move(cell)](std::size_t i) { return cell((*rows)[i]); }};
}

}  // namespace

ResultTable DetectableTable(const Shared& rows, SolveFor solveFor, double aX,
                            const std::optional<double>& margin) {
  // Solving for aY takes the auc names too: only kTpfY gives detectable_tpf_y and tpf_difference,
  // with detectableTpfY and tpfDifference in JSON.
  const bool tpf = solveFor == SolveFor::kTpfY;
  const std::string scale = tpf ? "tpf" : "auc";
  const std::string jsonScale = tpf ? "Tpf" : "Auc";
  const std::string solveForName = planning::Name(solveFor);
  std::vector<Column> columns{
      Of(rows, "test", "test",
         [](const DetectableRow& r) { return Cell::Text(Name(r.test.kind)); }),
      Of(rows, "fpf", "fpf", [](const DetectableRow& r) { return FpfCell(r.test); }),
      Of(rows, "alternative", "alternative",
         [](const DetectableRow& r) { return Cell::Text(Name(r.alternative)); }),
      Of(rows, "method", "method",
         [](const DetectableRow& r) { return Cell::Text(Name(r.method)); }),
      Of(rows, "alpha", "alpha", [](const DetectableRow& r) { return Cell::Double(r.alpha); }),
      Of(rows, "target_power", "targetPower",
         [](const DetectableRow& r) { return Cell::Double(r.target); }),
      Of(rows, "negative_cases", "negativeCases",
         [](const DetectableRow& r) { return Cell::Integer(r.negativeCases); }),
      Of(rows, "positive_cases", "positiveCases",
         [](const DetectableRow& r) { return Cell::Integer(r.positiveCases); }),
      Of(rows, "solve_for", "",
         [solveForName](const DetectableRow&) { return Cell::Text(solveForName); }),
      Of(rows, "outcome", "outcome",
         [](const DetectableRow& r) { return Cell::Text(OutcomeName(r.result.outcome)); }),
      Of(rows, "detectable_a_y", "detectableAY",
         [](const DetectableRow& r) { return Found(r) ? Cell::Float(r.result.aY) : Cell::Na(); }),
  };
  if (solveFor == SolveFor::kAY) {
    columns.push_back(Of(rows, "a_difference", "aDifference", [aX](const DetectableRow& r) {
      // The subtraction is done in double, because aX is one, and rounded to float once at the
      // end.
      return Found(r) ? Cell::Float(static_cast<float>(TypedValue(r.result.aY) - aX)) : Cell::Na();
    }));
  }
  columns.push_back(Of(rows, "detectable_" + scale + "_y", "detectable" + jsonScale + "Y",
                       [](const DetectableRow& r) { return FoundCell(r, r.result.valueY); }));
  columns.push_back(
      Of(rows, scale + "_difference", scale + "Difference",
         [](const DetectableRow& r) { return FoundCell(r, r.result.valueY - r.result.valueX); }));
  columns.push_back(Of(rows, "power", "power",
                       [](const DetectableRow& r) { return FoundCell(r, r.result.power); }));
  columns.push_back(Of(rows, "total_cases", "totalCases", [](const DetectableRow& r) {
    // Widening the first operand makes the addition 64-bit: 2000000000 + 2000000000 gives
    // 4000000000, beyond a signed 32-bit integer.
    return Cell::Integer(static_cast<std::int64_t>(r.negativeCases) + r.positiveCases);
  }));
  return WithMargin(ResultTable(rows->size(), std::move(columns)), margin, "margin");
}

}  // namespace deruvive::results

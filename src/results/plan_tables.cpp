/*
 * Turns the rows of power and size planning into result tables, each column pairing its CSV name
 * and JSON path with a function that forms the cell from one row. The row lists are shared, and
 * cells are computed on demand. Both tables pass through WithMargin, which adds a margin column
 * when there is a margin. The size table then goes through WithChecks, which appends the simulated
 * figures, matched to the planning rows by index. Where a count or power has no value the cell is
 * NA, and the outcome column carries the status in words.
 */
#include "results/plan_tables.h"

#include <cmath>

namespace deruvive::results {

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;

namespace {

// The outcome of a power row: "computed", "too-few-cases" (a study the model
// cannot describe), "too-many-cases" (more positive cases than an int
// holds) or "not_computable".
const char* PowerOutcome(const PowerRow& r) {
  // The fault is looked at before the power, so a row with a fault reports its reason rather than
  // a plain not_computable.
  switch (r.fault) {
    case planning::StudyFault::kNone:
      break;
    case planning::StudyFault::kTooManyCases:
      return "too-many-cases";
    case planning::StudyFault::kNoNegativeCase:
    case planning::StudyFault::kNoPositiveCase:
    case planning::StudyFault::kFewerCasesThanParameters:
      return "too-few-cases";
  }
  // Without a fault, a NaN power is the only sign that the computation gave nothing.
  return std::isnan(r.power) ? "not_computable" : "computed";
}

const char* SizeOutcome(SizeResult::Outcome outcome) {
  switch (outcome) {
    case SizeResult::Outcome::kFound:
      return "found";
    case SizeResult::Outcome::kNoEffect:
      return "no-effect";
    case SizeResult::Outcome::kBeyondLimit:
      return "beyond-limit";
    case SizeResult::Outcome::kNotComputable:
      return "not_computable";
  }
  // Every case above returns, so only a value that none of them names gets here.
  return "";
}

// The cases of a study in all: actually negative and actually positive.
std::int64_t TotalCases(int negativeCases, int positiveCases) {
  // One operand is widened before the addition, so the sum is formed in 64 bits: 2,000,000,000 and
  // 1,000,000,000 give 3,000,000,000, which a 32-bit int could not hold.
  return static_cast<std::int64_t>(negativeCases) + positiveCases;
}

// Guards the counts of a size row: for any other outcome the negative, positive and total cases
// are all written as NA.
bool Found(const SizeRow& r) {
  return r.result.outcome == SizeResult::Outcome::kFound;
}

}  // namespace

// Only this one fault hides the count; a row with another fault, such as too few cases, still
// shows the numbers it was asked about.
bool PositiveCasesCounted(const PowerRow& row) {
  return row.fault != planning::StudyFault::kTooManyCases;
}

Cell PowerCell(double power, Method method) {
  // Tested first, because a NaN passed on would become a numeric cell instead of NA.
  if (std::isnan(power)) return Cell::Na();
  // The cell's form decides how the number is printed. A power of 0.8 held as a float is about
  // 0.800000012 once widened, but as a float cell its shortest text is still 0.8.
  return method == Method::kApprox ? Cell::Float(static_cast<float>(power)) : Cell::Double(power);
}

Cell FpfCell(const Test& test) {
  return test.kind == TestKind::kTpf ? Cell::Float(test.fpf) : Cell::Na();
}

// WithMargin finds its place by the CSV name "alternative"; if that column were renamed, the
// margin would move to the end of the table.
ResultTable PowerTable(const SharedRows<PowerRow>& rows, const std::optional<double>& margin) {
  return WithMargin(
      TableOf<PowerRow>(
          rows,
          {
              {"test", "test", [](const PowerRow& r) { return Cell::Text(Name(r.test.kind)); }},
              {"fpf", "fpf", [](const PowerRow& r) { return FpfCell(r.test); }},
              {"alternative", "alternative",
               [](const PowerRow& r) { return Cell::Text(Name(r.alternative)); }},
              {"method", "method", [](const PowerRow& r) { return Cell::Text(Name(r.method)); }},
              {"alpha", "alpha", [](const PowerRow& r) { return Cell::Double(r.alpha); }},
              {"negative_cases", "negativeCases",
               [](const PowerRow& r) { return Cell::Integer(r.negativeCases); }},
              {"positive_cases", "positiveCases",
               [](const PowerRow& r) {
                 // The total below follows the same condition, so both cells are NA together.
                 return PositiveCasesCounted(r) ? Cell::Integer(r.positiveCases) : Cell::Na();
               }},
              {"outcome", "outcome", [](const PowerRow& r) { return Cell::Text(PowerOutcome(r)); }},
              {"power", "power", [](const PowerRow& r) { return PowerCell(r.power, r.method); }},
              // Last, so that a script that reads the columns by their place still
              // finds the others where they were.
              {"total_cases", "totalCases",
               [](const PowerRow& r) {
                 return PositiveCasesCounted(r)
                            ? Cell::Integer(TotalCases(r.negativeCases, r.positiveCases))
                            : Cell::Na();
               }},
          }),
      margin);
}

namespace {

// The simulated power of a checked size and its interval; no value for a
// row not checked, or a power that could not be simulated.
Cell CheckCell(const SimulatedCheck& check, double value) {
  // A check that ran but gave a NaN power or bound is NA as well.
  return check.checked && !std::isnan(value) ? Cell::Double(value) : Cell::Na();
}

// The pointer to member picks which figure of the check the column shows, so one function serves
// the power and both bounds. The lambda holds its own reference to the shared vector, which keeps
// the checks alive as long as the column. The index is not range-checked, so there must be one
// check for each table row.
Column CheckColumn(const std::shared_ptr<const std::vector<SimulatedCheck>>& checks,
                   const char* csvName, const char* jsonPath, double SimulatedCheck::*member) {
  return {csvName, jsonPath, [checks, member](std::size_t i) {
            const SimulatedCheck& check = (*checks)[i];
            return CheckCell(check, check.*member);
          }};
}

// `table` with the simulated check of each row after its columns; in the
// JSON rows a `simulated` object, null where the row was not checked.
ResultTable WithChecks(const ResultTable& table, const std::vector<SimulatedCheck>& checks) {
  // With no checks at all the table keeps its usual columns, rather than gaining ones full of NA.
  if (checks.empty()) return table;
  // The checks are copied once into shared storage, because the cells are formed later, when the
  // caller's vector may be gone.
  const auto shared = std::make_shared<const std::vector<SimulatedCheck>>(checks);
  std::vector<Column> columns = table.columns();
  columns.push_back(
      CheckColumn(shared, "simulated_power", "simulated.power", &SimulatedCheck::power));
  columns.push_back(
      CheckColumn(shared, "simulated_ci_lower", "simulated.ciLower", &SimulatedCheck::lower));
  columns.push_back(
      CheckColumn(shared, "simulated_ci_upper", "simulated.ciUpper", &SimulatedCheck::upper));
  // The empty CSV name keeps this column to the JSON rows. It depends on the checked flag alone,
  // so a checked row whose power is NaN still shows its number of studies and its simulated object
  // is not null.
  columns.push_back({"", "simulated.studies", [shared](std::size_t i) {
                       const SimulatedCheck& check = (*shared)[i];
                       return check.checked ? Cell::Integer(check.studies) : Cell::Na();
                     }});
  return {table.rowCount(), std::move(columns)};
}

}  // namespace

// The nesting sets the column order: the planning columns, the margin inserted among them, and the
// simulated columns after total_cases. Neither step changes the number or order of rows, which the
// checks rely on.
ResultTable SizeTable(const SharedRows<SizeRow>& rows, const std::optional<double>& margin,
                      const std::vector<SimulatedCheck>& checks) {
  return WithChecks(
      WithMargin(
          TableOf<SizeRow>(
              rows,
              {
                  {"test", "test", [](const SizeRow& r) { return Cell::Text(Name(r.test.kind)); }},
                  {"fpf", "fpf", [](const SizeRow& r) { return FpfCell(r.test); }},
                  {"alternative", "alternative",
                   [](const SizeRow& r) { return Cell::Text(Name(r.alternative)); }},
                  {"method", "method", [](const SizeRow& r) { return Cell::Text(Name(r.method)); }},
                  {"alpha", "alpha", [](const SizeRow& r) { return Cell::Double(r.alpha); }},
                  {"target_power", "targetPower",
                   [](const SizeRow& r) { return Cell::Double(r.target); }},
                  {"outcome", "outcome",
                   [](const SizeRow& r) { return Cell::Text(SizeOutcome(r.result.outcome)); }},
                  {"negative_cases", "negativeCases",
                   [](const SizeRow& r) {
                     // The count is used only for a size that was found; the outcome column says
                     // why it is NA otherwise.
                     return Found(r) ? Cell::Integer(r.result.negativeCases) : Cell::Na();
                   }},
                  {"positive_cases", "positiveCases",
                   [](const SizeRow& r) {
                     return Found(r) ? Cell::Integer(r.result.positiveCases) : Cell::Na();
                   }},
                  {"power", "power",
                   [](const SizeRow& r) { return PowerCell(r.result.power, r.method); }},
                  {"total_cases", "totalCases",
                   [](const SizeRow& r) {
                     return Found(r) ? Cell::Integer(TotalCases(r.result.negativeCases,
                                                                r.result.positiveCases))
                                     : Cell::Na();
                   }},
              }),
          margin),
      checks);
}

}  // namespace deruvive::results

#include "api/result_table.h"

#include <cmath>
#include <string>

namespace deruvive::api {
namespace {

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;
using planning::StudyFault;

// The power the CSV prints, read back: the shortest decimal of the 32-bit
// value for the approximate method, the double for the exact one; NA when
// it is not computable.
Cell PowerCell(double power, Method method) {
  if (std::isnan(power)) return std::monostate{};
  return method == Method::kApprox ? TypedValue(static_cast<float>(power)) : power;
}

Cell FpfCell(const Test& test) {
  if (test.kind != TestKind::kTpf) return std::monostate{};
  return TypedValue(test.fpf);
}

Cell Whole(int value) {
  return static_cast<std::int64_t>(value);
}

// The cases of a study in all: actually negative and actually positive.
Cell Total(int negativeCases, int positiveCases) {
  return static_cast<std::int64_t>(negativeCases) + positiveCases;
}

// "computed", "too-few-cases" (a study the model cannot describe),
// "too-many-cases" (more positive cases than an int holds) or
// "not_computable", as the CSV names them.
const char* PowerOutcome(const PowerRow& r) {
  switch (r.fault) {
    case StudyFault::kNone:
      break;
    case StudyFault::kTooManyCases:
      return "too-many-cases";
    case StudyFault::kNoNegativeCase:
    case StudyFault::kNoPositiveCase:
    case StudyFault::kFewerCasesThanParameters:
      return "too-few-cases";
  }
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
      break;
  }
  return "not_computable";
}

}  // namespace

ResultTable PowerTable(const std::vector<PowerRow>& rows) {
  ResultTable table;
  // total_cases last, as in the CSV.
  table.columns = {
      "test",           "fpf",     "alternative", "method",     "alpha", "negative_cases",
      "positive_cases", "outcome", "power",       "total_cases"};
  table.rows.reserve(rows.size());
  for (const PowerRow& r : rows) {
    const bool countKnown = r.fault != StudyFault::kTooManyCases;
    table.rows.push_back(
        {std::string(Name(r.test.kind)), FpfCell(r.test), std::string(Name(r.alternative)),
         std::string(Name(r.method)), r.alpha, Whole(r.negativeCases),
         countKnown ? Whole(r.positiveCases) : Cell(std::monostate{}), std::string(PowerOutcome(r)),
         PowerCell(r.power, r.method),
         countKnown ? Total(r.negativeCases, r.positiveCases) : Cell(std::monostate{})});
  }
  return table;
}

ResultTable SizeTable(const std::vector<SizeRow>& rows) {
  ResultTable table;
  table.columns = {"test",           "fpf",          "alternative", "method",
                   "alpha",          "target_power", "outcome",     "negative_cases",
                   "positive_cases", "power",        "total_cases"};
  table.rows.reserve(rows.size());
  for (const SizeRow& r : rows) {
    const bool found = r.result.outcome == SizeResult::Outcome::kFound;
    const Cell na = std::monostate{};
    table.rows.push_back(
        {std::string(Name(r.test.kind)), FpfCell(r.test), std::string(Name(r.alternative)),
         std::string(Name(r.method)), r.alpha, r.target, std::string(SizeOutcome(r.result.outcome)),
         found ? Whole(r.result.negativeCases) : na, found ? Whole(r.result.positiveCases) : na,
         PowerCell(r.result.power, r.method),
         found ? Total(r.result.negativeCases, r.result.positiveCases) : na});
  }
  return table;
}

}  // namespace deruvive::api

// The planning command's results as text (tables shaped like the report's),
// CSV (tidy: one row per result, a header row, RFC 4180) and JSON (the
// inputs, the program version, the method, every row and every warning).
// Writers take what they print and the stream to print it on.
#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <vector>

#include "model/design.h"
#include "model/model.h"
#include "planning/planning.h"
#include "results/plan_tables.h"
#include "results/result_table.h"

namespace deruvive::output {

enum class Format { kText, kCsv, kJson };

// What the two conditions are called in every text, header and legend: "X"
// and "Y" unless the user names them ("CT", "MRI"). CSV and JSON keys keep
// X and Y (`aX`, `areaY`), so that scripts read any result alike.
struct ConditionNames {
  std::string x = "X";
  std::string y = "Y";
  const std::string& of(Condition c) const { return c == Condition::kX ? x : y; }
  bool named() const { return x != "X" || y != "Y"; }
};

// Everything a result file says about where its numbers come from.
struct PlanContext {
  std::string command;  // "power" or "size"
  std::string version;
  std::string source;  // the input data file, or "" when every value came from flags
  model::Model model;
  model::Design design;
  std::vector<std::string> warnings;
  ConditionNames names{};
  // Whether each condition's FPFs (X, Y) were placed by the equal-shares
  // rule (model::EqualShareFpfs) rather than given.
  std::array<bool, 2> fpfsPlaced{};
};

// The power value as the report prints it, F(5.3), or asterisks when it is
// not computable: approx values are rounded on their float, exact on their double.
std::string PowerField(double power, Method method);

using results::SimulatedCheck;

// The CSV and JSON rows are those of results::PowerTable and SizeTable.
void WritePowerResults(std::ostream& out, Format format, const PlanContext& context,
                       const results::SharedRows<planning::PowerRow>& rows);
// With `checks` (one per row) the columns simulated_power, simulated_ci_lower
// and simulated_ci_upper (NA where no size was found).
void WriteSizeResults(std::ostream& out, Format format, const PlanContext& context,
                      const results::SharedRows<planning::SizeRow>& rows,
                      const std::vector<SimulatedCheck>& checks = {});

// How the size search treats the sizes, as the outputs state it.
extern const char* const kSearchNote;

}  // namespace deruvive::output

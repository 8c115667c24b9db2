// The pieces every planning result writer shares, so that power, size,
// fit and simulation results echo their study and print their numbers alike.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/plan_output.h"

namespace deruvive::output {

// The shortest text that reads back as the value: as a float for the
// report's arithmetic (kApprox), as a double for the exact method.
std::string Shortest(double value, Method method);
// `text` right-aligned in `width` columns.
std::string Padded(const std::string& text, std::size_t width);
// The same as a column of a table: a text as wide as the column, or wider,
// still gets one blank before it, so that it never runs into its neighbour.
std::string Column(const std::string& text, std::size_t width);
// `text` in lines of at most `width` columns, broken at blanks, each ending
// in a newline.
std::string Wrapped(const std::string& text, std::size_t width);
// The FPFs of one condition, each as typed (TypedValue).
std::vector<double> StudyFpfs(const std::vector<float>& fpfs);
// "BIVARIATE TEST", "AREA TEST", "TPF TEST WITH FPF=.100".
std::string TestTitle(const Test& test);
// "two-sided", "one-sided: Y greater than X", "one-sided: Y less than X",
// "non-inferiority of Y", "equivalence of X and Y", each condition by its name.
std::string AlternativeTitle(Alternative alternative, const ConditionNames& names = {});
// The margin of a margin alternative, for the tables' margin column, and in
// a title (", margin 0.05"); none, and "", for the other alternatives.
std::optional<double> MarginOf(const model::Design& design);
std::string MarginTitle(const model::Design& design);
// What the counts NEGATIVE, POSITIVE and TOTAL of the text tables are, in
// the words of a clinical study, as one sentence.
std::string CountsLegend(const ConditionNames& names);
// `text` with its control characters and backslashes written as C escapes
// (\n, \t, \r, \\, \x01), so that a file name shows on one line as
// what it is; every other byte as it stands.
std::string Escaped(std::string_view text);
// The STUDY lines at the head of every text result.
void WriteStudyHeading(std::ostream& out, const PlanContext& context);
// The "inputs" object of every JSON result.
nlohmann::json StudyInputsJson(const PlanContext& context);
// The envelope of a power or size result's JSON: the program, its version,
// the command, the methods, the inputs and the warnings.
nlohmann::json PlanEnvelope(const PlanContext& context);

// A JSON result as it is written, indented by two, with a line end. A file
// name or other text that is not valid UTF-8 cannot be a JSON string as it
// is: each byte that does not belong to a valid UTF-8 sequence is written as
// U+FFFD, the replacement character, and the rest of the text kept.
std::string JsonText(const nlohmann::json& value);

// A test as a table's row names it: "bivariate", "tpf at fpf 0.1".
std::string TestLabel(const Test& test);

// The JSON envelope of the power and size commands' rows: the program, the
// command, the methods, the inputs and the warnings.
nlohmann::json Envelope(const PlanContext& context);

}  // namespace deruvive::output

/*
 * Prints the smallest detectable difference of each planning row as CSV, JSON or text. CSV and
 * JSON share one results table, JSON adding an envelope with the inputs and the search, while the
 * text is laid out here from the rows themselves. The text path splits the rows into runs of equal
 * test and method and prints each run under its own title and column headings. Headings and rows
 * are built by separate functions that share the width constants and the order of the quantities,
 * so a change to one must be made in the other.
 */
#include "output/detectable_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/detectable_table.h"

namespace deruvive::output {

// A const at namespace scope is local to its file unless declared extern before; the declaration
// in the header is what lets other files link to this one.
const char* const kDetectableSearchNote =
    "the A of Y varied with the B of Y held, on the side of the alternative; bracketed at the "
    "ends of that side (the area or TPF 1 - 1E-6 at the top), then regula falsi (Illinois) on "
    "the normal deviate of the power, until the two ends lie within 1E-7 in A or at adjacent "
    "32-bit values; the value given is the end that reaches the target power";

namespace {

using planning::DetectableResult;
using planning::DetectableRow;
using planning::SolveFor;
using Outcome = DetectableResult::Outcome;

// The other outcomes leave no value to print, so a row is asked this before its result fields are
// formatted.
bool Found(const DetectableRow& r) {
  return r.result.outcome == Outcome::kFound;
}

// The margin stays empty for an alternative that has none, which keeps "no margin" apart from a
// margin of 0 in the table.
results::ResultTable Table(const PlanContext& c, SolveFor solveFor,
                           const results::SharedRows<DetectableRow>& rows) {
  std::optional<double> margin;
  if (HasMargin(c.design.alternative)) margin = c.design.margin;
  return results::DetectableTable(rows, solveFor, TypedValue(c.model.x().a), margin);
}

// Alpha and target are inputs, so they are written in the exact form whatever method the row was
// computed with.
std::string Decimal(double value) {
  return Shortest(value, Method::kExact);
}

// The envelope says which quantity was solved for and how it was searched, since the rows alone do
// not explain the search.
void WriteJson(std::ostream& out, const PlanContext& c, SolveFor solveFor,
               const results::SharedRows<DetectableRow>& rows) {
  nlohmann::json methods = nlohmann::json::array();
  for (const Method m : c.design.methods) methods.push_back(Name(m));
  nlohmann::json envelope = {{"program", "deruvive-plan"},   {"version", c.version},
                             {"command", c.command},         {"methods", methods},
                             {"inputs", StudyInputsJson(c)}, {"warnings", c.warnings},
                             {"solveFor", Name(solveFor)},   {"search", kDetectableSearchNote}};
  WriteJsonTable(out, std::move(envelope), Table(c, solveFor, rows));
}

// What the search looked for, in words.
std::string SideText(Alternative alternative) {
  // A two-sided search is described like the one for Y greater, on the side above X. The
  // equivalence case leaves the switch for the return below it, so there is no default and a
  // compiler can still warn of an alternative that is not listed.
  switch (alternative) {
    case Alternative::kTwoSided:
    case Alternative::kYGreater:
      return "Y above X";
    case Alternative::kYLess:
      return "Y below X";
    case Alternative::kNonInferior:
      return "the lowest value of Y shown non-inferior";
    case Alternative::kEquivalent:
      break;
  }
  return "the largest value of Y above X shown equivalent";
}

// Approximate values are narrowed to float and formatted by FormatFNarrowest; the others go
// through printf and then lose the 0 before the point: 0.8512 gives ".8512", -0.0312 gives
// "-.0312", and 1.2500 stays as it is.
std::string Field(double value, Method method, int decimals) {
  if (method == Method::kApprox) {
    return FormatFNarrowest(static_cast<float>(value), decimals);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  // The sign has to survive, so for a negative number the 0 to erase is the second character, not
  // the first.
  const bool negative = s.front() == '-';
  if (s.rfind(negative ? "-0." : "0.", 0) == 0) s.erase(negative ? 1 : 0, 1);
  return s;
}

// The sign is read from the formatted text, not from the value, so a difference of exactly 0 in
// the exact method prints as "+.0000".
std::string SignedField(double value, Method method, int decimals) {
  std::string s = Field(value, method, decimals);
  return s.front() == '-' ? s : "+" + s;
}

// The quantities a row gives, each as its value for Y and its difference
// from X: the A of Y (--solve-for a-y) and then the area or the TPF.
std::vector<std::string> QuantityLabels(SolveFor solveFor) {
  // Solving for the A of Y gives two quantities, "A" and then "AUC"; the other choices give one.
  // RowText has to write its pairs of columns in this same order.
  std::vector<std::string> labels;
  if (solveFor == SolveFor::kAY) labels.emplace_back("A");
  labels.emplace_back(solveFor == SolveFor::kTpfY ? "TPF" : "AUC");
  return labels;
}

// The widths of a row's columns, chosen so that a table of the A of Y, the
// widest, still fits 79 columns: each column one blank wider than its
// widest usual value, a wider value pushing the rest of its row right.
constexpr std::size_t kAlphaWidth = 7;  // the two blanks of the margin included
// With the A of Y, the columns come to 7 + 8 + 10 + 10 + 9 + 9 + 8 + 9 + 7 = 77 characters, so
// only two more can be given out before a row passes 79.
constexpr std::size_t kTargetWidth = 8;
constexpr std::size_t kCountWidth = 10;
constexpr std::size_t kAWidth = 9;
constexpr std::size_t kValueWidth = 8;
constexpr std::size_t kDifferenceWidth = 9;
constexpr std::size_t kPowerWidth = 7;

// The two heading lines of a table: the counts and each quantity's pair of
// columns under their names, then the names of the columns.
void WriteColumnHeadings(std::ostream& out, SolveFor solveFor) {
  // The group line starts under the first count column: blanks for alpha and target, and one more
  // to set it off.
  std::string groups(kAlphaWidth + kTargetWidth + 1, ' ');
  groups += "NUMBER OF CASES";
  std::string names = Padded("ALPHA", kAlphaWidth) + Column("TARGET", kTargetWidth) +
                      Column("NEGATIVE", kCountWidth) + Column("POSITIVE", kCountWidth);
  for (const std::string& label : QuantityLabels(solveFor)) {
    // The same choice of width as in RowText, where the A has a wider column than the area or TPF.
    const std::size_t valueWidth = label == "A" ? kAWidth : kValueWidth;
    names += Column("Y", valueWidth) + Column("Y - X", kDifferenceWidth);
    // Each name stands centred over its two columns.
    const std::size_t span = valueWidth + kDifferenceWidth;
    // The names line already includes this pair, so its length less the span is where the pair
    // begins. For "A" that is 53 - 18 = 35, and adding (18 - 1 + 1) / 2 = 9 puts the letter at
    // offset 44.
    const std::size_t at = names.size() - span + (span - label.size() + 1) / 2;
    // Taking at least one more than the present length keeps a blank between names and stops
    // resize from cutting off a name already written.
    groups.resize(std::max(groups.size() + 1, at), ' ');
    groups += label;
  }
  names += Column("POWER", kPowerWidth);
  out << groups << "\n" << names << "\n";
}

std::string RowText(const PlanContext& c, SolveFor solveFor, const DetectableRow& r) {
  std::string line = Padded(Decimal(r.alpha), kAlphaWidth) +
                     Column(Decimal(r.target), kTargetWidth) +
                     Column(std::to_string(r.negativeCases), kCountWidth) +
                     Column(std::to_string(r.positiveCases), kCountWidth);
  // The alpha, target and case counts are known even when the search gave nothing, so they stay
  // and a phrase takes the place of all the value columns.
  if (!Found(r)) return line + "  " + NoValueText(r, c.model, solveFor);
  if (solveFor == SolveFor::kAY) {
    // The A columns use the exact format under either method. Both terms of the difference pass
    // through TypedValue, so it is taken from the same A of Y as the one printed beside it.
    const double a = TypedValue(r.result.aY);
    line += Column(Field(a, Method::kExact, 4), kAWidth) +
            Column(SignedField(a - TypedValue(c.model.x().a), Method::kExact, 4), kDifferenceWidth);
  }
  // Unlike the A, the area or TPF and the power are results of the row's method and are formatted
  // to suit it.
  return line + Column(Field(r.result.valueY, r.method, 4), kValueWidth) +
         Column(SignedField(r.result.valueY - r.result.valueX, r.method, 4), kDifferenceWidth) +
         Column(PowerField(r.result.power, r.method), kPowerWidth);
}

// One table for each test and method, as the power tables are one for each
// test, so that a row holds only what varies within it and fits 79 columns.
void WriteText(std::ostream& out, const PlanContext& c, SolveFor solveFor,
               const std::vector<DetectableRow>& rows) {
  WriteStudyHeading(out, c);
  const char* quantity = solveFor == SolveFor::kTpfY ? "THE TPF OF Y"
                         : solveFor == SolveFor::kAY ? "THE A OF Y"
                                                     : "THE AREA OF Y";
  out << "\nSMALLEST DETECTABLE DIFFERENCE: " << quantity << " WITH THE B OF Y HELD\n"
      << Wrapped("(" + SideText(c.design.alternative) + MarginTitle(c.design) + ")", 79);
  // The loop has no step of its own: the inner loop moves end past at least the head row, which
  // matches itself, and first then jumps to it. Rows of one test and method must be adjacent,
  // since a run that is interrupted would get a second table with the same title. An empty list
  // prints no table at all.
  for (std::size_t first = 0; first < rows.size();) {
    const DetectableRow& head = rows[first];
    out << "\n"
        << Wrapped(TestTitle(head.test) + " (" + AlternativeTitle(head.alternative, c.names) +
                       MarginTitle(c.design) + "), METHOD " + std::string(Name(head.method)),
                   79);
    WriteColumnHeadings(out, solveFor);
    std::size_t end = first;
    for (; end < rows.size() && rows[end].test == head.test && rows[end].method == head.method;
         ++end) {
      out << RowText(c, solveFor, rows[end]) << "\n";
    }
    first = end;
  }
  out << "\n" << Wrapped(std::string("Search: ") + kDetectableSearchNote + ".", 79);
}

}  // namespace

// Meant for rows without a value: a found row would also be called not computable, which is why
// RowText checks the outcome first. The lower end of the range is printed only for the TPF, where
// 0.1 gives "(0.100, 1)"; the other quantities have the fixed range (0.5, 1).
std::string NoValueText(const DetectableRow& row, const model::Model& model, SolveFor solveFor) {
  const planning::QuantityRange range = planning::RangeOf(model, solveFor, row.test);
  char low[32];
  std::snprintf(low, sizeof low, "%.3f", range.low);
  const std::string within =
      solveFor == SolveFor::kTpfY ? "(" + std::string(low) + ", 1)" : std::string("(0.5, 1)");
  switch (row.result.outcome) {
    case Outcome::kNone:
      return "none within " + within;
    case Outcome::kEverywhere:
      return "reached at every value within " + within;
    case Outcome::kFound:
    case Outcome::kNotComputable:
      break;
  }
  return "not computable";
}

// The text writer takes the vector itself, so rows is dereferenced here and must not be null; CSV
// and JSON pass the shared handle on to the results table.
void WriteDetectableResults(std::ostream& out, Format format, const PlanContext& context,
                            SolveFor solveFor, const results::SharedRows<DetectableRow>& rows) {
  switch (format) {
    case Format::kCsv:
      return WriteCsvTable(out, Table(context, solveFor, rows));
    case Format::kJson:
      return WriteJson(out, context, solveFor, rows);
    case Format::kText:
      break;
  }
  WriteText(out, context, solveFor, *rows);
}

}  // namespace deruvive::output

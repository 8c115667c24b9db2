/*
 * Renders power and sample-size results as text, CSV or JSON. WritePowerResults and
 * WriteSizeResults choose by format: CSV and JSON go through a results table, and for JSON the
 * table is joined to an envelope that echoes the study inputs, while text is laid out here
 * straight from the rows. Nothing is kept between calls: the study, the design and the names
 * arrive in a PlanContext. The power text depends on the order of its rows, which are found by
 * index arithmetic: one block per test, and within it method, then alpha, then size varying
 * fastest. The small formatting helpers outside the unnamed namespaces are shared with other
 * result writers.
 */
#include "output/plan_output.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "model/clinical_inputs.h"
#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/plan_tables.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::output {

// Used twice: as the "search" member of the JSON envelope and as the last paragraph of the size
// text. That paragraph adds the closing full stop itself, so the constant ends without one.
const char* const kSearchNote =
    "sizes searched from 1 to 1000000 actually negative cases by doubling, then bisection; the "
    "power does not decrease with the size in this model (the noncentrality grows in proportion "
    "to the cases), and each size found is checked to reach the target while the size one below "
    "does not";

namespace {

// "X:" or "CT (X):", as wide as `width`.
std::string ConditionLabel(const ConditionNames& names, Condition condition, std::size_t width) {
  const char* letter = condition == Condition::kX ? "X" : "Y";
  std::string label =
      names.named() ? names.of(condition) + " (" + letter + "):" : std::string(letter) + ":";
  // Only ever lengthens: resize on a label longer than the width would cut it. A width of 0
  // therefore returns the label at its natural length, which WriteStudyHeading uses to measure it.
  if (label.size() < width) label.resize(width, ' ');
  return label;
}

// "X: AX=1.500 BX=.800 AREA=.8930 (4 categories)  FPFS 0.1 0.3 0.6".
std::string ConditionLine(const PlanContext& c, Condition condition, std::size_t width) {
  const model::Curve& curve = c.model.curve(condition);
  const char* letter = condition == Condition::kX ? "X" : "Y";
  std::string line = ConditionLabel(c.names, condition, width) + " A" + letter + "=" +
                     FormatFNarrowest(curve.a, 3) + " B" + letter + "=" +
                     FormatFNarrowest(curve.b, 3) +
                     " AREA=" + FormatFNarrowest(static_cast<float>(model::AreaOf(curve)), 4) +
                     " (" + std::to_string(c.model.categories(condition)) + " categories)  FPFS";
  // StudyFpfs has already turned the floats into the decimals typed, so they are printed as
  // doubles here, not narrowed again.
  for (const double f : StudyFpfs(c.model.fpf(condition)))
    line += " " + Shortest(f, Method::kExact);
  // fpfsPlaced holds X at index 0 and Y at index 1.
  if (c.fpfsPlaced[condition == Condition::kX ? 0 : 1]) line += " (placed)";
  return line;
}

}  // namespace

// --- shared with the other result writers (plan_text.h) ---------------------

using planning::PowerRow;
using planning::SizeResult;
using planning::SizeRow;

// The shortest text that reads back as the value: a float for the report's
// arithmetic, a double for the exact method.
std::string Shortest(double value, Method method) {
  // The argument's type picks the overload. Narrowing first matters for the approximate method:
  // the float nearest 0.1, printed as a double, would need 0.10000000149011612 to read back.
  return method == Method::kApprox ? ShortestText(static_cast<float>(value)) : ShortestText(value);
}

// Aligns to the right and never cuts: a text wider than its field is returned whole and pushes the
// rest of the row to the right.
std::string Padded(const std::string& text, std::size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The space is added before padding, so a value that fills its field still stands apart from its
// neighbour: "0.0001234" in a width of 9 comes out 10 characters wide.
std::string Column(const std::string& text, std::size_t width) {
  return Padded(" " + text, width);
}

// Fills lines greedily, breaking only at spaces. The result ends in a newline even for an empty
// text, so callers add none of their own.
std::string Wrapped(const std::string& text, std::size_t width) {
  std::string result;
  std::string line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    // The 1 is the space that would join the word to the line. The test for an empty line lets a
    // word longer than the width stand uncut on a line of its own, and keeps a blank line from
    // being written before it.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      result += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return result + line + "\n";
}

namespace {

// The FPF as typed, in the report's form of a fraction (".100"): three
// decimals, or as many more as the typed decimal needs (".000123"), so that a
// title never rounds an FPF of .0015 to .002 or one of .000123 to .000.
std::string FpfTitleText(float fpf) {
  // Tries 3 decimals, then more, until the text reads back as exactly the typed value. For .000123
  // the attempts 0.000, 0.0001 and 0.00012 fail and 0.000123 stops the loop; .1 stops at once as
  // 0.100. At 17 decimals the last attempt is kept whether or not it matches.
  const double typed = TypedValue(fpf);
  char text[40];
  for (int decimals = 3; decimals <= 17; ++decimals) {
    std::snprintf(text, sizeof text, "%.*f", decimals, typed);
    if (std::strtod(text, nullptr) == typed) break;
  }
  const std::string s = text;
  // Drops only a zero that stands directly before the point, so "0.100" becomes ".100" while
  // "1.000" stays whole.
  return s.rfind("0.", 0) == 0 ? s.substr(1) : s;
}

}  // namespace

// The TPF case leaves the switch for the final return because it alone needs the test's FPF; two
// TPF tests at different FPFs thus get different titles.
std::string TestTitle(const Test& test) {
  switch (test.kind) {
    case TestKind::kBivariate:
      return "BIVARIATE TEST";
    case TestKind::kArea:
      return "AREA TEST";
    case TestKind::kTpf:
      break;
  }
  return "TPF TEST WITH FPF=" + FpfTitleText(test.fpf);
}

// The one-sided directions are stated for Y relative to X, so swapping the two names here would
// reverse the meaning of the title.
std::string AlternativeTitle(Alternative alternative, const ConditionNames& names) {
  switch (alternative) {
    case Alternative::kTwoSided:
      return "two-sided";
    case Alternative::kYGreater:
      return "one-sided: " + names.y + " greater than " + names.x;
    case Alternative::kYLess:
      return "one-sided: " + names.y + " less than " + names.x;
    case Alternative::kNonInferior:
      return "non-inferiority of " + names.y;
    case Alternative::kEquivalent:
      return "equivalence of " + names.x + " and " + names.y;
  }
  return "";
}

// Returns nullopt instead of whatever number design.margin holds when the alternative does not use
// a margin, so the result tables are not handed a meaningless value.
std::optional<double> MarginOf(const model::Design& design) {
  if (!HasMargin(design.alternative)) return std::nullopt;
  return design.margin;
}

// Brings its own leading comma and is empty without a margin, so callers append it directly after
// AlternativeTitle inside the same parentheses.
std::string MarginTitle(const model::Design& design) {
  return HasMargin(design.alternative) ? ", margin " + Shortest(design.margin, Method::kExact) : "";
}

std::string CountsLegend(const ConditionNames& names) {
  return "CASES: NEGATIVE = cases without the condition (actually negative); POSITIVE = cases "
         "with the condition (actually positive); TOTAL = all cases, each read under both " +
         names.x + " and " + names.y + ".";
}

// Each float goes through TypedValue because plain widening to double would expose the rounding of
// 32-bit storage: 0.1 would appear as 0.10000000149011612 in the JSON and the heading.
std::vector<double> StudyFpfs(const std::vector<float>& fpfs) {
  std::vector<double> values;
  values.reserve(fpfs.size());
  for (const float f : fpfs) values.push_back(TypedValue(f));
  return values;
}

nlohmann::json StudyInputsJson(const PlanContext& c) {
  const model::Model& m = c.model;
  // An empty source becomes JSON null, not an empty string. Both branches are spelled as json
  // values because the conditional operator needs a common type.
  nlohmann::json inputs = {
      {"source", c.source.empty() ? nlohmann::json(nullptr) : nlohmann::json(c.source)},
      {"aX", TypedValue(m.x().a)},
      {"bX", TypedValue(m.x().b)},
      {"aY", TypedValue(m.y().a)},
      {"bY", TypedValue(m.y().b)},
      {"rNegative", TypedValue(m.rNegative())},
      {"rPositive", TypedValue(m.rPositive())},
      {"ratio", TypedValue(m.ratio())},
      {"categoriesX", m.categoriesX()},
      {"categoriesY", m.categoriesY()},
      {"fpfX", StudyFpfs(m.fpfX())},
      {"fpfY", StudyFpfs(m.fpfY())},
      {"alternative", Name(c.design.alternative)},
      // The areas and the prevalence of the 32-bit model, as typed decimals.
      {"areaX", TypedValue(static_cast<float>(model::AreaOf(m.x())))},
      {"areaY", TypedValue(static_cast<float>(model::AreaOf(m.y())))},
      {"prevalence", TypedValue(static_cast<float>(model::PrevalenceOf(m.ratio())))},
      {"names", {{"x", c.names.x}, {"y", c.names.y}}},
      {"fpfXPlaced", c.fpfsPlaced[0]},
      {"fpfYPlaced", c.fpfsPlaced[1]},
  };
  // Without a margin alternative the key is absent, not null, so a reader of the JSON must test
  // for its presence.
  if (HasMargin(c.design.alternative)) inputs["margin"] = c.design.margin;
  return inputs;
}

std::string JsonText(const nlohmann::json& value) {
  return value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

// Makes control characters visible so that the text stays on one line. The backslash is doubled as
// well, so a backslash followed by an n in the input cannot be confused with an escaped newline.
std::string Escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed. Without the cast a UTF-8 byte such as 0xC3 would be negative, fall
    // below 0x20 and be escaped; as it is, bytes from 0x80 up pass through unchanged.
    const auto code = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        escaped += "\\\\";
        break;
      case '\n':
        escaped += "\\n";
        break;
      case '\t':
        escaped += "\\t";
        break;
      case '\r':
        escaped += "\\r";
        break;
      default:
        if (code < 0x20 || code == 0x7F) {
          char hex[8];
          // The byte 0x1B becomes the four characters \x1B, which fit the buffer with their
          // terminator.
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned>(code));
          escaped += hex;
        } else {
          escaped += c;
        }
    }
  }
  return escaped;
}

void WriteStudyHeading(std::ostream& out, const PlanContext& c) {
  const model::Model& m = c.model;
  // Measures both labels unpadded and gives both lines the longer width, so the parameters line
  // up: "CT (X):" has 7 characters and "MRI (Y):" has 8, so the first gets one space more.
  const std::size_t width = std::max(ConditionLabel(c.names, Condition::kX, 0).size(),
                                     ConditionLabel(c.names, Condition::kY, 0).size());
  // The source is escaped so that a newline or other control character in it cannot split the
  // heading.
  out << "STUDY" << (c.source.empty() ? "" : " (" + Escaped(c.source) + ")") << "\n"
      << ConditionLine(c, Condition::kX, width) << "\n"
      << ConditionLine(c, Condition::kY, width) << "\n"
      << "R(NEGATIVE CASES)=" << FormatFNarrowest(m.rNegative(), 3)
      << "  R(POSITIVE CASES)=" << FormatFNarrowest(m.rPositive(), 3)
      << "  RATIO=" << FormatFNarrowest(m.ratio(), 4)
      << "  PREVALENCE=" << FormatFNarrowest(static_cast<float>(model::PrevalenceOf(m.ratio())), 4)
      << "\n";
  // One note serves both conditions; the "(placed)" mark at the end of a condition's line tells
  // which of them it concerns.
  if (c.fpfsPlaced[0] || c.fpfsPlaced[1]) {
    out << Wrapped(
        "FPFS (placed): cutoffs placed so that each category holds an equal share of "
        "all cases under the model.",
        79);
  }
  out << Wrapped(CountsLegend(c.names), 79);
}

namespace {

std::string Decimal(double value) {
  return ShortestText(value);
}

}  // namespace

// Only a TPF test needs its FPF to be told apart from others of its kind. The FPF is a float, so
// it is printed with the approximate method's float text; widening it for the call and narrowing
// it again loses nothing.
std::string TestLabel(const Test& test) {
  if (test.kind != TestKind::kTpf) return Name(test.kind);
  return "tpf at fpf " + Shortest(static_cast<double>(test.fpf), Method::kApprox);
}

namespace {

// --- the study, as every format echoes it -----------------------------------

}  // namespace

// The common head of the power and size JSON. The library's default object type sorts members by
// key, so their order here does not set the order in the output.
nlohmann::json Envelope(const PlanContext& c) {
  nlohmann::json methods = nlohmann::json::array();
  for (const Method m : c.design.methods) methods.push_back(Name(m));
  return {{"program", "deruvive-plan"}, {"version", c.version},         {"command", c.command},
          {"methods", methods},         {"inputs", StudyInputsJson(c)}, {"warnings", c.warnings}};
}

namespace {

// --- size --check ---------------------------------------------------------------

// "  .795 (.770 to .819)"
std::string CheckText(const SimulatedCheck& check) {
  // A NaN power means there is no simulated result to show, so neither a number nor an interval is
  // written.
  if (std::isnan(check.power)) return "  -";
  // PowerField pads to five characters, which suits a column but not the inside of the
  // parentheses: " .770" is trimmed to ".770". The power itself keeps its padding.
  const auto field = [](double value) {
    std::string text = PowerField(value, Method::kExact);
    return text.substr(text.find_first_not_of(' '));
  };
  return "   " + PowerField(check.power, Method::kExact) + " (" + field(check.lower) + " to " +
         field(check.upper) + ")";
}

// --- text -----------------------------------------------------------------------

// The row of size `s`, alpha `a` and method `m` in the table of the test
// whose rows begin at `first`.
const PowerRow& RowAt(const PlanContext& c, const std::vector<PowerRow>& rows, std::size_t first,
                      std::size_t m, std::size_t a, std::size_t s) {
  // Size varies fastest, then alpha, then method. With 2 methods, 3 alphas and 4 sizes, method 1,
  // alpha 2, size 3 is at (1 * 3 + 2) * 4 + 3 = 23, the last of the test's 24 rows. The index is
  // not checked, so rows must hold the full grid in this order.
  return rows[first + (m * c.design.alphas.size() + a) * c.design.negativeCases.size() + s];
}

// Whether the methods count the positive cases of some size differently (the
// approximate one from the 32-bit ratio, the exact one from the decimal).
bool CountsDiffer(const PlanContext& c, const std::vector<PowerRow>& rows) {
  // RowAt would read the first row of an empty vector. Below, only the first test and the first
  // alpha are compared, taking the count to depend on method and size alone; with a single method
  // the loop does not run and the answer is false.
  if (rows.empty()) return false;
  for (std::size_t m = 1; m < c.design.methods.size(); ++m) {
    for (std::size_t s = 0; s < c.design.negativeCases.size(); ++s) {
      if (RowAt(c, rows, 0, m, 0, s).positiveCases != RowAt(c, rows, 0, 0, 0, s).positiveCases) {
        return true;
      }
    }
  }
  return false;
}

// Why the two count columns differ, with the first size at which they do.
std::string CountsNote(const PlanContext& c, const std::vector<PowerRow>& rows) {
  std::string example;
  // Compares methods 0 and 1, so it needs a design with at least two methods. WritePowerNotes
  // calls it only after CountsDiffer has found a difference, which takes more than one method. The
  // loop ends once an example is set.
  for (std::size_t s = 0; s < c.design.negativeCases.size() && example.empty(); ++s) {
    const PowerRow& approx = RowAt(c, rows, 0, 0, 0, s);
    const PowerRow& exact = RowAt(c, rows, 0, 1, 0, s);
    if (approx.positiveCases == exact.positiveCases) continue;
    // The design may list the methods in either order; the sentence below names the approximate
    // count first, so the two are put in that order here.
    const PowerRow& first = approx.method == Method::kApprox ? approx : exact;
    const PowerRow& second = approx.method == Method::kApprox ? exact : approx;
    example = std::to_string(first.negativeCases) + " negative cases give " +
              std::to_string(first.positiveCases) + " and " + std::to_string(second.positiveCases);
  }
  return "POSITIVE (approx) is the report's count, from the ratio held as a 32-bit float, which "
         "can lie just below the ratio typed; POSITIVE (exact) is the ratio as typed times the "
         "negative cases, rounded half up: " +
         example + ".";
}

// The cases of a study in all: actually negative and actually positive.
std::int64_t TotalCases(int negativeCases, int positiveCases) {
  // One operand is widened before the addition, since two valid int counts can overflow an int:
  // 1500000000 and 1500000000 make 3000000000.
  return static_cast<std::int64_t>(negativeCases) + positiveCases;
}

// The total needs the positive cases, so when those were not counted the caller's placeholder is
// written instead of a sum with a meaningless count.
std::string TotalField(const PowerRow& r, const char* unknown) {
  return results::PositiveCasesCounted(r)
             ? std::to_string(TotalCases(r.negativeCases, r.positiveCases))
             : unknown;
}

std::string CountField(const PowerRow& r) {
  return results::PositiveCasesCounted(r) ? std::to_string(r.positiveCases) : "*****";
}

// The power as the table prints it: "-" for a study the model cannot
// describe, asterisks for a power that cannot be computed.
std::string PowerCell(const PowerRow& r) {
  return r.fault == planning::StudyFault::kNone ? PowerField(r.power, r.method) : "-";
}

// One table per test: rows are sizes, columns alphas (and methods); one
// column of positive cases per method when the methods count them apart.
void WritePowerTable(std::ostream& out, const PlanContext& c, const std::vector<PowerRow>& rows,
                     std::size_t first, bool countsApart) {
  // The first row of the block supplies the test and the alternative for the title; the rows of
  // one block differ only in method, alpha and size.
  const PowerRow& head = rows[first];
  const auto& methods = c.design.methods;
  const std::size_t alphas = c.design.alphas.size();
  const std::size_t countColumns = countsApart ? methods.size() : 1;
  out << "\nPOWER OF THE " << TestTitle(head.test) << " ("
      << AlternativeTitle(head.alternative, c.names) << MarginTitle(c.design) << ")\n";
  std::string cases = "   NUMBER OF CASES";
  // The cases take 11 characters for NEGATIVE and 12 each for POSITIVE and TOTAL per count column:
  // 35 with one count column, 59 with two. "ALPHA LEVEL" then begins over the power columns. These
  // widths must change together with the paddings of the rows below.
  cases.resize(11 + 24 * countColumns, ' ');
  out << cases << "    ALPHA LEVEL\n   NEGATIVE";
  for (std::size_t k = 0; k < countColumns; ++k) out << "    POSITIVE";
  for (std::size_t k = 0; k < countColumns; ++k) out << "       TOTAL";
  // Each alpha is repeated once per method, so that every power column has its own heading even
  // when two methods share an alpha.
  for (const double alpha : c.design.alphas) {
    for (std::size_t m = 0; m < methods.size(); ++m) out << Column(Decimal(alpha), 9);
  }
  if (methods.size() > 1) {
    out << "\n           ";
    // The first pass covers the POSITIVE columns and the second the TOTAL columns. When the
    // methods agree on the counts, the single column of each belongs to no one method and gets
    // blanks of the same width.
    for (std::size_t column = 0; column < 2; ++column) {
      for (std::size_t k = 0; k < countColumns; ++k) {
        out << (countsApart ? Padded("(" + std::string(Name(methods[k])) + ")", 12)
                            : std::string(12, ' '));
      }
    }
    for (std::size_t a = 0; a < alphas; ++a) {
      for (const Method m : methods) out << Padded(Name(m), 9);
    }
  }
  out << "\n";
  for (std::size_t s = 0; s < c.design.negativeCases.size(); ++s) {
    // The negative cases are the design's own sizes, so the block's first rows, those of the first
    // method and alpha, supply them for the whole line.
    out << Padded(std::to_string(rows[first + s].negativeCases), 11);
    for (std::size_t k = 0; k < countColumns; ++k) {
      out << Padded(CountField(RowAt(c, rows, first, k, 0, s)), 12);
    }
    for (std::size_t k = 0; k < countColumns; ++k) {
      out << Padded(TotalField(RowAt(c, rows, first, k, 0, s), "*****"), 12);
    }
    // Alphas are the outer loop here, to match the headings, although the rows are stored with
    // methods outermost; RowAt translates between the two orders.
    for (std::size_t a = 0; a < alphas; ++a) {
      for (std::size_t m = 0; m < methods.size(); ++m) {
        out << Padded(PowerCell(RowAt(c, rows, first, m, a, s)), 9);
      }
    }
    out << "\n";
  }
}

// What the marks of the tables mean, for the marks they hold.
void WritePowerNotes(std::ostream& out, const PlanContext& c, const std::vector<PowerRow>& rows,
                     bool countsApart) {
  bool uncomputed = false;
  bool undescribed = false;
  bool uncounted = false;
  for (const PowerRow& r : rows) {
    // A NaN power counts as uncomputed only without a study fault, the same split PowerCell makes
    // between asterisks and "-".
    uncomputed = uncomputed || (r.fault == planning::StudyFault::kNone && std::isnan(r.power));
    // A study whose positive cases could not be counted is left out here, because the separate
    // note on uncounted cases already explains its missing power.
    undescribed =
        undescribed || (r.fault != planning::StudyFault::kNone && results::PositiveCasesCounted(r));
    uncounted = uncounted || !results::PositiveCasesCounted(r);
  }
  if (uncomputed) out << "\n***** : a power that cannot be computed for these parameters\n";
  // One blank line precedes the next two notes together, whichever of them appear.
  if (undescribed || uncounted) out << "\n";
  if (undescribed) {
    const std::string parameters = std::to_string(c.model.parameterCount());
    out << Wrapped(
        "- : no power, for a study smaller than the model can describe: it needs at "
        "least one actually negative and one actually positive case, and at least " +
            parameters + " cases in all (one for each of the model's " + parameters +
            " parameters)",
        79);
  }
  if (uncounted) {
    out << Wrapped(
        "***** positive cases : more than can be counted (2147483647), and no power "
        "for the study",
        79);
  }
  if (countsApart) out << "\n" << Wrapped(CountsNote(c, rows), 79);
}

}  // namespace

nlohmann::json PlanEnvelope(const PlanContext& context) {
  return Envelope(context);
}

std::string PowerField(double power, Method method) {
  // The asterisks fill the same five characters as a number, so the columns hold. NaN is caught
  // first because it would otherwise be formatted as text such as "nan".
  if (std::isnan(power)) return "*****";
  if (method == Method::kApprox) return FormatF(static_cast<float>(power), 5, 3);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", power);
  std::string s = text;
  // Gives the exact power the report's look: 0.795 prints as "0.795", loses its zero and is padded
  // to " .795", while 1 stays "1.000". Both are five wide.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  return Padded(s, 5);
}

namespace {

// One table per test, and the notes on its marks.
void WritePowerText(std::ostream& out, const PlanContext& c, const std::vector<PowerRow>& rows) {
  WriteStudyHeading(out, c);
  // The number of rows one test occupies, and so the step from table to table. The row count must
  // be a whole multiple of it, because WritePowerTable reads a full block from each start.
  const std::size_t perTest =
      c.design.negativeCases.size() * c.design.alphas.size() * c.design.methods.size();
  // Decided once for the whole output, so the tables share one column layout and the explaining
  // note is written once, after the last of them.
  const bool countsApart = CountsDiffer(c, rows);
  for (std::size_t first = 0; first < rows.size(); first += perTest) {
    WritePowerTable(out, c, rows, first, countsApart);
  }
  WritePowerNotes(out, c, rows, countsApart);
}

}  // namespace

void WritePowerResults(std::ostream& out, Format format, const PlanContext& c,
                       const results::SharedRows<PowerRow>& rows) {
  const std::optional<double> margin = MarginOf(c.design);
  if (format == Format::kCsv) return WriteCsvTable(out, results::PowerTable(rows, margin));
  if (format == Format::kJson) {
    return WriteJsonTable(out, Envelope(c), results::PowerTable(rows, margin));
  }
  // The CSV and JSON tables take the shared handle to the rows; the text reads the rows behind it
  // and needs no table.
  WritePowerText(out, c, *rows);
}

namespace {

// What the rows that found no size mean, for those the table holds.
void WriteSizeNotes(std::ostream& out, const std::vector<SizeRow>& rows) {
  bool noEffect = false;
  bool beyond = false;
  for (const SizeRow& r : rows) {
    noEffect = noEffect || r.result.outcome == SizeResult::Outcome::kNoEffect;
    beyond = beyond || r.result.outcome == SizeResult::Outcome::kBeyondLimit;
  }
  if (!noEffect && !beyond) return;
  out << "\n";
  // The first row can speak for the others because a design has one alternative, and noEffect
  // being set proves that a row exists. The wording differs because a margin test's power falls
  // towards 0 here, while an ordinary test's merely stays at or below its alpha.
  if (noEffect && HasMargin(rows.front().alternative)) {
    out << Wrapped(
        "No effect: the true difference of Y from X lies outside the margin (below -D for "
        "non-inferiority, beyond +-D for equivalence), so the power of the margin test never "
        "rises to the target, however many cases are read; it falls towards 0.",
        79);
  } else if (noEffect) {
    out << Wrapped(
        "No effect: the curves do not differ in the direction the test looks for, so "
        "its power never rises above its alpha, however many cases are read.",
        79);
  }
  if (beyond) {
    out << Wrapped(
        "Beyond the search limit: the power rises with the size, but does not reach "
        "the target within 1000000 actually negative cases.",
        79);
  }
}

// Each test x method x alpha x target on one line, and the notes.
void WriteSizeText(std::ostream& out, const PlanContext& c, const std::vector<SizeRow>& rows,
                   const std::vector<SimulatedCheck>& checks) {
  // The checks are either empty, which drops the SIMULATED column, or parallel to the rows, with
  // checks[i] belonging to rows[i].
  WriteStudyHeading(out, c);
  out << "\nSMALLEST STUDY THAT REACHES THE TARGET POWER";
  if (HasMargin(c.design.alternative)) {
    out << " (" << AlternativeTitle(c.design.alternative, c.names) << MarginTitle(c.design) << ")";
  }
  out << "\n";
  out << "                                                     NUMBER OF CASES\n"
         "  TEST                 ALTERNATIVE  METHOD  ALPHA  TARGET   NEGATIVE   POSITIVE      "
         "TOTAL  POWER"
      << (checks.empty() ? "" : "  SIMULATED (95 % INTERVAL)") << "\n";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SizeRow& r = rows[i];
    std::string line = "  " + TestLabel(r.test);
    // A long TPF label is never cut: it pushes the row's other columns right.
    line.resize(std::max<std::size_t>(23, line.size() + 1), ' ');
    std::string alt = Name(r.alternative);
    // Pads to the column width of the heading, but resize also cuts: a longer name for an
    // alternative or a method would need wider columns here and in the heading.
    alt.resize(13, ' ');
    std::string method = Name(r.method);
    method.resize(6, ' ');
    line += alt + method + Column(Decimal(r.alpha), 7) + Column(Decimal(r.target), 8);
    // A found size fills the remaining columns. The other outcomes have no size to report, so a
    // phrase runs across those columns instead, where possible with the power reached at the
    // search limit.
    switch (r.result.outcome) {
      case SizeResult::Outcome::kFound:
        line +=
            Padded(std::to_string(r.result.negativeCases), 11) +
            Padded(std::to_string(r.result.positiveCases), 11) +
            Padded(std::to_string(TotalCases(r.result.negativeCases, r.result.positiveCases)), 11) +
            Padded(PowerField(r.result.power, r.method), 7);
        // A row can be left unchecked while others are checked; its line then ends after the
        // power.
        if (!checks.empty() && checks[i].checked) line += CheckText(checks[i]);
        break;
      case SizeResult::Outcome::kNoEffect:
        line += "   no effect: power " + PowerField(r.result.power, r.method) +
                " at 1000000 negative cases";
        break;
      case SizeResult::Outcome::kBeyondLimit:
        line += "   beyond the search limit: power " + PowerField(r.result.power, r.method) +
                " at 1000000 negative cases";
        break;
      case SizeResult::Outcome::kNotComputable:
        line += "   not computable for these parameters";
        break;
    }
    out << line << "\n";
  }
  WriteSizeNotes(out, rows);
  out << "\n" << Wrapped(std::string("Search: ") + kSearchNote + ".", 79);
}

}  // namespace

void WriteSizeResults(std::ostream& out, Format format, const PlanContext& c,
                      const results::SharedRows<SizeRow>& rows,
                      const std::vector<SimulatedCheck>& checks) {
  const results::ResultTable table = results::SizeTable(rows, MarginOf(c.design), checks);
  if (format == Format::kCsv) return WriteCsvTable(out, table);
  if (format == Format::kJson) {
    nlohmann::json envelope = Envelope(c);
    // Added to the envelope only for sizes, since the power output involves no search. The
    // envelope is then moved, so it must not be used after the call.
    envelope["search"] = kSearchNote;
    return WriteJsonTable(out, std::move(envelope), table);
  }
  WriteSizeText(out, c, *rows, checks);
}

}  // namespace deruvive::output

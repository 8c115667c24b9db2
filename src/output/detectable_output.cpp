#include "output/detectable_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <string>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"
#include "output/table_writers.h"
#include "results/detectable_table.h"

namespace deruvive::output {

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

bool Found(const DetectableRow& r) {
  return r.result.outcome == Outcome::kFound;
}

results::ResultTable Table(const PlanContext& c, SolveFor solveFor,
                           const results::SharedRows<DetectableRow>& rows) {
  std::optional<double> margin;
  if (HasMargin(c.design.alternative)) margin = c.design.margin;
  return results::DetectableTable(rows, solveFor, TypedValue(c.model.x().a), margin);
}

std::string Decimal(double value) {
  return Shortest(value, Method::kExact);
}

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

std::string Field(double value, Method method, int decimals) {
  if (method == Method::kApprox) {
    return FormatFNarrowest(static_cast<float>(value), decimals);
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  std::string s = text;
  const bool negative = s.front() == '-';
  if (s.rfind(negative ? "-0." : "0.", 0) == 0) s.erase(negative ? 1 : 0, 1);
  return s;
}

std::string SignedField(double value, Method method, int decimals) {
  std::string s = Field(value, method, decimals);
  return s.front() == '-' ? s : "+" + s;
}

void WriteText(std::ostream& out, const PlanContext& c, SolveFor solveFor,
               const std::vector<DetectableRow>& rows) {
  WriteStudyHeading(out, c);
  const bool tpf = solveFor == SolveFor::kTpfY;
  const bool aY = solveFor == SolveFor::kAY;
  out << "\nSMALLEST DETECTABLE DIFFERENCE: "
      << (tpf  ? "THE TPF OF Y"
          : aY ? "THE A OF Y"
               : "THE AREA OF Y")
      << " WITH THE B OF Y HELD (" << SideText(c.design.alternative) << MarginTitle(c.design)
      << ")\n";
  out << "  TEST                 ALTERNATIVE  METHOD  ALPHA  TARGET   NEGATIVE   POSITIVE"
      << (aY ? "    A(Y)  A(Y)-A(X)" : "")
      << (tpf ? "  TPF(Y)  TPF(Y)-TPF(X)" : "  AUC(Y)  AUC(Y)-AUC(X)") << "  POWER\n";
  for (const DetectableRow& r : rows) {
    std::string line =
        "  " + (r.test.kind == TestKind::kTpf
                    ? "tpf at " + Shortest(static_cast<double>(r.test.fpf), Method::kApprox)
                    : std::string(Name(r.test.kind)));
    line.resize(std::max<std::size_t>(23, line.size() + 1), ' ');
    std::string alt = Name(r.alternative);
    alt.resize(13, ' ');
    std::string method = Name(r.method);
    method.resize(6, ' ');
    line += alt + method + Column(Decimal(r.alpha), 7) + Column(Decimal(r.target), 8) +
            Padded(std::to_string(r.negativeCases), 11) +
            Padded(std::to_string(r.positiveCases), 11);
    if (Found(r)) {
      if (aY) {
        const double a = TypedValue(r.result.aY);
        line += Column(Field(a, Method::kExact, 4), 8) +
                Column(SignedField(a - TypedValue(c.model.x().a), Method::kExact, 4), 11);
      }
      line += Column(Field(r.result.valueY, r.method, 4), 8) +
              Column(SignedField(r.result.valueY - r.result.valueX, r.method, 4), 15) +
              Column(PowerField(r.result.power, r.method), 7);
    } else {
      line += "  " + NoValueText(r, c.model, solveFor);
    }
    out << line << "\n";
  }
  out << "\n" << Wrapped(std::string("Search: ") + kDetectableSearchNote + ".", 79);
}

}  // namespace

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
      return "reached at every value searched within " + within;
    case Outcome::kFound:
    case Outcome::kNotComputable:
      break;
  }
  return "not computable";
}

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

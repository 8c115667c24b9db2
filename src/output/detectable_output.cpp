#include "output/detectable_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "numeric/fixed_field.h"
#include "output/plan_text.h"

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

const char* OutcomeName(Outcome outcome) {
  switch (outcome) {
    case Outcome::kFound:
      return "found";
    case Outcome::kNone:
      return "none";
    case Outcome::kEverywhere:
      return "everywhere";
    case Outcome::kNotComputable:
      break;
  }
  return "not_computable";
}

// "auc" or "tpf": the scale of the value reported.
const char* Scale(SolveFor solveFor) {
  return solveFor == SolveFor::kTpfY ? "tpf" : "auc";
}

std::string Number(double value, Method method) {
  return Shortest(value, method);
}

std::string Fpf(const Test& test) {
  return test.kind == TestKind::kTpf ? Shortest(static_cast<double>(test.fpf), Method::kApprox)
                                     : "NA";
}

std::string Decimal(double value) {
  return Shortest(value, Method::kExact);
}

void WriteCsv(std::ostream& out, const PlanContext& c, SolveFor solveFor,
              const std::vector<DetectableRow>& rows) {
  const std::string scale = Scale(solveFor);
  out << "test,fpf,alternative" << MarginCsvHeader(c.design)
      << ",method,alpha,target_power,negative_cases,positive_cases,solve_for,outcome,"
         "detectable_a_y,"
      << (solveFor == SolveFor::kAY ? "a_difference," : "") << "detectable_" << scale << "_y,"
      << scale << "_difference,power,total_cases\r\n";
  const std::string margin = MarginCsvValue(c.design);
  const double aX = TypedValue(c.model.x().a);
  for (const DetectableRow& r : rows) {
    const bool found = Found(r);
    const auto value = [&](double v) { return found ? Number(v, r.method) : std::string("NA"); };
    out << Name(r.test.kind) << ',' << Fpf(r.test) << ',' << Name(r.alternative) << margin << ','
        << Name(r.method) << ',' << Decimal(r.alpha) << ',' << Decimal(r.target) << ','
        << r.negativeCases << ',' << r.positiveCases << ',' << Name(solveFor) << ','
        << OutcomeName(r.result.outcome) << ','
        << (found ? Shortest(static_cast<double>(r.result.aY), Method::kApprox) : "NA") << ',';
    if (solveFor == SolveFor::kAY) {
      out << (found ? Shortest(TypedValue(r.result.aY) - aX, Method::kApprox) : "NA") << ',';
    }
    out << value(r.result.valueY) << ',' << value(r.result.valueY - r.result.valueX) << ','
        << (found ? Number(r.result.power, r.method) : "NA") << ','
        << static_cast<long long>(r.negativeCases) + r.positiveCases << "\r\n";
  }
}

nlohmann::json OrNull(bool present, double value) {
  return present ? nlohmann::json(value) : nlohmann::json(nullptr);
}

void WriteJson(std::ostream& out, const PlanContext& c, SolveFor solveFor,
               const std::vector<DetectableRow>& rows) {
  nlohmann::json methods = nlohmann::json::array();
  for (const Method m : c.design.methods) methods.push_back(Name(m));
  nlohmann::json envelope = {{"program", "deruvive-plan"},   {"version", c.version},
                             {"command", c.command},         {"methods", methods},
                             {"inputs", StudyInputsJson(c)}, {"warnings", c.warnings},
                             {"solveFor", Name(solveFor)},   {"search", kDetectableSearchNote}};
  const std::string scale = solveFor == SolveFor::kTpfY ? "Tpf" : "Auc";
  const double aX = TypedValue(c.model.x().a);
  WriteJsonWithRows(out, std::move(envelope), rows.size(), [&](std::size_t i) {
    const DetectableRow& r = rows[i];
    const bool found = Found(r);
    const auto rounded = [&](double v) {
      return std::stod(Number(v, r.method));  // as the CSV gives it
    };
    nlohmann::json row = {
        {"test", Name(r.test.kind)},
        {"fpf", r.test.kind == TestKind::kTpf ? nlohmann::json(TypedValue(r.test.fpf))
                                              : nlohmann::json(nullptr)},
        {"alternative", Name(r.alternative)},
        {"method", Name(r.method)},
        {"alpha", r.alpha},
        {"targetPower", r.target},
        {"negativeCases", r.negativeCases},
        {"positiveCases", r.positiveCases},
        {"totalCases", static_cast<long long>(r.negativeCases) + r.positiveCases},
        {"outcome", OutcomeName(r.result.outcome)},
        {"detectableAY", OrNull(found, TypedValue(r.result.aY))},
        {"detectable" + scale + "Y", found ? nlohmann::json(rounded(r.result.valueY)) : nullptr},
        {(solveFor == SolveFor::kTpfY ? "tpfDifference" : "aucDifference"),
         found ? nlohmann::json(rounded(r.result.valueY - r.result.valueX)) : nullptr},
        {"power", found ? nlohmann::json(rounded(r.result.power)) : nullptr}};
    if (solveFor == SolveFor::kAY) {
      row["aDifference"] =
          found ? nlohmann::json(std::stod(Shortest(TypedValue(r.result.aY) - aX, Method::kApprox)))
                : nullptr;
    }
    if (HasMargin(c.design.alternative)) row["margin"] = c.design.margin;
    return row;
  });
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
                            SolveFor solveFor, const std::vector<DetectableRow>& rows) {
  switch (format) {
    case Format::kCsv:
      return WriteCsv(out, context, solveFor, rows);
    case Format::kJson:
      return WriteJson(out, context, solveFor, rows);
    case Format::kText:
      break;
  }
  WriteText(out, context, solveFor, rows);
}

}  // namespace deruvive::output

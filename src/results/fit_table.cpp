/*
 * Flattens a fit, its summary and the case counts into one ordered list of quantity rows, then
 * lays nine CSV columns over that list. Quantities fixes the row order: inputs, estimates, fit
 * figures, tests, margin tests, operating points. FitTable passes the list into shared ownership,
 * and its columns read one row whenever a cell is asked for. A field that does not apply travels
 * as NaN, or as 0 for the degrees of freedom, and turns into NA only when its cell is formed.
 */
#include "results/fit_table.h"

#include <cmath>
#include <vector>

namespace deruvive::results {
namespace {

constexpr double kNa = std::numeric_limits<double>::quiet_NaN();

// An infinite value is written as NA too, not just NaN.
Cell Finite(double value) {
  return std::isfinite(value) ? Cell::Double(value) : Cell::Na();
}

// The braces fill FitQuantity by position, so swapping two of its double fields would still
// compile here and put values in the wrong columns.
FitQuantity Figure(const char* section, std::string name, double value, int df = 0,
                   double p = kNa) {
  return {section, std::move(name), kNa, value, kNa, kNa, kNa, df, p};
}

std::vector<FitQuantity> Quantities(const FitInputs& inputs, const fit::FitResult& fit,
                                    const fit::FitSummary& s) {
  std::vector<FitQuantity> rows;
  rows.push_back(Figure("input", "negative_cases", inputs.negativeCases));
  rows.push_back(Figure("input", "positive_cases", inputs.positiveCases));
  rows.push_back(Figure("input", "dropped_rows", inputs.droppedRows));
  for (const fit::ReportedEstimate& e : s.estimates) {
    // The bounds are read only when the estimate has an interval; otherwise both become NA.
    rows.push_back({"estimate", e.name, kNa, e.estimate, e.standardError,
                    e.hasInterval ? e.lower : kNa, e.hasInterval ? e.upper : kNa, 0, kNa});
  }
  const fit::GoodnessOfFit& g = s.goodness;
  rows.push_back(Figure("fit", "log_likelihood", fit.logLikelihood));
  rows.push_back(Figure("fit", "iterations", fit.iterations));
  rows.push_back(
      Figure("fit", "pearson_chi_square", g.pearson, g.degreesOfFreedom, g.pearsonPValue));
  rows.push_back(Figure("fit", "deviance", g.deviance, g.degreesOfFreedom, g.deviancePValue));
  rows.push_back(Figure("fit", "sparse_cells", g.sparseCells));
  for (const fit::PilotTest& t : s.tests) {
    // Only the bivariate test reports degrees of freedom; the 0 of the others ends as NA.
    rows.push_back({"test", Name(t.test), t.fpf, t.statistic, kNa, kNa, kNa,
                    t.test == TestKind::kBivariate ? 2 : 0, t.pValue});
  }
  for (const fit::MarginTest& t : s.marginTests) {
    rows.push_back({std::string("margin_test_") + Name(s.margin.alternative), Name(t.test), t.fpf,
                    t.statistic, kNa, kNa, kNa, 0, t.pValue});
  }
  for (std::size_t i = 0; i < s.fpfX.size(); ++i) {
    // Names count from 1, so index 0 becomes fpfX1.
    rows.push_back(Figure("operating_point", "fpfX" + std::to_string(i + 1), s.fpfX[i]));
  }
  for (std::size_t i = 0; i < s.fpfY.size(); ++i) {
    rows.push_back(Figure("operating_point", "fpfY" + std::to_string(i + 1), s.fpfY[i]));
  }
  rows.push_back(Figure("operating_point", "ratio", s.ratio));
  return rows;
}

}  // namespace

ResultTable FitTable(const FitInputs& inputs, const fit::FitResult& fit,
                     const fit::FitSummary& summary) {
  using Q = FitQuantity;
  return TableOf<Q>(Share(Quantities(inputs, fit, summary)),
                    {
                        {"section", "", [](const Q& q) { return Cell::Text(q.section); }},
                        {"name", "", [](const Q& q) { return Cell::Text(q.name); }},
                        {"fpf", "", [](const Q& q) { return Finite(q.fpf); }},
                        {"value", "", [](const Q& q) { return Finite(q.value); }},
                        {"standard_error", "", [](const Q& q) { return Finite(q.standardError); }},
                        {"ci_lower", "", [](const Q& q) { return Finite(q.lower); }},
                        {"ci_upper", "", [](const Q& q) { return Finite(q.upper); }},
                        {"df", "",
                         [](const Q& q) {
                           // A goodness of fit with 0 degrees of freedom therefore also shows NA
                           // here.
                           return q.degreesOfFreedom > 0 ? Cell::Integer(q.degreesOfFreedom)
                                                         : Cell::Na();
                         }},
                        {"p_value", "", [](const Q& q) { return Finite(q.pValue); }},
                    });
}

}  // namespace deruvive::results

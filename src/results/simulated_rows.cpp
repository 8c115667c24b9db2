/*
 * Sets the outcome of simulated studies beside the predicted powers. SimulatedRows walks the
 * tests, alphas and sizes of the design, picks the matching tallies out of the simulation result
 * by index, and asks the power model for both predictions. SimulationTable then lays columns over
 * those rows. The proportions are not stored in the rows: their cells call Estimate on the raw
 * counts when they are read.
 */
#include "results/simulated_rows.h"

#include <boost/math/distributions/beta.hpp>
#include <cmath>
#include <limits>

#include "exact/math_policy.h"
#include "results/plan_tables.h"

namespace deruvive::results {

using simulation::SimulationResult;
using simulation::SizeTally;

namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();
// Of the 95 % interval: the probability left out on each side.
constexpr double kTail = 0.025;

// Any outcome other than convergence counts as not fitted.
int NotFitted(const SizeTally& size) {
  return size.studies - size.outcomes[static_cast<std::size_t>(fit::FitOutcome::kConverged)];
}

Cell NumberCell(double value) {
  return std::isnan(value) ? Cell::Na() : Cell::Double(value);
}

// The simulated proportion of all studies, and of those tested only.
Proportion OfAll(const SimulatedRow& r) {
  // With 80 rejections in 100 studies of which 90 were tested, this gives 0.8, while OfTested
  // gives about 0.889.
  return Estimate(r.rejections, r.studies);
}
Proportion OfTested(const SimulatedRow& r) {
  return Estimate(r.rejections, r.tested);
}

}  // namespace

// Expects a count from 0 to studies; outside that range the square root and the beta parameters
// would be invalid.
Proportion Estimate(int count, int studies) {
  // Reached when no study of a row could be tested; it avoids a division by zero, and the four NaN
  // values become NA cells.
  if (studies <= 0) return {kNotComputable, kNotComputable, kNotComputable, kNotComputable};
  // The cast keeps this from being an integer division, which would give 0 for any count below
  // studies.
  const double p = static_cast<double>(count) / studies;
  using Beta = boost::math::beta_distribution<double, exact::MathPolicy>;
  const double x = count;
  const double n = studies;
  // A count of 0 is handled apart because the first beta parameter would be 0, and it must be
  // positive.
  const double lower = count == 0 ? 0.0 : boost::math::quantile(Beta(x, n - x + 1.0), kTail);
  // Here the second parameter would be 0 when every study rejects. For 0 of 10 the upper bound is
  // the 0.975 quantile of Beta(1, 10), about 0.308, although the standard error is 0.
  const double upper =
      count == studies ? 1.0 : boost::math::quantile(Beta(x + 1.0, n - x), 1.0 - kTail);
  return {p, std::sqrt(p * (1.0 - p) / studies), lower, upper};
}

std::vector<SimulatedRow> SimulatedRows(const planning::PowerModel& powerModel,
                                        const model::Design& design, int replicates,
                                        const SimulationResult& result) {
  std::vector<SimulatedRow> rows;
  for (std::size_t t = 0; t < design.tests.size(); ++t) {
    const Test& test = design.tests[t];
    // Taken for each test rather than straight from the design, and used both in the row and in
    // the predictions, so that they agree.
    const Alternative alternative = AlternativeOf(test, design.alternative);
    for (std::size_t a = 0; a < design.alphas.size(); ++a) {
      for (std::size_t s = 0; s < design.negativeCases.size(); ++s) {
        // The tallies are matched by position: entry s must belong to the design's size s.
        const SizeTally& size = result.sizes[s];
        // A size without studies gets no row, so there can be fewer rows than tests x alphas x
        // sizes, and a row's place cannot be computed from its indices.
        if (size.studies == 0) continue;
        SimulatedRow row;
        row.test = test;
        row.alternative = alternative;
        row.alpha = design.alphas[a];
        row.negativeCases = design.negativeCases[s];
        // The two methods may count the positive cases differently for the same negative cases, so
        // each count is asked for separately.
        row.positiveCases =
            model::StudyOf(powerModel.model(), Method::kExact, row.negativeCases).positiveCases;
        row.approxPositiveCases =
            model::StudyOf(powerModel.model(), Method::kApprox, row.negativeCases).positiveCases;
        row.approxPower = powerModel.Power(Method::kApprox, test, alternative, row.negativeCases,
                                           row.alpha, design.margin);
        row.exactPower = powerModel.Power(Method::kExact, test, alternative, row.negativeCases,
                                          row.alpha, design.margin);
        row.studies = size.studies;
        row.notFitted = NotFitted(size);
        // No alpha is passed: rows of the same test and size share this count, and only the
        // rejections vary with alpha.
        row.tested = result.Tested(static_cast<int>(s), static_cast<int>(t));
        row.rejections =
            result.Rejections(static_cast<int>(s), static_cast<int>(t), static_cast<int>(a));
        // A size that got some studies but fewer than requested keeps its row and is marked as
        // incomplete.
        row.complete = size.studies == replicates;
        rows.push_back(row);
      }
    }
  }
  return rows;
}

// Each proportion column calls Estimate anew, so reading the eight of them for one row repeats the
// beta quantiles; the rows themselves stay small.
ResultTable SimulationTable(const SharedRows<SimulatedRow>& rows,
                            const std::optional<double>& margin) {
  using R = SimulatedRow;
  return WithMargin(
      TableOf<R>(
          rows,
          {
              {"test", "test", [](const R& r) { return Cell::Text(Name(r.test.kind)); }},
              {"fpf", "fpf", [](const R& r) { return FpfCell(r.test); }},
              {"alternative", "alternative",
               [](const R& r) { return Cell::Text(Name(r.alternative)); }},
              {"alpha", "alpha", [](const R& r) { return Cell::Double(r.alpha); }},
              {"negative_cases", "negativeCases",
               [](const R& r) { return Cell::Integer(r.negativeCases); }},
              {"positive_cases", "positiveCases",
               [](const R& r) { return Cell::Integer(r.positiveCases); }},
              {"approx_positive_cases", "predicted.approxPositiveCases",
               [](const R& r) { return Cell::Integer(r.approxPositiveCases); }},
              {"approx_power", "predicted.approx",
               [](const R& r) { return PowerCell(r.approxPower, Method::kApprox); }},
              {"exact_power", "predicted.exact",
               [](const R& r) { return PowerCell(r.exactPower, Method::kExact); }},
              {"studies", "studies", [](const R& r) { return Cell::Integer(r.studies); }},
              {"not_fitted", "notFitted", [](const R& r) { return Cell::Integer(r.notFitted); }},
              {"not_tested", "notTested",
               [](const R& r) { return Cell::Integer(r.studies - r.tested); }},
              {"", "rejections", [](const R& r) { return Cell::Integer(r.rejections); }},
              {"simulated_power", "simulatedPower",
               [](const R& r) { return NumberCell(OfAll(r).value); }},
              {"simulated_se", "simulatedSe",
               [](const R& r) { return NumberCell(OfAll(r).standardError); }},
              {"simulated_ci_lower", "simulatedCi95[0]",
               [](const R& r) { return NumberCell(OfAll(r).lower); }},
              {"simulated_ci_upper", "simulatedCi95[1]",
               [](const R& r) { return NumberCell(OfAll(r).upper); }},
              {"tested_power", "testedPower",
               [](const R& r) { return NumberCell(OfTested(r).value); }},
              {"tested_se", "testedSe",
               [](const R& r) { return NumberCell(OfTested(r).standardError); }},
              {"tested_ci_lower", "testedCi95[0]",
               [](const R& r) { return NumberCell(OfTested(r).lower); }},
              {"tested_ci_upper", "testedCi95[1]",
               [](const R& r) { return NumberCell(OfTested(r).upper); }},
              {"complete", "complete", [](const R& r) { return Cell::Bool(r.complete); }},
              // Last, so that the other columns keep their places.
              {"total_cases", "totalCases",
               [](const R& r) {
                 // Widened before adding, so that two large int counts cannot overflow.
                 return Cell::Integer(static_cast<std::int64_t>(r.negativeCases) + r.positiveCases);
               }},
          }),
      margin);
}

}  // namespace deruvive::results

// The simulated power beside the predicted power: one row per test x alpha
// x size, and its result table (the CSV and JSON rows of the simulate
// command).
//
// Every simulated proportion p of n studies comes with its Monte Carlo
// standard error sqrt(p (1 - p) / n) and its 95 % Clopper-Pearson interval
// (C. J. Clopper and E. S. Pearson, "The use of confidence or fiducial limits
// illustrated in the case of the binomial", Biometrika 26 (1934) 404-413):
// for x of n, the lower bound is the p at which P(X >= x) = 0.025 and the
// upper the p at which P(X <= x) = 0.025, X binomial (n, p); as quantiles of
// the beta distribution, Beta(0.025; x, n - x + 1) and Beta(0.975; x + 1,
// n - x), with 0 for x = 0 and 1 for x = n. The interval covers the true
// power in at least 95 % of runs, whatever n and p, and keeps a width where
// the standard error is 0 (a power simulated as 0 or 1). The quantiles are
// Boost.Math's inverse incomplete beta function, accurate to a few units in
// the last place of a double. The studies a test could not test (no fit, or
// a statistic that could not be computed) are counted and shown two ways: as
// non-rejections among all studies, and left out.
#pragma once

#include <vector>

#include "model/design.h"
#include "planning/planning.h"
#include "results/result_table.h"
#include "simulation/simulation.h"

namespace deruvive::results {

// One test x alpha x size: the predictions and what the simulated studies gave.
struct SimulatedRow {
  Test test;
  Alternative alternative = Alternative::kTwoSided;
  double alpha = 0;
  int negativeCases = 0;
  int positiveCases = 0;  // of the simulated studies, as the exact method counts them
  // The report's count, for which the approximate power is predicted: it
  // differs from positiveCases where the 32-bit ratio falls just below a half
  // (0.7 at 25 negative cases: 17 here, 18 simulated).
  int approxPositiveCases = 0;
  double approxPower = 0;  // predicted; NaN when not computable
  double exactPower = 0;
  int studies = 0;    // simulated at this size
  int notFitted = 0;  // of which the fit gave no estimate
  int tested = 0;     // of which the test's statistic was computed
  int rejections = 0;
  bool complete = false;  // every study asked for at this size was simulated
};

// A simulated proportion, its Monte Carlo standard error and its 95 %
// Clopper-Pearson interval (all NaN of no study).
struct Proportion {
  double value = 0;
  double standardError = 0;
  double lower = 0;
  double upper = 0;
};

Proportion Estimate(int count, int studies);

// Every test x alpha x size of the request that has at least one study, in
// that nesting order; the design's tests and alphas are those `result` was
// simulated for, in the same order.
std::vector<SimulatedRow> SimulatedRows(const planning::PowerModel& powerModel,
                                        const model::Design& design, int replicates,
                                        const simulation::SimulationResult& result);

// test, fpf, alternative, alpha, negative_cases, positive_cases,
// approx_positive_cases, approx_power, exact_power, studies, not_fitted,
// not_tested, then the simulated power of all studies and of the tested only
// (power, se, ci_lower, ci_upper each), complete; the JSON rows also hold the
// rejections.
// With a margin alternative, its margin after the alternative (CSV only).
ResultTable SimulationTable(const SharedRows<SimulatedRow>& rows,
                            const std::optional<double>& margin = std::nullopt);

}  // namespace deruvive::results

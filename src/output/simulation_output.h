// The simulated power beside the predicted power, as text (one table per
// test), CSV (tidy: one row per test x alpha x size, a header row, RFC 4180)
// and JSON (the inputs, the version, the simulation's settings, the fits of
// every size and every row). Writers take what they print and the stream to
// print it on.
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

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "output/plan_output.h"
#include "planning/planning.h"
#include "simulation/simulation.h"

namespace deruvive::simulation {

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
                                        const SimulationResult& result);

struct SimulationReport {
  output::PlanContext context;  // command "simulate"
  std::uint64_t seed = 0;
  int replicates = 0;            // asked for per size
  bool identicalCurves = false;  // Y was given the curve of X
  std::vector<StudySize> sizes;  // of the request, in order
  SimulationResult result;
  Seeding seeding = kCurrentSeeding;  // which studies the seed gave
};

// "not_converged", "empty_category", ...: fit::Describe's phrases as JSON keys.
const char* Name(fit::FitOutcome outcome);

void WriteSimulationResults(std::ostream& out, output::Format format,
                            const SimulationReport& report, const std::vector<SimulatedRow>& rows);

}  // namespace deruvive::simulation

/*
 * Simulates the sample sizes that a search found and reports where the simulated power falls short
 * of the target. CheckSizes gathers the sizes found, simulates them in one run and gives each such
 * row its power and interval. A row whose target lies above its interval goes on to SearchUpward,
 * which simulates larger sizes one by one. CheckWarnings then turns each stored search into a
 * sentence, so it needs the same rows in the same order as CheckSizes had.
 */
#include "plan/size_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>

#include "output/plan_text.h"
#include "output/simulation_output.h"
#include "simulation/simulation.h"

namespace deruvive::plan {
namespace {

using planning::SizeResult;
using planning::SizeRow;

// Guards each use of a row's negativeCases here; rows with another outcome are neither simulated
// nor searched.
bool Found(const SizeRow& row) {
  return row.result.outcome == SizeResult::Outcome::kFound;
}

// The order of sizes, tests and alphas matters: callers address the result by position in these
// lists.
simulation::SimulationRequest RequestOf(const model::Model& model, const model::Design& design,
                                        const std::vector<int>& sizes,
                                        const std::vector<Test>& tests,
                                        const std::vector<double>& alphas,
                                        const CheckSettings& settings) {
  simulation::SimulationRequest request = simulation::RequestOf(model, sizes, design);
  request.tests = tests;
  request.alphas = alphas;
  request.replicates = settings.replicates;
  request.seed = settings.seed;
  return request;
}

simulation::SimulationResult Run(const simulation::SimulationRequest& request, int threads) {
  simulation::Execution execution;
  execution.threads = threads;
  return simulation::Simulate(request, execution);
}

// An absent test gives tests.size(), which is no valid position, so the rows' tests must come from
// the design's list.
std::size_t IndexOf(const std::vector<Test>& tests, const Test& test) {
  return static_cast<std::size_t>(std::find(tests.begin(), tests.end(), test) - tests.begin());
}

// Compares doubles exactly, so the row must carry the very alpha in the list, not one recomputed
// or rounded.
std::size_t IndexOf(const std::vector<double>& alphas, double alpha) {
  return static_cast<std::size_t>(std::find(alphas.begin(), alphas.end(), alpha) - alphas.begin());
}

// Here size, test and alpha are positions in the request's lists, not values. The rejections are
// divided by the studies of that same size.
output::SimulatedCheck CheckOf(const simulation::SimulationResult& result, int size, int test,
                               int alpha) {
  const int studies = result.sizes[static_cast<std::size_t>(size)].studies;
  const results::Proportion p = results::Estimate(result.Rejections(size, test, alpha), studies);
  return {true, p.value, p.lower, p.upper, studies};
}

// The first of the sizes N x 1.25^k that reaches the target by simulation,
// one size at a time, up to the bound.
CheckSearch SearchUpward(const model::Model& model, const model::Design& design, const SizeRow& row,
                         const CheckSettings& settings) {
  const int n = row.result.negativeCases;
  // The product is formed in 64 bits and capped before it is narrowed to int.
  const int bound = static_cast<int>(std::min<long long>(
      static_cast<long long>(n) * kCheckSearchFactor, model::kLargestSearchedSize));
  CheckSearch search;
  // Kept unrounded between steps so that rounding up does not accumulate: from 10 the sizes are
  // 13, 16, 20, 25, 31, 39 and then the bound, 40.
  double size = n;
  int previous = n;
  while (previous < bound) {
    size *= kCheckSearchStep;
    // At least one more than the last size, so that small sizes still advance: from 1 the sizes
    // are 2, 3 and 4, although 1.25 squared rounds up to 2 again.
    const int next = std::min(bound, std::max(previous + 1, static_cast<int>(std::ceil(size))));
    const simulation::SimulationResult result =
        Run(RequestOf(model, design, {next}, {row.test}, {row.alpha}, settings), settings.threads);
    const output::SimulatedCheck check = CheckOf(result, 0, 0, 0);
    // Recorded before the comparison, so a search that fails ends with the last size simulated and
    // its power.
    search.negativeCases = next;
    search.power = check.power;
    // The estimate itself must reach the target here, whereas the search is started by the
    // interval's upper end.
    if (check.power >= row.target) {
      search.reached = true;
      return search;
    }
    previous = next;
  }
  return search;
}

// "the area test", "the bivariate test", "the TPF test at FPF 0.1".
std::string TestWords(const Test& test) {
  if (test.kind == TestKind::kTpf) {
    return "the TPF test at FPF " +
           output::Shortest(static_cast<double>(test.fpf), Method::kApprox);
  }
  return std::string("the ") + Name(test.kind) + " test";
}

}  // namespace

SizeChecks CheckSizes(const model::Model& model, const model::Design& design,
                      const std::vector<SizeRow>& rows, const CheckSettings& settings) {
  SizeChecks checks;
  // Both lists keep one entry per row; a row without a size found keeps a default check and no
  // search.
  checks.checks.resize(rows.size());
  checks.searches.resize(rows.size());
  std::vector<int> sizes;
  for (const SizeRow& row : rows) {
    if (Found(row)) sizes.push_back(row.result.negativeCases);
  }
  // Sorted for the binary search below, and without duplicates so that rows with equal sizes share
  // one simulation: 120, 80, 120 becomes 80, 120, and both rows of 120 use position 1.
  std::sort(sizes.begin(), sizes.end());
  sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
  if (sizes.empty()) return checks;
  // Every size found, every test and alpha: one run, whose studies at a size
  // are those of `simulate` at that size with the same seed.
  const simulation::SimulationResult result =
      Run(RequestOf(model, design, sizes, design.tests, design.alphas, settings), settings.threads);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const SizeRow& row = rows[i];
    if (!Found(row)) continue;
    // Always an exact match, since every found row put its size in the list.
    const auto size = static_cast<int>(
        std::lower_bound(sizes.begin(), sizes.end(), row.result.negativeCases) - sizes.begin());
    checks.checks[i] = CheckOf(result, size, static_cast<int>(IndexOf(design.tests, row.test)),
                               static_cast<int>(IndexOf(design.alphas, row.alpha)));
    // With an interval of 0.76 to 0.79 a target of 0.80 starts a search; with 0.76 to 0.81 it does
    // not.
    if (row.target > checks.checks[i].upper) {
      checks.searches[i] = SearchUpward(model, design, row, settings);
    }
  }
  return checks;
}

std::vector<std::string> CheckWarnings(const std::vector<SizeRow>& rows, const SizeChecks& checks) {
  std::vector<std::string> warnings;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A stored search is the sole sign that a row needs a warning; the interval is not compared
    // again.
    if (!checks.searches[i]) continue;
    const SizeRow& row = rows[i];
    const output::SimulatedCheck& check = checks.checks[i];
    const CheckSearch& search = *checks.searches[i];
    const auto number = [](double v) { return output::Shortest(v, Method::kExact); };
    char interval[96];
    std::snprintf(interval, sizeof interval, "%.3f (95 %% interval %.3f to %.3f)", check.power,
                  check.lower, check.upper);
    std::string w = TestWords(row.test) + " at alpha " + number(row.alpha) + " (" +
                    Name(row.method) + "): the simulated power at the size found, " +
                    std::to_string(row.result.negativeCases) + " actually negative cases, is " +
                    interval + ", below the target " + number(row.target) +
                    ", so the large-sample size is not to be trusted; ";
    char power[16];
    std::snprintf(power, sizeof power, "%.3f", search.power);
    if (search.reached) {
      w += "by simulation the power reaches the target at " + std::to_string(search.negativeCases) +
           " actually negative cases (simulated power " + power +
           "; sizes searched upward by factors of 1.25)";
    } else {
      w += "by simulation it does not reach the target by " + std::to_string(search.negativeCases) +
           " actually negative cases (" + std::to_string(kCheckSearchFactor) +
           " times the size found; simulated power " + power + ")";
    }
    warnings.push_back(w);
  }
  return warnings;
}

}  // namespace deruvive::plan

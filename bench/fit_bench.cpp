// Timings of the maximum-likelihood fit of a pilot study of 300 cases (150
// actually negative, 150 actually positive) rated on 3 x 3, 5 x 5 and on
// 10 x 10 categories, from its tables of cell counts to the estimates and their
// covariance; of small studies whose fits take Newton's steps; and of the
// summary that the fit command prints. The whole
// command, reading a CSV file, is timed by fit_process.sh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "exact/model.h"
#include "fit/fit.h"
#include "fit/fit_summary.h"
#include "fit/simulated_ratings.h"

namespace deruvive::fit {
namespace {

exact::CellCounts Pilot(int categories) {
  std::vector<double> fpfs;
  for (int i = 1; i < categories; ++i) fpfs.push_back(static_cast<double>(i) / categories);
  const exact::ModelParameters model = exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fpfs, fpfs);
  return testing::SimulateCounts(model, 150, 150, 2026);
}

void BM_FitCellCounts(benchmark::State& state) {
  const exact::CellCounts counts = Pilot(static_cast<int>(state.range(0)));
  FitResult fit;
  for (auto _ : state) {
    fit = FitCellCounts(counts);
    benchmark::DoNotOptimize(fit);
  }
  if (fit.outcome != FitOutcome::kConverged) state.SkipWithError(fit.message.c_str());
  state.counters["iterations"] = fit.iterations;
}
BENCHMARK(BM_FitCellCounts)->Arg(3)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

// Small studies that take Newton's steps (more than the ten scoring steps):
// 10 x 10 studies of 20 + 20 and 30 + 30 cases, cycled through. Argument 1
// forms the observed information by differences of the score, as a check of
// the closed form (argument 0) does.
void BM_FitThroughNewtonSteps(benchmark::State& state) {
  std::vector<double> fpfs{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
  const exact::ModelParameters model = exact::FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.4, 0.5, fpfs, fpfs);
  std::vector<exact::CellCounts> studies;
  for (const std::uint64_t seed : {7, 21, 23, 24, 35}) {
    studies.push_back(testing::SimulateCounts(model, 20, 20, seed));
  }
  for (const std::uint64_t seed : {4, 9, 16, 17, 28}) {
    studies.push_back(testing::SimulateCounts(model, 30, 30, seed));
  }
  FitOptions options;
  options.observedInformationByDifferences = state.range(0) != 0;
  std::size_t next = 0;
  std::int64_t iterations = 0;
  for (auto _ : state) {
    const FitResult fit = FitCellCounts(studies[next], options);
    iterations += fit.iterations;
    benchmark::DoNotOptimize(fit);
    next = (next + 1) % studies.size();
  }
  state.counters["iterations"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FitThroughNewtonSteps)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_FitAndSummary(benchmark::State& state) {
  const exact::CellCounts counts = Pilot(static_cast<int>(state.range(0)));
  const std::vector<double> fpfs{0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  for (auto _ : state) {
    const FitResult fit = FitCellCounts(counts);
    benchmark::DoNotOptimize(Summarise(fit, counts, fpfs));
  }
}
BENCHMARK(BM_FitAndSummary)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace deruvive::fit

BENCHMARK_MAIN();

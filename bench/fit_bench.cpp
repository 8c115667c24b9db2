// Timings of the maximum-likelihood fit of a pilot study of 300 cases (150
// actually negative, 150 actually positive) rated on 5 x 5 and on 10 x 10
// categories, from its tables of cell counts to the estimates and their
// covariance; and of the summary that the fit command prints. The whole
// command, reading a CSV file, is timed by fit_process.sh.
#include <benchmark/benchmark.h>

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
BENCHMARK(BM_FitCellCounts)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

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

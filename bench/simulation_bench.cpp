// Timings of the simulation: the fit of one simulated study (fits per second
// on one core) for a 5-by-5 and a 10-by-10 study of 100 + 100 cases, the
// drawing of a study alone (a latent pair per case, version 1 of the seeding;
// each table a multinomial, version 2), and one whole replicate (draw, fit,
// tests).
// The whole default run of the command is timed by simulate_process.sh.
#include <benchmark/benchmark.h>

#include <array>
#include <span>
#include <vector>

#include "exact/model.h"
#include "fit/fit.h"
#include "simulation/simulation.h"

namespace deruvive::simulation {
namespace {

constexpr std::array<double, 4> kFpfs5{0.05, 0.2, 0.4, 0.7};
constexpr std::array<double, 9> kFpfs10{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};
constexpr int kCases = 100;
constexpr int kStudies = 64;  // cycled through, so that no one study's fit is timed alone

exact::ModelParameters Model(int categories) {
  const std::span<const double> fpfs =
      categories == 5 ? std::span<const double>(kFpfs5) : std::span<const double>(kFpfs10);
  return exact::FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.4, 0.5, fpfs, fpfs);
}

SimulationRequest Request(int categories) {
  SimulationRequest request;
  request.model = Model(categories);
  request.sizes = {{kCases, kCases}};
  request.tests = {{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float f : {0.02f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f}) {
    request.tests.push_back({TestKind::kTpf, f});
  }
  request.alphas = {0.01, 0.05, 0.10};
  return request;
}

std::vector<exact::CellCounts> Studies(const PreparedSimulation& prepared) {
  std::vector<exact::CellCounts> studies;
  for (int q = 0; q < kStudies; ++q) {
    RandomStream stream(StreamKey(prepared.request.seed, kCases, q));
    studies.push_back(DrawStudy(prepared.latent, kCases, kCases, stream));
  }
  return studies;
}

void BM_FitSimulatedStudy(benchmark::State& state) {
  const PreparedSimulation prepared = Prepare(Request(static_cast<int>(state.range(0))));
  const std::vector<exact::CellCounts> studies = Studies(prepared);
  std::size_t next = 0;
  std::int64_t iterations = 0;
  for (auto _ : state) {
    const fit::FitResult fitted = fit::FitCellCounts(studies[next]);
    iterations += fitted.iterations;
    benchmark::DoNotOptimize(fitted);
    next = (next + 1) % studies.size();
  }
  state.SetItemsProcessed(state.iterations());  // items/s: fits per second
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(iterations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FitSimulatedStudy)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_DrawStudy(benchmark::State& state) {
  const PreparedSimulation prepared = Prepare(Request(static_cast<int>(state.range(0))));
  int q = 0;
  for (auto _ : state) {
    RandomStream stream(StreamKey(prepared.request.seed, kCases, q++));
    benchmark::DoNotOptimize(DrawStudy(prepared.latent, kCases, kCases, stream));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawStudy)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

// Version 2 of the seeding: each table of the same study as one multinomial.
void BM_DrawCellCounts(benchmark::State& state) {
  const PreparedSimulation prepared = Prepare(Request(static_cast<int>(state.range(0))));
  int q = 0;
  for (auto _ : state) {
    RandomStream stream(StreamKey(prepared.request.seed, kCases, q++));
    benchmark::DoNotOptimize(DrawCellCounts(prepared.cellDraw, kCases, kCases, stream));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DrawCellCounts)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_Replicate(benchmark::State& state) {
  const PreparedSimulation prepared = Prepare(Request(static_cast<int>(state.range(0))));
  int q = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(SimulateReplicate(prepared, 0, q));
    q = (q + 1) % kStudies;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Replicate)->Arg(5)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace deruvive::simulation

BENCHMARK_MAIN();

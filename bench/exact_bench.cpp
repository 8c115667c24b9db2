// Timings of the double-precision model: the cell model alone, the cell model
// with the expected information per case (what a Fisher-scoring step of the
// fit computes), one study size of the exact plan (an inversion and the three
// tests), and a whole plan of twelve sizes.
#include <benchmark/benchmark.h>

#include <array>
#include <span>

#include "exact/cell_model.h"
#include "exact/exact_plan.h"
#include "exact/likelihood.h"
#include "exact/model.h"

namespace deruvive::exact {
namespace {

constexpr std::array<double, 4> kFpfs5{0.05, 0.2, 0.4, 0.7};
constexpr std::array<double, 9> kFpfs10{0.02, 0.05, 0.1, 0.2, 0.3, 0.45, 0.6, 0.75, 0.9};

ModelParameters Model(int categories) {
  const std::span<const double> fpfs =
      categories == 5 ? std::span<const double>(kFpfs5) : std::span<const double>(kFpfs10);
  return FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.4, 0.5, fpfs, fpfs);
}

void BM_CellModel(benchmark::State& state) {
  const ModelParameters model = Model(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ComputeCellModel(model));
}
BENCHMARK(BM_CellModel)->Arg(5)->Arg(10);

void BM_CellModelAndInformation(benchmark::State& state) {
  const ModelParameters model = Model(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(ExpectedInformationPerCase(ComputeCellModel(model)));
  }
}
BENCHMARK(BM_CellModelAndInformation)->Arg(5)->Arg(10);

PlanRequest Request(int categories) {
  PlanRequest request;
  request.model = Model(categories);
  request.negativeCases = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 400, 500};
  request.alphas = {0.01, 0.05, 0.10};
  request.tpfFpfs = {0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  return request;
}

void BM_PowerAtOneSize(benchmark::State& state) {
  const PlanRequest request = Request(static_cast<int>(state.range(0)));
  const PreparedPlan plan = PreparePlan(request);
  for (auto _ : state) benchmark::DoNotOptimize(PowerAtSize(plan, 100));
}
BENCHMARK(BM_PowerAtOneSize)->Arg(5)->Arg(10);

void BM_ExactPlanTwelveSizes(benchmark::State& state) {
  const PlanRequest request = Request(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(ExactPlan(request));
}
BENCHMARK(BM_ExactPlanTwelveSizes)->Arg(5)->Arg(10);

}  // namespace
}  // namespace deruvive::exact
BENCHMARK_MAIN();

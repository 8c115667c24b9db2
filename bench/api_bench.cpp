// The public interface's cost on the requests the bindings are measured
// with: a 10-by-10 study's power of every test at the report's twelve sizes
// and three alpha levels (288 rows), by the typed Power and by RunPlan from
// the flags as typed (what the Python and R modules call), and of the area
// test at one alpha level (12 rows). bench/binding_overhead.sh
// sets the Python module's time for the same request beside these.
#include <benchmark/benchmark.h>

#include "deruvive/deruvive.h"

namespace {

// Nine FPFs each: ten categories per condition.
const deruvive::Flags kFlags{{"x", {"1.5,0.8"}},
                             {"y", {"1.2,1.1"}},
                             {"r", {"0.3,0.5"}},
                             {"ratio", {"1"}},
                             {"fpf-x", {"0.05,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8"}},
                             {"fpf-y", {"0.05,0.1,0.2,0.3,0.4,0.5,0.6,0.7,0.8"}}};

void BM_TypedPower(benchmark::State& state) {
  deruvive::ModelValues v;
  v.x = {1.5f, 0.8f};
  v.y = {1.2f, 1.1f};
  v.rNegative = 0.3f;
  v.rPositive = 0.5f;
  v.ratio = 1.0f;
  v.fpfX = {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
  v.fpfY = v.fpfX;
  const deruvive::Model model = deruvive::MakeModel(v).value();
  deruvive::DesignValues d;
  d.tpfFpfs = {0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  const deruvive::Design design = deruvive::MakeDesign(d).value();
  for (auto _ : state) {
    auto table = deruvive::Power(model, design);
    benchmark::DoNotOptimize(table);
  }
}
BENCHMARK(BM_TypedPower)->Unit(benchmark::kMicrosecond);

void BM_RunPlanPower(benchmark::State& state) {
  for (auto _ : state) {
    auto outcome = deruvive::RunPlan("power", kFlags);
    if (!outcome.ok()) state.SkipWithError("RunPlan failed");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RunPlanPower)->Unit(benchmark::kMicrosecond);

// The same study's area test at one alpha level: twelve rows, so that what
// a binding adds per call is seen apart from what it adds per row.
void BM_RunPlanPowerTwelveRows(benchmark::State& state) {
  deruvive::Flags flags = kFlags;
  flags.push_back({"tests", {"area"}});
  flags.push_back({"alpha", {"0.05"}});
  for (auto _ : state) {
    auto outcome = deruvive::RunPlan("power", flags);
    if (!outcome.ok()) state.SkipWithError("RunPlan failed");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RunPlanPowerTwelveRows)->Unit(benchmark::kMicrosecond);

// A simulation on 1 and 4 worker threads, for its scaling beside the
// command's and the Python module's.
void BM_RunPlanSimulate(benchmark::State& state) {
  deruvive::Flags flags = kFlags;
  flags.push_back({"sizes", {"100"}});
  flags.push_back({"replicates", {"400"}});
  flags.push_back({"tests", {"area"}});
  flags.push_back({"threads", {std::to_string(state.range(0))}});
  for (auto _ : state) {
    auto outcome = deruvive::RunPlan("simulate", flags);
    if (!outcome.ok()) state.SkipWithError("RunPlan failed");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(BM_RunPlanSimulate)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

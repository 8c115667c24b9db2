// Timings of one run after its parameters are entered: the evaluation from
// the checks of the set to the averaged power (Evaluate), and the report
// written into memory (WriteReport), each on its own; then the stages of the
// evaluation one by one (the category tables, the information matrix, the
// inversion with its storage conversions, the power of the three tests), to
// show where its time goes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>
#include <sstream>

#include "console/console.h"
#include "evaluation/evaluation.h"
#include "information/information.h"
#include "power/matrix_inversion.h"
#include "power/matrix_storage.h"
#include "power/test_power.h"
#include "records/run_parameters.h"
#include "report/report.h"
#include "support/parameters.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// FPFs in the order entered, K - 1 of them, the same for both conditions.
constexpr std::initializer_list<float> kFpfs3 = {0.20f, 0.60f};
constexpr std::initializer_list<float> kFpfs10 = {0.05f, 0.10f, 0.20f, 0.30f, 0.40f,
                                                  0.50f, 0.60f, 0.70f, 0.80f};

// The README's curves with K categories for both conditions and a ratio of 1.
RunParameters Parameters(int64_t k) {
  const auto fpfs = k == 3 ? kFpfs3 : kFpfs10;
  return support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f, fpfs, fpfs);
}

// The same curves with other FPFs for Y than for X, so that the two axes of
// the negative cases' grid differ and no Owen's T term is shared.
constexpr std::initializer_list<float> kOtherFpfs3 = {0.25f, 0.55f};
constexpr std::initializer_list<float> kOtherFpfs10 = {0.04f, 0.12f, 0.22f, 0.33f, 0.45f,
                                                       0.52f, 0.63f, 0.71f, 0.85f};

RunParameters ParametersWithOtherYFpfs(int64_t k) {
  const auto fpfX = k == 3 ? kFpfs3 : kFpfs10;
  const auto fpfY = k == 3 ? kOtherFpfs3 : kOtherFpfs10;
  return support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f, fpfX, fpfY);
}

constexpr StartDateTime kStart{1989, 6, 1, 12, 0, 0};

void TimeEvaluation(benchmark::State& state, const RunParameters& parameters) {
  for (auto _ : state) {
    const Evaluation e = Evaluate(parameters);
    if (!e.HasPower() || e.inversion.status != CoreStatus::kOk) {
      state.SkipWithError("the information matrix did not invert cleanly");
      break;
    }
    benchmark::DoNotOptimize(e.powerAccumulators);
    benchmark::ClobberMemory();
  }
}

void BM_Evaluation(benchmark::State& state) {
  TimeEvaluation(state, Parameters(state.range(0)));
}
BENCHMARK(BM_Evaluation)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_EvaluationOtherYFpfs(benchmark::State& state) {
  TimeEvaluation(state, ParametersWithOtherYFpfs(state.range(0)));
}
BENCHMARK(BM_EvaluationOtherYFpfs)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_Report(benchmark::State& state) {
  const Evaluation e = Evaluate(Parameters(state.range(0)));
  if (!e.HasPower() || e.inversion.status != CoreStatus::kOk) {
    state.SkipWithError("the information matrix did not invert cleanly");
    return;
  }
  std::istringstream in;
  std::ostringstream out;
  Console console;
  console.Bind(in, out);
  // The report has the same length every time: rewriting from the start
  // reuses the buffer grown by the first pass instead of growing a new one.
  WriteReport(console, kStart, e.parameters, e.control, e.powerAccumulators);
  const auto length = out.tellp();
  for (auto _ : state) {
    out.seekp(0);
    WriteReport(console, kStart, e.parameters, e.control, e.powerAccumulators);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
}
BENCHMARK(BM_Report)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

// The evaluation of the benchmark's set, whose stages are timed below.
Evaluation StageInputs(benchmark::State& state) {
  Evaluation e = Evaluate(Parameters(state.range(0)));
  if (!e.HasPower() || e.inversion.status != CoreStatus::kOk) {
    state.SkipWithError("the information matrix did not invert cleanly");
  }
  return e;
}

void BM_CategoryTables(benchmark::State& state) {
  const Evaluation e = StageInputs(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(ComputeCategoryTables(e.parameters, e.cutoffSet));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_CategoryTables)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_InformationMatrix(benchmark::State& state) {
  const Evaluation e = StageInputs(state);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        AssembleInformationMatrix(e.parameters, e.control, e.cutoffSet, e.categoryTables));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_InformationMatrix)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

// Packing, the inversion and unpacking, as the evaluation does them.
void BM_Inversion(benchmark::State& state) {
  const Evaluation e = StageInputs(state);
  InformationMatrix info = e.informationMatrix;
  for (auto _ : state) {
    PackLeadingBlock(info.matrix.data(), info.packed.data(), kMaxParameters, info.parameterCount);
    benchmark::DoNotOptimize(InvertSymmetric(info.packed.data(), info.parameterCount, 0.001f));
    UnpackLeadingBlock(info.packed.data(), info.inverse.data(), kMaxParameters,
                       info.parameterCount);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Inversion)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_TestPower(benchmark::State& state) {
  const Evaluation e = StageInputs(state);
  const CovarianceBlock& block = e.powerAccumulators.covariance;
  for (auto _ : state) {
    benchmark::DoNotOptimize(BivariateTestPower(e.parameters, e.control, block));
    benchmark::DoNotOptimize(AreaTestPower(e.control, AreaDifference(e.parameters, block)));
    benchmark::DoNotOptimize(TpfTestPower(e.parameters, e.control, block));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_TestPower)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace deruvive

BENCHMARK_MAIN();

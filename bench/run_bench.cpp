// Timings of one run after its parameters are entered: the evaluation from
// the assumed FPFs to the averaged power, and the report written into memory.
//
// The evaluation calls the run driver's stages without the report, so that
// the report (text output) is timed on its own.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <sstream>

#include "numeric/console.h"
#include "report/power_accumulators.h"
#include "report/report.h"
#include "run/run_driver.h"
#include "run/run_records.h"
#include "run/test_constants.h"

namespace deruvive {
namespace {

// FPFs in the order entered, K - 1 of them.
constexpr std::initializer_list<float> kFpfs3 = {0.20f, 0.60f};
constexpr std::initializer_list<float> kFpfs10 = {0.05f, 0.10f, 0.20f, 0.30f, 0.40f,
                                                  0.50f, 0.60f, 0.70f, 0.80f};

void SetScale(int32_t k, std::initializer_list<float> fpfs,
              std::array<float, kMaxCategories + 2>& fpf, int32_t& categories, int32_t& cuts,
              int32_t& bounds, int32_t& gaps) {
  fpf.fill(0.0f);
  std::size_t slot = 2;
  for (const float value : fpfs) fpf[slot++] = value;
  fpf[static_cast<std::size_t>(k + 1)] = 1.0f;
  categories = k;
  cuts = k - 1;
  bounds = k + 1;
  gaps = k - 2;
}

// Every field the parameter entry fills, as a run with a ratio of 1 would
// leave them, and the critical values as computed at program start.
void SetUpRun(int32_t k) {
  ComputeTestConstants();
  startDateTime = {1989, 6, 1, 12, 0, 0};
  RunParameters& p = runParameters;
  p.aX = 1.5f;
  p.bX = 0.8f;
  p.aY = 1.2f;
  p.bY = 1.1f;
  p.rNegative = 0.3f;
  p.rPositive = 0.5f;
  p.ratio = 1.0f;
  p.ratioNotOne = 0;
  const auto fpfs = k == 3 ? kFpfs3 : kFpfs10;
  SetScale(k, fpfs, p.fpfX, p.categoriesX, p.nCutsX, p.nBoundsX, p.nGapsX);
  SetScale(k, fpfs, p.fpfY, p.categoriesY, p.nCutsY, p.nBoundsY, p.nGapsY);
}

// Everything of EvaluateRun() but the report; returns the inversion status.
int32_t EvaluateWithoutReport() {
  ComputeCaseNumbers();
  ResetPowerAccumulators();
  if (!EvaluateCutoffSet()) return LastInversionStatus();
  AveragePower();
  return LastInversionStatus();
}

void BM_Evaluation(benchmark::State& state) {
  SetUpRun(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    const int32_t status = EvaluateWithoutReport();
    if (status != 0) {
      state.SkipWithError("the information matrix did not invert cleanly");
      break;
    }
    benchmark::DoNotOptimize(powerAccumulators);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_Evaluation)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

void BM_Report(benchmark::State& state) {
  SetUpRun(static_cast<int32_t>(state.range(0)));
  if (EvaluateWithoutReport() != 0) {
    state.SkipWithError("the information matrix did not invert cleanly");
    return;
  }
  std::istringstream in;
  std::ostringstream out;
  TheConsole().Bind(in, out);
  // The report has the same length every time: rewriting from the start
  // reuses the buffer grown by the first pass instead of growing a new one.
  WriteReport();
  const auto length = out.tellp();
  for (auto _ : state) {
    out.seekp(0);
    WriteReport();
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(length));
  TheConsole().Bind(std::cin, std::cout);
}
BENCHMARK(BM_Report)->ArgName("K")->Arg(3)->Arg(10)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace deruvive

BENCHMARK_MAIN();

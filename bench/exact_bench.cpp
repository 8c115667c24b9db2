// Timings of the double-precision model: the cell model alone, the cell model
// with the expected information per case, one study size of the exact plan
// (an inversion and the three tests), a whole plan of twelve sizes, the
// planning command's exact method as the program runs it (the model prepared,
// then the power grid of the report's twelve sizes, eight tests and three
// alphas, and one size search; the size grid for one target and for five),
// and what the fit of each simulated study asks
// of this library at every step (the cell model, log-likelihood, score,
// information, factor and solution, at a model whose X and Y cutoffs differ,
// as fitted ones do).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "exact/cell_model.h"
#include "exact/exact_plan.h"
#include "exact/likelihood.h"
#include "exact/model.h"
#include "model/design.h"
#include "model/model.h"
#include "planning/planning.h"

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

// A fitted model: the cutoffs of X and Y differ.
ModelParameters FittedModel(int categories) {
  constexpr std::array<double, 4> kFpfsY5{0.06, 0.19, 0.42, 0.69};
  constexpr std::array<double, 9> kFpfsY10{0.03, 0.06, 0.11, 0.19, 0.31, 0.44, 0.61, 0.74, 0.91};
  const bool five = categories == 5;
  const std::span<const double> fpfX = five ? std::span<const double>(kFpfs5) : kFpfs10;
  const std::span<const double> fpfY = five ? std::span<const double>(kFpfsY5) : kFpfsY10;
  return FromFpfs({1.5, 0.8, 1.2, 1.0}, 0.4, 0.5, fpfX, fpfY);
}

// The expected counts of a simulated study of 100 + 100 cases.
CellCounts StudyCounts(const CellModel& cells) {
  CellCounts counts;
  counts.categoriesX = cells.categoriesX;
  counts.categoriesY = cells.categoriesY;
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      counts.negative[I][J] = std::floor(100.0 * cells.negative[I][J].probability + 0.5);
      counts.positive[I][J] = std::floor(100.0 * cells.positive[I][J].probability + 0.5);
    }
  }
  return counts;
}

// One Fisher-scoring step of a simulated study's fit, as far as this library
// goes: evaluate the model, then the step's information, score and solution.
void BM_FitStepModel(benchmark::State& state) {
  const ModelParameters model = FittedModel(static_cast<int>(state.range(0)));
  const CellCounts counts = StudyCounts(ComputeCellModel(model));
  for (auto _ : state) {
    const CellModel cells = ComputeCellModel(model);
    benchmark::DoNotOptimize(LogLikelihood(cells, counts));
    const Matrix study = StudyInformation(ExpectedInformationPerCase(cells), 100.0, 100.0);
    benchmark::DoNotOptimize(SolveFactored(CholeskyFactorOf(study), Score(cells, counts)));
  }
}
BENCHMARK(BM_FitStepModel)->Arg(5)->Arg(10);

PlanRequest Request(int categories) {
  PlanRequest request;
  request.model = Model(categories);
  request.negativeCases = {25, 50, 75, 100, 125, 150, 175, 200, 250, 300, 400, 500};
  request.alphas = {0.01, 0.05, 0.10};
  request.tests = {{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float fpf : {0.02f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f}) {
    request.tests.push_back({TestKind::kTpf, fpf});
  }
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

// The model as the planning command reads it: 32-bit values, the same study.
model::Model PlannerModel(int categories) {
  const std::vector<float> five{0.05f, 0.2f, 0.4f, 0.7f};
  const std::vector<float> ten{0.02f, 0.05f, 0.1f, 0.2f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f};
  model::ModelValues v;
  v.x = {1.5f, 0.8f};
  v.y = {1.2f, 1.0f};
  v.rNegative = 0.4f;
  v.rPositive = 0.5f;
  v.fpfX = v.fpfY = categories == 5 ? five : ten;
  return model::MakeModel(v).value();
}

// deruvive-plan power STUDY --method exact: the model evaluated and prepared,
// then every test at every alpha for the report's twelve sizes.
void BM_PlannerExactPowerGrid(benchmark::State& state) {
  const model::Model study = PlannerModel(static_cast<int>(state.range(0)));
  model::Design design;
  design.methods = {Method::kExact};
  for (auto _ : state) {
    const auto powerModel = planning::PowerModel::Make(study, true);
    benchmark::DoNotOptimize(planning::PowerGrid(powerModel.value(), design));
  }
}
BENCHMARK(BM_PlannerExactPowerGrid)->Arg(5)->Arg(10);

// One size search of the exact method (the bivariate test to a power of .8
// at alpha .05), the model prepared once.
void BM_PlannerExactSizeSearch(benchmark::State& state) {
  const auto powerModel =
      planning::PowerModel::Make(PlannerModel(static_cast<int>(state.range(0))), true);
  for (auto _ : state) {
    benchmark::DoNotOptimize(planning::SmallestSize(powerModel.value(), Method::kExact,
                                                    {TestKind::kBivariate, 0.0f},
                                                    Alternative::kTwoSided, 0.05, 0.8));
  }
}
BENCHMARK(BM_PlannerExactSizeSearch)->Arg(5)->Arg(10);

// deruvive-plan size STUDY --method M --alpha 0.05 --power ...: the size grid
// of the three tests (TPF at an FPF of .2) at one alpha for one target (.8)
// or five (.5 to .9), on the 10-category model prepared once; arguments: the
// method (0 approx, 1 exact) and the number of targets.
void BM_PlannerSizeGridTargets(benchmark::State& state) {
  const auto powerModel = planning::PowerModel::Make(PlannerModel(10), true);
  model::Design design;
  design.methods = {state.range(0) == 0 ? Method::kApprox : Method::kExact};
  design.tests = {{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}, {TestKind::kTpf, 0.2f}};
  design.alphas = {0.05};
  design.targets =
      state.range(1) == 1 ? std::vector<double>{0.8} : std::vector<double>{0.5, 0.6, 0.7, 0.8, 0.9};
  for (auto _ : state) {
    benchmark::DoNotOptimize(planning::SizeGrid(powerModel.value(), design));
  }
}
BENCHMARK(BM_PlannerSizeGridTargets)->ArgsProduct({{0, 1}, {1, 5}});

}  // namespace
}  // namespace deruvive::exact
BENCHMARK_MAIN();

// The predicted power checked by simulation: studies drawn from the assumed
// model (study_draw.h), each fitted by maximum likelihood (fit/fit.h), the
// three tests computed from the fitted curves and the fit's covariance
// (exact/curve_tests.h), and the rejections counted at every alpha.
//
// Reproducible and parallel: replicate q at N0 negative cases draws from its
// own stream, keyed by (seed, N0, q) (random_stream.h), and everything
// counted is a whole number, so the totals are the same on any number of
// threads and in any order. Which studies a seed gives is the version of the
// seeding (study_draw.h): 2, the default, draws each table's cell counts as a
// multinomial; 1 draws a latent pair per case, as the first versions of the
// program did, and gives their studies again. The studies are handed out in one order, size by
// size and replicate by replicate, and every study taken is finished, so a run
// that is stopped has done exactly the first studies of that order: whole
// sizes, then the first replicates of one size.
//
// Rejection (curve_tests.h gives the statistics; every difference is X minus Y):
//   bivariate  chi-square > the upper-alpha quantile of chi-square(2),
//   two-sided  |z| > Phi^-1(1 - alpha/2),
//   Y greater  z < -Phi^-1(1 - alpha),
//   Y less     z > Phi^-1(1 - alpha),
//   against a margin D (exact/margin_tests.h): t > Phi^-1(1 - alpha), t the
//              non-inferiority or the equivalence statistic on the natural scale.
// A study in which no case used some category is fitted with that category
// merged with a neighbour (fit/empty_categories.h), and counted as merged.
// A study whose fit gives no estimate, or whose statistic for a test cannot be
// computed (a degenerate variance), is not tested by that test: it is counted
// as simulated but not as tested, and never as a rejection.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <vector>

#include "exact/curve_tests.h"
#include "exact/model.h"
#include "fit/fit.h"
#include "model/design.h"
#include "model/model.h"
#include "simulation/study_draw.h"

namespace deruvive::simulation {

// The outcomes of fit.h, counted by their value: kInvalidCounts is the last
// (the switch of simulation_output.cpp's Name, without a default, makes the
// compiler name any outcome added after it).
inline constexpr int kFitOutcomeCount = static_cast<int>(fit::FitOutcome::kInvalidCounts) + 1;

// The versions of the seeding: how a study is drawn from its stream.
enum class Seeding {
  kLatentPairs = 1,  // a latent pair per case (DrawStudy)
  kCellCounts = 2,   // each table a multinomial of its cells (DrawCellCounts)
};
inline constexpr Seeding kCurrentSeeding = Seeding::kCellCounts;

// The sizes of the studies drawn (model::StudySize; the fault is kNone).
using model::StudySize;

struct SimulationRequest {
  exact::ModelParameters model;  // within exact::CheckDomain (model::ToExact of a Model)
  std::vector<StudySize> sizes;
  std::vector<Test> tests;     // a TPF test at the decimal its FPF was typed as
  std::vector<double> alphas;  // each in (0, 1)
  Alternative alternative = Alternative::kTwoSided;  // of the area and TPF tests
  double margin = 0.0;                               // of a margin alternative
  int replicates = 1000;                             // per size, at least 1
  std::uint64_t seed = 1;
  Seeding seeding = kCurrentSeeding;
  fit::FitOptions fit;
};

// The studies of `study` at each of `negativeCases`, with the positive cases
// the exact method counts for it (the studies its prediction is made for),
// tested by `design`'s tests, alpha levels, alternative and margin; the
// replicates, seed and seeding are the request's defaults.
SimulationRequest RequestOf(const model::Model& study, const std::vector<int>& negativeCases,
                            const model::Design& design);

// How to run: threads, a flag that stops the run, progress reports.
struct Execution {
  int threads = 1;
  // Set at any time (from a signal handler, say): no further study is begun.
  const std::atomic<bool>* stop = nullptr;
  // Called on the calling thread with the studies done and the studies of
  // the run, at most once per `progressInterval` and once at the end.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  std::chrono::milliseconds progressInterval{100};
};

// What one simulated study gave.
struct ReplicateResult {
  fit::FitOutcome outcome = fit::FitOutcome::kNotConverged;
  bool merged = false;  // an empty category was merged before the fit
  int iterations = 0;
  std::vector<double> statistics;  // per test: chi-square, z or t; NaN when not computable
};

// The model prepared for drawing, and the critical values of every test and alpha.
struct PreparedSimulation {
  SimulationRequest request;
  LatentModel latent;                     // for Seeding::kLatentPairs
  CellDrawModel cellDraw;                 // for Seeding::kCellCounts
  std::vector<double> bivariateCritical;  // per alpha
  std::vector<double> normalCritical;     // per alpha, for the request's alternative
};

PreparedSimulation Prepare(const SimulationRequest& request);

// Draws, fits and tests replicate `replicate` of size `sizeIndex`.
ReplicateResult SimulateReplicate(const PreparedSimulation& prepared, int sizeIndex, int replicate);

// Whether `statistic` of `test` rejects against `critical` (false when NaN).
bool Rejects(TestKind test, double statistic, double critical, Alternative alternative);

struct SizeTally {
  int studies = 0;                               // simulated
  std::array<int, kFitOutcomeCount> outcomes{};  // by fit::FitOutcome
  int merged = 0;                                // with an empty category merged before the fit
  std::int64_t convergedIterations = 0;          // summed over the converged fits
};

struct SimulationResult {
  bool complete = false;  // every study of the request was simulated
  std::int64_t studiesDone = 0;
  std::int64_t studiesRequested = 0;
  int testCount = 0;
  int alphaCount = 0;
  std::vector<SizeTally> sizes;
  std::vector<int> tested;      // [size][test], flattened
  std::vector<int> rejections;  // [size][test][alpha], flattened

  int Tested(int size, int test) const;
  int Rejections(int size, int test, int alpha) const;
};

// A result with nothing counted, shaped for `prepared`.
SimulationResult EmptyResult(const PreparedSimulation& prepared);
// Counts one study of size `sizeIndex` into `result`.
void AddReplicate(SimulationResult& result, const PreparedSimulation& prepared, int sizeIndex,
                  const ReplicateResult& replicate);

SimulationResult Simulate(const SimulationRequest& request, const Execution& execution);

}  // namespace deruvive::simulation

/*
 * Simulates studies from a model, fits each one and counts how often each test rejects at each
 * alpha level. Simulate prepares the request once and gives every worker a tally of its own; the
 * workers take study numbers from the shared counter in Dispatch and pass each study through
 * SimulateReplicate and AddReplicate. MergeInto adds up the tallies after the workers have
 * finished. A study depends only on the prepared request and its own random stream, not on the
 * worker that runs it.
 */
#include "simulation/simulation.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "exact/margin_tests.h"
#include "fit/empty_categories.h"
#include "simulation/worker_pool.h"

namespace deruvive::simulation {
namespace {

// Marks a statistic that does not exist for a study. AddReplicate skips it, so the study counts
// neither as tested nor as a rejection for that test.
constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

// The margin test's t of an area or TPF test, on the natural scale.
double MarginStatisticOf(const Test& test, const exact::CurveParameters& curves,
                         const exact::CurveCovariance& covariance, const SimulationRequest& r) {
  // Only a TPF test carries an FPF; for an area test 0 is passed in its place.
  const double fpf = test.kind == TestKind::kTpf ? TypedValue(test.fpf) : 0.0;
  const exact::NormalStatistic s =
      exact::NormalTestAt(exact::MarginDifference(curves, test.kind, fpf), covariance);
  return exact::MarginStatistic(s, r.margin, r.alternative);
}

double StatisticOf(const Test& test, const exact::CurveParameters& curves,
                   const exact::CurveCovariance& covariance, const SimulationRequest& request) {
  // The bivariate test has no margin form here, so it goes on to its chi-square statistic even
  // when the alternative has a margin.
  if (test.kind != TestKind::kBivariate && HasMargin(request.alternative)) {
    return MarginStatisticOf(test, curves, covariance, request);
  }
  switch (test.kind) {
    case TestKind::kBivariate: {
      const exact::BivariateStatistic s = exact::BivariateTest(curves, covariance);
      return s.status == exact::Status::kOk ? s.chiSquare : kNotComputable;
    }
    case TestKind::kArea: {
      const exact::NormalStatistic s = exact::AreaTest(curves, covariance);
      return s.status == exact::Status::kOk ? s.z : kNotComputable;
    }
    case TestKind::kTpf: {
      const exact::NormalStatistic s = exact::TpfTest(curves, covariance, TypedValue(test.fpf));
      return s.status == exact::Status::kOk ? s.z : kNotComputable;
    }
  }
  return kNotComputable;
}

bool StopRequested(const Execution& execution) {
  // Relaxed order is enough because the flag announces no other data. Without a stop flag the run
  // goes on to its end.
  return execution.stop != nullptr && execution.stop->load(std::memory_order_relaxed);
}

void MergeInto(SimulationResult& total, const SimulationResult& part) {
  // Both results must have the same shape, as copies of one EmptyResult do, because the part is
  // read at the total's indices.
  for (std::size_t s = 0; s < total.sizes.size(); ++s) {
    SizeTally& into = total.sizes[s];
    const SizeTally& from = part.sizes[s];
    into.studies += from.studies;
    into.convergedIterations += from.convergedIterations;
    into.merged += from.merged;
    for (int k = 0; k < kFitOutcomeCount; ++k) into.outcomes[k] += from.outcomes[k];
  }
  total.studiesDone += part.studiesDone;
  for (std::size_t i = 0; i < total.tested.size(); ++i) total.tested[i] += part.tested[i];
  for (std::size_t i = 0; i < total.rejections.size(); ++i) {
    total.rejections[i] += part.rejections[i];
  }
}

// Takes studies in order until none is left or a stop is requested; the
// worker that reports is the one on the calling thread.
struct Dispatch {
  const PreparedSimulation& prepared;
  const Execution& execution;
  std::int64_t total = 0;
  // The next study number to hand out. It ends above total, because each worker that runs out of
  // work has still raised it once.
  std::atomic<std::int64_t> next{0};
  // Finished studies, kept apart from next because a study handed out may still be running. Only
  // the progress reports read it.
  std::atomic<std::int64_t> done{0};

  void Work(SimulationResult& tally, bool reports) {
    const std::int64_t replicates = prepared.request.replicates;
    auto lastReport = std::chrono::steady_clock::now();
    // The stop is checked before a study is taken, so a study once taken is also finished and
    // tallied.
    while (!StopRequested(execution)) {
      const std::int64_t item = next.fetch_add(1, std::memory_order_relaxed);
      if (item >= total) break;
      // Study numbers run through all replicates of one size before the next: with 1000
      // replicates, item 2345 is replicate 345 of size 2. Without replicates total is 0 and the
      // loop has already ended, so the division is never by zero.
      const int size = static_cast<int>(item / replicates);
      const int replicate = static_cast<int>(item % replicates);
      AddReplicate(tally, prepared, size, SimulateReplicate(prepared, size, replicate));
      done.fetch_add(1, std::memory_order_relaxed);
      if (!reports || !execution.progress) continue;
      const auto now = std::chrono::steady_clock::now();
      if (now - lastReport >= execution.progressInterval) {
        execution.progress(done.load(std::memory_order_relaxed), total);
        lastReport = now;
      }
    }
  }
};

}  // namespace

PreparedSimulation Prepare(const SimulationRequest& request) {
  PreparedSimulation prepared;
  prepared.request = request;
  prepared.latent = LatentModelOf(request.model);
  prepared.cellDraw = CellDrawModelOf(request.model);
  // Critical values depend only on alpha and the alternative, so they are found once for all
  // studies. Their order is that of request.alphas, which AddReplicate relies on.
  for (const double alpha : request.alphas) {
    prepared.bivariateCritical.push_back(exact::BivariateCriticalValue(alpha));
    prepared.normalCritical.push_back(exact::NormalCriticalValue(alpha, request.alternative));
  }
  return prepared;
}

ReplicateResult SimulateReplicate(const PreparedSimulation& prepared, int sizeIndex,
                                  int replicate) {
  const SimulationRequest& request = prepared.request;
  const StudySize& size = request.sizes[static_cast<std::size_t>(sizeIndex)];
  // The key takes the number of negative cases and not the index of the size, so two sizes that
  // differ only in their positive cases start from the same stream.
  RandomStream stream(StreamKey(request.seed, size.negativeCases, replicate));
  const fit::MergedCounts counts = fit::MergeEmptyCategories(
      request.seeding == Seeding::kLatentPairs
          ? DrawStudy(prepared.latent, size.negativeCases, size.positiveCases, stream)
          : DrawCellCounts(prepared.cellDraw, size.negativeCases, size.positiveCases, stream));
  const fit::FitResult fitted = fit::FitCellCounts(counts.counts, request.fit);
  ReplicateResult result;
  result.outcome = fitted.outcome;
  result.merged = counts.Merged();
  result.iterations = fitted.iterations;
  // The statistics are filled before the early return, so a study whose fit did not converge still
  // has one entry per test for AddReplicate to read.
  result.statistics.assign(request.tests.size(), kNotComputable);
  if (fitted.outcome != fit::FitOutcome::kConverged) return result;
  const exact::CurveParameters curves = exact::CurvesOf(fitted.estimates);
  const exact::CurveCovariance covariance = exact::CurveBlock(fitted.covariance);
  for (std::size_t t = 0; t < request.tests.size(); ++t) {
    result.statistics[t] = StatisticOf(request.tests[t], curves, covariance, request);
  }
  return result;
}

// The sign of the statistic decides the side. With a critical value of 1.645, kYGreater rejects at
// -2.1 but not at 2.1, and kYLess does the opposite. A NaN fails every comparison and never
// rejects.
bool Rejects(TestKind test, double statistic, double critical, Alternative alternative) {
  if (test == TestKind::kBivariate) return statistic > critical;
  switch (alternative) {
    case Alternative::kTwoSided:
      return std::fabs(statistic) > critical;
    case Alternative::kYGreater:  // a negative difference X - Y
      return statistic < -critical;
    case Alternative::kYLess:
    case Alternative::kNonInferior:  // t, large when Y is within the margin
    case Alternative::kEquivalent:
      return statistic > critical;
  }
  return false;
}

int SimulationResult::Tested(int size, int test) const {
  // One row per size, one column per test: with 3 tests, size 2 and test 1 are at 2 * 3 + 1 = 7.
  // Indices are not checked.
  return tested[static_cast<std::size_t>(size * testCount + test)];
}

int SimulationResult::Rejections(int size, int test, int alpha) const {
  // Alpha varies fastest. With 3 tests and 2 alphas, size 2, test 1 and alpha 1 are at 7 * 2 + 1 =
  // 15. AddReplicate writes with the same formula, so the two must change together.
  return rejections[static_cast<std::size_t>((size * testCount + test) * alphaCount + alpha)];
}

SimulationResult EmptyResult(const PreparedSimulation& prepared) {
  const SimulationRequest& request = prepared.request;
  SimulationResult result;
  result.testCount = static_cast<int>(request.tests.size());
  result.alphaCount = static_cast<int>(request.alphas.size());
  // The product is formed in 64 bits so that many sizes and replicates do not overflow an int. A
  // negative replicate count is taken as 0.
  result.studiesRequested =
      static_cast<std::int64_t>(request.sizes.size()) * std::max(request.replicates, 0);
  result.sizes.assign(request.sizes.size(), SizeTally{});
  result.tested.assign(request.sizes.size() * request.tests.size(), 0);
  result.rejections.assign(request.sizes.size() * request.tests.size() * request.alphas.size(), 0);
  return result;
}

// Updates the result without any locking, so concurrent callers each need their own.
void AddReplicate(SimulationResult& result, const PreparedSimulation& prepared, int sizeIndex,
                  const ReplicateResult& replicate) {
  SizeTally& size = result.sizes[static_cast<std::size_t>(sizeIndex)];
  ++size.studies;
  ++size.outcomes[static_cast<std::size_t>(replicate.outcome)];
  if (replicate.merged) ++size.merged;
  if (replicate.outcome == fit::FitOutcome::kConverged) {
    // Iterations are summed over converged fits only, so a mean must be taken over the converged
    // studies and not over all of them.
    size.convergedIterations += replicate.iterations;
  }
  ++result.studiesDone;
  const SimulationRequest& request = prepared.request;
  for (int t = 0; t < result.testCount; ++t) {
    const double statistic = replicate.statistics[static_cast<std::size_t>(t)];
    if (std::isnan(statistic)) continue;
    // This count is the denominator of the rejection rate, and it can be smaller than the number
    // of studies.
    ++result.tested[static_cast<std::size_t>(sizeIndex * result.testCount + t)];
    const TestKind kind = request.tests[static_cast<std::size_t>(t)].kind;
    for (int a = 0; a < result.alphaCount; ++a) {
      const double critical = kind == TestKind::kBivariate
                                  ? prepared.bivariateCritical[static_cast<std::size_t>(a)]
                                  : prepared.normalCritical[static_cast<std::size_t>(a)];
      if (Rejects(kind, statistic, critical, request.alternative)) {
        ++result.rejections[static_cast<std::size_t>(
            (sizeIndex * result.testCount + t) * result.alphaCount + a)];
      }
    }
  }
}

SimulationRequest RequestOf(const model::Model& study, const std::vector<int>& negativeCases,
                            const model::Design& design) {
  SimulationRequest request;
  request.model = model::ToExact(study);
  for (const int n : negativeCases) {
    // The positive cases follow from the study model for each number of negative cases. Fields not
    // set in this function, such as the seed and the replicates, keep their defaults until the
    // caller sets them.
    request.sizes.push_back({n, model::StudyOf(study, Method::kExact, n).positiveCases});
  }
  request.tests = design.tests;
  request.alphas = design.alphas;
  request.alternative = design.alternative;
  request.margin = design.margin;
  return request;
}

SimulationResult Simulate(const SimulationRequest& request, const Execution& execution) {
  const PreparedSimulation prepared = Prepare(request);
  SimulationResult result = EmptyResult(prepared);
  Dispatch dispatch{prepared, execution, result.studiesRequested};
  // At least one worker, and no more than there are studies. The inner maximum keeps the upper
  // bound from falling below the lower one when there are no studies, which std::clamp does not
  // allow.
  const std::int64_t workers =
      std::clamp<std::int64_t>(execution.threads, 1, std::max<std::int64_t>(dispatch.total, 1));
  // Every tally starts as a copy of the empty result, which gives all of them the shape MergeInto
  // needs.
  std::vector<SimulationResult> tallies(static_cast<std::size_t>(workers), result);
  RunWorkers(tallies.size(),
             [&dispatch, &tallies](std::size_t w) { dispatch.Work(tallies[w], w == 0); });
  for (const SimulationResult& tally : tallies) MergeInto(result, tally);
  // A stop leaves fewer studies done than requested, and the counts then cover only those. A
  // request for no studies counts as complete.
  result.complete = result.studiesDone == result.studiesRequested;
  // The last report is made whatever the interval, so the caller also hears the final count of a
  // short or stopped run.
  if (execution.progress) execution.progress(result.studiesDone, result.studiesRequested);
  return result;
}

}  // namespace deruvive::simulation

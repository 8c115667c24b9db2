// Evaluate is reentrant: several parameter sets evaluated on several threads
// at once give, bit for bit, what one thread gives for each alone. Run under
// ThreadSanitizer (the tsan preset), this also finds any state the
// evaluations share.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <latch>
#include <thread>
#include <vector>

#include "evaluation/evaluation.h"
#include "support/parameters.h"

namespace deruvive {
namespace {

constexpr int kThreads = 8;
constexpr int kRounds = 50;

// Different sizes and paths: 4 x 3, 10 x 10, a ratio other than 1 with
// negative correlations, identical conditions, and a matrix with no inverse.
std::vector<RunParameters> Sets() {
  return {
      support::ExampleParameters(),
      support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f,
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f},
                              {0.05f, 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f}),
      support::MakeParameters(0.9f, 1.3f, 1.6f, 0.7f, -0.35f, -0.2f, 0.7f, {0.1f, 0.4f},
                              {0.02f, 0.1f, 0.25f, 0.5f, 0.75f}),
      support::MakeParameters(1.2f, 0.9f, 1.2f, 0.9f, 0.4f, 0.4f, 2.5f, {0.1f, 0.3f, 0.6f},
                              {0.1f, 0.3f, 0.6f}),
      support::MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 0.0001f, {0.1f, 0.3f, 0.6f},
                              {0.2f, 0.5f}),
  };
}

// Bit for bit, NaNs and signed zeros included: the power tables, the
// covariance block and the areas, the inverse, and the inversion outcome.
bool SameBits(const Evaluation& a, const Evaluation& b) {
  // NOLINTBEGIN(bugprone-suspicious-memory-comparison): floats only, no padding
  return std::memcmp(&a.powerAccumulators, &b.powerAccumulators, sizeof a.powerAccumulators) == 0 &&
         std::memcmp(a.informationMatrix.inverse.data(), b.informationMatrix.inverse.data(),
                     sizeof a.informationMatrix.inverse) == 0 &&
         a.inversion.status == b.inversion.status && a.inversion.step == b.inversion.step &&
         a.status == b.status;
  // NOLINTEND(bugprone-suspicious-memory-comparison)
}

TEST(EvaluateConcurrently, EveryThreadGetsTheSingleThreadedBits) {
  const std::vector<RunParameters> sets = Sets();
  std::vector<Evaluation> expected;
  expected.reserve(sets.size());
  for (const RunParameters& p : sets) expected.push_back(Evaluate(p));
  ASSERT_TRUE(expected[0].HasPower());
  ASSERT_FALSE(expected[4].HasPower());

  std::atomic<int> evaluations{0};
  std::atomic<int> mismatches{0};
  std::latch start(kThreads);
  std::vector<std::thread> threads;
  threads.reserve(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();  // all threads evaluate at the same time
      for (int round = 0; round < kRounds; ++round) {
        // Each thread starts at another set, so that different sets overlap.
        const std::size_t s = static_cast<std::size_t>(t + round) % sets.size();
        const Evaluation e = Evaluate(sets[s]);
        if (!SameBits(e, expected[s])) mismatches.fetch_add(1);
        evaluations.fetch_add(1);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(evaluations.load(), kThreads * kRounds);
  EXPECT_EQ(mismatches.load(), 0);
}

}  // namespace
}  // namespace deruvive

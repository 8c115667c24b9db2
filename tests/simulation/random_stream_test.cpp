// The random streams: SplitMix64 against its published outputs, the keys of
// the replicates, and the uniform and normal draws against their distributions.
#include "simulation/random_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

namespace deruvive::simulation {
namespace {

double Phi(double x) {
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

TEST(SplitMix64, GivesThePublishedSequenceOfSeedZero) {
  // The first outputs of Vigna's splitmix64.c from state 0: the generator
  // adds 0x9E3779B97F4A7C15 to its state before each mix.
  constexpr std::array<std::uint64_t, 4> kOutputs{0xE220A8397B1DCDAFULL, 0x6E789E6AA1B965F4ULL,
                                                  0x06C45D188009454FULL, 0xF88BB8A8724C81ECULL};
  std::uint64_t state = 0;
  for (const std::uint64_t expected : kOutputs) {
    EXPECT_EQ(SplitMix64(state), expected);
    state += 0x9E3779B97F4A7C15ULL;
  }
}

TEST(StreamKey, DiffersForEverySeedSizeAndReplicate) {
  std::set<std::uint64_t> keys;
  int made = 0;
  for (const std::uint64_t seed : {0ULL, 1ULL, 2ULL, 0xFFFFFFFFFFFFFFFFULL}) {
    for (const int size : {1, 2, 25, 500}) {
      for (int replicate = 0; replicate < 50; ++replicate) {
        keys.insert(StreamKey(seed, size, replicate));
        ++made;
      }
    }
  }
  EXPECT_EQ(static_cast<int>(keys.size()), made);
  EXPECT_EQ(StreamKey(7, 100, 3), StreamKey(7, 100, 3));
}

TEST(RandomStream, UniformStaysInTheUnitIntervalWithItsMoments) {
  RandomStream stream(StreamKey(1, 100, 0));
  constexpr int kDraws = 200000;
  double sum = 0, sumSquares = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double u = stream.Uniform();
    ASSERT_GE(u, 0.0);
    ASSERT_LT(u, 1.0);
    sum += u;
    sumSquares += u * u;
  }
  // Mean 1/2 with standard error sqrt(1/12 / n); E u^2 = 1/3.
  EXPECT_NEAR(sum / kDraws, 0.5, 4.0 * std::sqrt(1.0 / 12.0 / kDraws));
  EXPECT_NEAR(sumSquares / kDraws, 1.0 / 3.0, 4.0 * std::sqrt(4.0 / 45.0 / kDraws));
}

// The Kolmogorov-Smirnov distance of the sample from Phi.
double DistanceFromPhi(std::vector<double> sample) {
  std::sort(sample.begin(), sample.end());
  const double n = static_cast<double>(sample.size());
  double distance = 0;
  for (std::size_t i = 0; i < sample.size(); ++i) {
    const double f = Phi(sample[i]);
    distance =
        std::max({distance, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
  }
  return distance;
}

TEST(RandomStream, NormalPairsAreIndependentStandardNormal) {
  RandomStream stream(StreamKey(2, 50, 9));
  constexpr int kPairs = 100000;
  std::vector<double> first, second;
  double cross = 0;
  for (int i = 0; i < kPairs; ++i) {
    const NormalPair z = stream.Normals();
    first.push_back(z.first);
    second.push_back(z.second);
    cross += z.first * z.second;
  }
  // The 1 % critical value of the Kolmogorov-Smirnov distance is 1.63 / sqrt(n).
  const double critical = 1.63 / std::sqrt(static_cast<double>(kPairs));
  EXPECT_LT(DistanceFromPhi(first), critical);
  EXPECT_LT(DistanceFromPhi(second), critical);
  // E[Z1 Z2] = 0 with variance 1 per pair.
  EXPECT_NEAR(cross / kPairs, 0.0, 4.0 / std::sqrt(static_cast<double>(kPairs)));
}

}  // namespace
}  // namespace deruvive::simulation

/*
 * Mixes seeds and study coordinates into stream keys, and turns the engine's 53-bit words into
 * uniform and normal deviates.
 */
#include "simulation/random_stream.h"

#include <cmath>

namespace deruvive::simulation {

std::uint64_t SplitMix64(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30U)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27U)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31U);
}

std::uint64_t StreamKey(std::uint64_t seed, int negativeCases, int replicate) {
  std::uint64_t key = SplitMix64(seed);
  key = SplitMix64(key ^ static_cast<std::uint64_t>(negativeCases));
  return SplitMix64(key ^ static_cast<std::uint64_t>(replicate));
}

double RandomStream::Uniform() {
  constexpr double kTwoToMinus53 = 0x1.0p-53;
  return static_cast<double>((*this)()) * kTwoToMinus53;
}

NormalPair RandomStream::Normals() {
  // The loop ends with probability pi / 4 per pass.
  for (;;) {
    const double u = 2.0 * Uniform() - 1.0;
    const double v = 2.0 * Uniform() - 1.0;
    const double s = u * u + v * v;
    // At s = 0 the logarithm and the division would both fail. For u = 0.6 and v = 0, s = 0.36 and
    // m = 2.382, so the pair is (1.429, 0).
    if (s >= 1.0 || s == 0.0) continue;
    const double m = std::sqrt(-2.0 * std::log(s) / s);
    return {u * m, v * m};
  }
}

}  // namespace deruvive::simulation

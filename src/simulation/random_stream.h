// The random numbers of the simulation: one stream per simulated study,
// derived from the run's seed and the study's coordinates alone, so that a
// study is the same whichever thread draws it, and whichever other sizes the
// run includes.
//
// Method:
//   Key: SplitMix64 (Steele, Lea and Flood (2014), "Fast splittable
//     pseudorandom number generators", OOPSLA '14, 453-472; the constants of
//     Vigna's splitmix64.c), applied in turn to the seed, the number of
//     actually negative cases and the replicate's index. Each step is a
//     bijection of 64-bit words followed by a mix, so nearby seeds and indices
//     give unrelated keys.
//   Stream: std::mt19937_64 seeded with the key (Matsumoto and Nishimura
//     (1998), ACM TOMACS 8, 3-30; its seeding and its sequence are fixed by the
//     C++ standard, [rand.eng.mt], so every library gives the same words).
//   Uniform: the top 53 bits of a word times 2^-53, in [0, 1), every value a
//     multiple of 2^-53 (exactly representable, no rounding). The stream is
//     also a uniform random bit generator of those 53-bit words, for
//     Boost.Random's distributions, whose uniform_01 turns a word w into
//     w / (max - min + 1) = w 2^-53: the same uniform, exactly.
//   Normal: Marsaglia and Bray's polar method (1964), SIAM Review 6, 260-264:
//     (u, v) uniform in the square [-1, 1)^2, kept when 0 < s = u^2 + v^2 < 1,
//     gives the independent standard normal pair u m, v m with
//     m = sqrt(-2 ln s / s). Written out here rather than taken from
//     std::normal_distribution, whose algorithm each library chooses.
//
// Precision: the draws are double; only +, *, /, sqrt and log enter, all of
// which the C library rounds the same way on every IEEE platform we build for,
// so a seed gives the same studies with GCC and clang.
#pragma once

#include <cstdint>
#include <random>

namespace deruvive::simulation {

// Steele, Lea and Flood's finaliser of x + 0x9E3779B97F4A7C15.
std::uint64_t SplitMix64(std::uint64_t x);

// The key of the stream of replicate `replicate` at `negativeCases`.
std::uint64_t StreamKey(std::uint64_t seed, int negativeCases, int replicate);

struct NormalPair {
  double first = 0;
  double second = 0;
};

class RandomStream {
 public:
  using result_type = std::uint64_t;

  explicit RandomStream(std::uint64_t key) : engine_(key) {}

  // The top 53 bits of the next word of the engine.
  static constexpr result_type min() { return 0; }
  static constexpr result_type max() { return (result_type{1} << 53U) - 1; }
  result_type operator()() { return engine_() >> 11U; }

  // Uniform on [0, 1).
  double Uniform();
  // Two independent standard normal deviates.
  NormalPair Normals();

 private:
  std::mt19937_64 engine_;
};

}  // namespace deruvive::simulation

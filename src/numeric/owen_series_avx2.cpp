// Owen's series eight or twelve at a time in AVX2 vectors (see
// owen_series.h). This file alone is compiled for AVX2, and StreamSeries
// calls it only on a processor that has AVX2. It defines nothing but its own
// lanes and instantiates no library template, so no function compiled for
// AVX2 can stand in for one the rest of the program calls.
#include <cstdint>

#include "numeric/owen_series.h"

namespace deruvive::owen {
namespace {

using Quad = double __attribute__((vector_size(32)));
using QuadMask = std::int64_t __attribute__((vector_size(32)));  // -1 true, 0 false

// N vectors of four lanes.
template <int N>
struct Mask {
  QuadMask v[N];

  bool Lane(int l) const { return v[l / 4][l % 4] != 0; }
  void SetLane(int l, bool on) { v[l / 4][l % 4] = on ? -1 : 0; }
};

template <int N>
struct Lanes {
  static constexpr int kWidth = 4 * N;
  Quad v[N];

  static Lanes Splat(double x) {
    Lanes r;
    for (Quad& q : r.v) q = Quad{x, x, x, x};
    return r;
  }
  double Lane(int l) const { return v[l / 4][l % 4]; }
  void SetLane(int l, double x) { v[l / 4][l % 4] = x; }
};

// op applied vector by vector.
template <int N, class Op>
Lanes<N> Each(Op op) {
  Lanes<N> r;
  for (int q = 0; q < N; ++q) r.v[q] = op(q);
  return r;
}

template <int N>
Lanes<N> operator+(const Lanes<N>& a, const Lanes<N>& b) {
  return Each<N>([&](int q) { return a.v[q] + b.v[q]; });
}
template <int N>
Lanes<N> operator-(const Lanes<N>& a, const Lanes<N>& b) {
  return Each<N>([&](int q) { return a.v[q] - b.v[q]; });
}
template <int N>
Lanes<N> operator*(const Lanes<N>& a, const Lanes<N>& b) {
  return Each<N>([&](int q) { return a.v[q] * b.v[q]; });
}
template <int N>
Lanes<N> operator/(const Lanes<N>& a, const Lanes<N>& b) {
  return Each<N>([&](int q) { return a.v[q] / b.v[q]; });
}
template <int N>
Lanes<N> operator*(const Lanes<N>& a, double b) {
  return Each<N>([&](int q) { return a.v[q] * b; });
}
template <int N>
Lanes<N> operator*(double a, const Lanes<N>& b) {
  return Each<N>([&](int q) { return a * b.v[q]; });
}
template <int N>
Lanes<N> operator+(const Lanes<N>& a, double b) {
  return Each<N>([&](int q) { return a.v[q] + b; });
}
template <int N>
Lanes<N> operator-(const Lanes<N>& a, double b) {
  return Each<N>([&](int q) { return a.v[q] - b; });
}
// chosen where m is true, otherwise elsewhere
template <int N>
Lanes<N> Choose(const Mask<N>& m, const Lanes<N>& chosen, const Lanes<N>& otherwise) {
  return Each<N>([&](int q) { return m.v[q] ? chosen.v[q] : otherwise.v[q]; });
}
template <int N>
Mask<N> operator<(const Lanes<N>& a, const Lanes<N>& b) {
  Mask<N> m;
  for (int q = 0; q < N; ++q) m.v[q] = a.v[q] < b.v[q];
  return m;
}
template <int N>
Mask<N> operator&&(const Mask<N>& a, const Mask<N>& b) {
  Mask<N> m;
  for (int q = 0; q < N; ++q) m.v[q] = a.v[q] & b.v[q];
  return m;
}
template <int N>
bool AnyOf(const Mask<N>& a) {
  QuadMask either = a.v[0];
  for (int q = 1; q < N; ++q) either |= a.v[q];
  return (either[0] | either[1] | either[2] | either[3]) != 0;
}

}  // namespace

// Twelve lanes in three vectors for a long stream: with lanes that take a new
// series as soon as theirs ends, a third vector keeps the divider busier
// while the other two wait on theirs (eight lanes took 7 % longer over a
// 10-by-10 grid, sixteen no less). Eight lanes for a short one, such as the
// eight series of a 3-by-3 grid, where a third vector would only divide
// for lanes with nothing to do.
void StreamSeriesAvx2(const SeriesInput* in, int count, double* t) {
  if (count <= 8) {
    StreamSeriesIn<Lanes<2>>(in, count, t);
  } else {
    StreamSeriesIn<Lanes<3>>(in, count, t);
  }
}

}  // namespace deruvive::owen

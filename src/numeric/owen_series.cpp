// Owen's series four at a time in two SSE2-sized vectors (see owen_series.h),
// and the choice between these lanes and the AVX2 ones.
//
// The lanes are GCC vector types, which clang has too and which any target
// of the compilers maps to its own vector registers or to scalar code.
#include "numeric/owen_series.h"

#include <cstdint>

namespace deruvive::owen {
namespace {

using Pair = double __attribute__((vector_size(16)));
using PairMask = std::int64_t __attribute__((vector_size(16)));  // -1 true, 0 false

struct Mask {
  PairMask lo, hi;

  bool Lane(int l) const { return (l < 2 ? lo[l] : hi[l - 2]) != 0; }
  void SetLane(int l, bool on) {
    if (l < 2) {
      lo[l] = on ? -1 : 0;
    } else {
      hi[l - 2] = on ? -1 : 0;
    }
  }
};

struct Lanes {
  static constexpr int kWidth = 4;
  Pair lo, hi;

  static Lanes Splat(double x) { return {Pair{x, x}, Pair{x, x}}; }
  double Lane(int l) const { return l < 2 ? lo[l] : hi[l - 2]; }
  void SetLane(int l, double x) {
    if (l < 2) {
      lo[l] = x;
    } else {
      hi[l - 2] = x;
    }
  }
};

Lanes operator+(const Lanes& a, const Lanes& b) {
  return {a.lo + b.lo, a.hi + b.hi};
}
Lanes operator-(const Lanes& a, const Lanes& b) {
  return {a.lo - b.lo, a.hi - b.hi};
}
Lanes operator*(const Lanes& a, const Lanes& b) {
  return {a.lo * b.lo, a.hi * b.hi};
}
Lanes operator*(const Lanes& a, double b) {
  return {a.lo * b, a.hi * b};
}
Lanes operator*(double a, const Lanes& b) {
  return {a * b.lo, a * b.hi};
}
Lanes operator/(const Lanes& a, const Lanes& b) {
  return {a.lo / b.lo, a.hi / b.hi};
}
Lanes operator+(const Lanes& a, double b) {
  return {a.lo + b, a.hi + b};
}
Lanes operator-(const Lanes& a, double b) {
  return {a.lo - b, a.hi - b};
}
Mask operator<(const Lanes& a, const Lanes& b) {
  return {a.lo < b.lo, a.hi < b.hi};
}
Mask operator&&(const Mask& a, const Mask& b) {
  return {a.lo & b.lo, a.hi & b.hi};
}
bool AnyOf(const Mask& m) {
  const PairMask either = m.lo | m.hi;
  return (either[0] | either[1]) != 0;
}
// chosen where m is true, otherwise elsewhere
Lanes Choose(const Mask& m, const Lanes& chosen, const Lanes& otherwise) {
  return {m.lo ? chosen.lo : otherwise.lo, m.hi ? chosen.hi : otherwise.hi};
}

}  // namespace

void StreamSeries(const SeriesInput* in, int count, double* t) {
#if defined(DERUVIVE_AVX2_LANES)
  if (__builtin_cpu_supports("avx2")) {
    StreamSeriesAvx2(in, count, t);
    return;
  }
#endif
  StreamSeriesIn<Lanes>(in, count, t);
}

}  // namespace deruvive::owen

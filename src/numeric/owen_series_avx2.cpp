// Owen's series eight at a time in two AVX2 vectors (see owen_series.h). This
// file alone is compiled for AVX2, and StreamSeries calls it only on a processor
// that has AVX2. It defines nothing but its own lanes and instantiates no
// library template, so no function compiled for AVX2 can stand in for one the
// rest of the program calls.
#include <cstdint>

#include "numeric/owen_series.h"

namespace deruvive::owen {
namespace {

using Quad = double __attribute__((vector_size(32)));
using QuadMask = std::int64_t __attribute__((vector_size(32)));  // -1 true, 0 false

struct Mask {
  QuadMask lo, hi;

  bool Lane(int l) const { return (l < 4 ? lo[l] : hi[l - 4]) != 0; }
  void SetLane(int l, bool on) {
    if (l < 4) {
      lo[l] = on ? -1 : 0;
    } else {
      hi[l - 4] = on ? -1 : 0;
    }
  }
};

struct Lanes {
  static constexpr int kWidth = 8;
  Quad lo, hi;

  static Lanes Splat(double x) { return {Quad{x, x, x, x}, Quad{x, x, x, x}}; }
  double Lane(int l) const { return l < 4 ? lo[l] : hi[l - 4]; }
  void SetLane(int l, double x) {
    if (l < 4) {
      lo[l] = x;
    } else {
      hi[l - 4] = x;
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
bool AnyOf(const Mask& a) {
  const QuadMask either = a.lo | a.hi;
  return (either[0] | either[1] | either[2] | either[3]) != 0;
}
// chosen where m is true, otherwise elsewhere
Lanes Choose(const Mask& a, const Lanes& chosen, const Lanes& otherwise) {
  return {a.lo ? chosen.lo : otherwise.lo, a.hi ? chosen.hi : otherwise.hi};
}

}  // namespace

void StreamSeriesAvx2(const SeriesInput* in, int count, double* t) {
  StreamSeriesIn<Lanes>(in, count, t);
}

}  // namespace deruvive::owen

// Owen's series eight at a time in two AVX2 vectors (see owen_series.h). This
// file alone is compiled for AVX2, and SumSeries calls it only on a processor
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
};

struct Lanes {
  Quad lo, hi;

  static Lanes Splat(double x) { return {Quad{x, x, x, x}, Quad{x, x, x, x}}; }
  static Lanes Load(const SeriesInput* in, double SeriesInput::*member) {
    return {Quad{in[0].*member, in[1].*member, in[2].*member, in[3].*member},
            Quad{in[4].*member, in[5].*member, in[6].*member, in[7].*member}};
  }
  void Store(double* out) const {
    for (int l = 0; l < 4; ++l) {
      out[l] = lo[l];
      out[4 + l] = hi[l];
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
Lanes operator/(const Lanes& a, double b) {
  return {a.lo / b, a.hi / b};
}
Mask operator<(const Lanes& a, const Lanes& b) {
  return {a.lo < b.lo, a.hi < b.hi};
}
Mask operator&&(const Mask& a, const Mask& b) {
  return {a.lo & b.lo, a.hi & b.hi};
}
Mask operator!(const Mask& a) {
  return {~a.lo, ~a.hi};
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

void SumSeriesAvx2(const SeriesInput* in, double* t) {
  SumSeriesIn<Lanes>(in, t);
}

}  // namespace deruvive::owen

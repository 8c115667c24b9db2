// Owen's series four at a time in one AVX2 vector (see owen_series.h). This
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
  QuadMask m;
};

struct Lanes {
  Quad v;

  static Lanes Splat(double x) { return {Quad{x, x, x, x}}; }
  static Lanes Load(const SeriesInput* in, double SeriesInput::*member) {
    return {Quad{in[0].*member, in[1].*member, in[2].*member, in[3].*member}};
  }
  void Store(double* out) const {
    for (int l = 0; l < kLanes; ++l) out[l] = v[l];
  }
};

Lanes operator+(const Lanes& a, const Lanes& b) {
  return {a.v + b.v};
}
Lanes operator-(const Lanes& a, const Lanes& b) {
  return {a.v - b.v};
}
Lanes operator*(const Lanes& a, const Lanes& b) {
  return {a.v * b.v};
}
Lanes operator*(const Lanes& a, double b) {
  return {a.v * b};
}
Lanes operator*(double a, const Lanes& b) {
  return {a * b.v};
}
Lanes operator/(const Lanes& a, double b) {
  return {a.v / b};
}
Mask operator<(const Lanes& a, const Lanes& b) {
  return {a.v < b.v};
}
Mask operator&&(const Mask& a, const Mask& b) {
  return {a.m & b.m};
}
Mask operator!(const Mask& a) {
  return {~a.m};
}
bool AnyOf(const Mask& a) {
  return (a.m[0] | a.m[1] | a.m[2] | a.m[3]) != 0;
}
// chosen where m is true, otherwise elsewhere
Lanes Choose(const Mask& a, const Lanes& chosen, const Lanes& otherwise) {
  return {a.m ? chosen.v : otherwise.v};
}

}  // namespace

void SumSeriesAvx2(const SeriesInput* in, double* t) {
  SumSeriesIn<Lanes>(in, t);
}

}  // namespace deruvive::owen

#include "web/correctly_rounded_atan.h"

#include <cmath>

namespace deruvive::web {
namespace {

// A double-double: the value hi + lo, |lo| at most half a unit in the last
// place of hi.
struct DoubleDouble {
  double hi = 0.0;
  double lo = 0.0;
};

// Knuth's TwoSum: s + e == a + b exactly.
DoubleDouble TwoSum(double a, double b) {
  const double s = a + b;
  const double bb = s - a;
  const double e = (a - (s - bb)) + (b - bb);
  return {s, e};
}

// Dekker's FastTwoSum, for |a| >= |b|.
DoubleDouble QuickTwoSum(double a, double b) {
  const double s = a + b;
  return {s, b - (s - a)};
}

// Dekker's split: a == hi + lo, each with at most 26 significant bits.
DoubleDouble Split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  const double c = kSplitter * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// Dekker's TwoProduct: p + e == a * b exactly (no overflow for |a|, |b| <
// 2^995, which the reduced arguments here are far below).
DoubleDouble TwoProduct(double a, double b) {
  const double p = a * b;
  const DoubleDouble x = Split(a);
  const DoubleDouble y = Split(b);
  const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {p, e};
}

DoubleDouble Add(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble s = TwoSum(a.hi, b.hi);
  const DoubleDouble t = TwoSum(a.lo, b.lo);
  DoubleDouble r = QuickTwoSum(s.hi, s.lo + t.hi);
  return QuickTwoSum(r.hi, r.lo + t.lo);
}

DoubleDouble Multiply(DoubleDouble a, DoubleDouble b) {
  const DoubleDouble p = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b: the quotient of the high parts, corrected twice by the remainder.
DoubleDouble Divide(DoubleDouble a, DoubleDouble b) {
  const double q1 = a.hi / b.hi;
  DoubleDouble r = Add(a, Multiply(b, {-q1, 0.0}));
  const double q2 = r.hi / b.hi;
  r = Add(r, Multiply(b, {-q2, 0.0}));
  const double q3 = r.hi / b.hi;
  return Add(QuickTwoSum(q1, q2), {q3, 0.0});
}

// sqrt(a), a > 0: one Newton step from the double square root.
DoubleDouble SquareRoot(DoubleDouble a) {
  const double s = std::sqrt(a.hi);
  const DoubleDouble square = TwoProduct(s, s);
  const double correction = ((a.hi - square.hi) - square.lo + a.lo) / (2.0 * s);
  return QuickTwoSum(s, correction);
}

// pi/2 to 107 bits: 0x1.921fb54442d18p+0 + 0x1.1a62633145c07p-54.
constexpr DoubleDouble kHalfPi = {1.5707963267948966, 6.123233995736766e-17};
constexpr double kTiny = 0x1p-27;   // below it atan(x) rounds to x
constexpr double kLarge = 0x1p+60;  // above it atan(x) rounds to pi/2
constexpr int kHalvings = 4;        // |u| <= 1 becomes |u| < tan(pi/64) < 0.05
constexpr int kTerms = 14;          // u^28 / 29 < 2^-110 for |u| < 0.05

// atan(u) for 0 <= u <= 1, in double-double.
DoubleDouble AtanOfReduced(DoubleDouble u) {
  for (int i = 0; i < kHalvings; ++i) {
    const DoubleDouble root = SquareRoot(Add(Multiply(u, u), {1.0, 0.0}));
    u = Divide(u, Add(root, {1.0, 0.0}));
  }
  // Horner's scheme from the last term: sum of (-1)^k u^(2k) / (2k + 1).
  const DoubleDouble square = Multiply(u, u);
  DoubleDouble sum;
  for (int k = kTerms - 1; k >= 0; --k) {
    DoubleDouble term = Divide({1.0, 0.0}, {2.0 * k + 1.0, 0.0});
    if (k % 2 == 1) term = {-term.hi, -term.lo};
    sum = Add(Multiply(sum, square), term);
  }
  const DoubleDouble atan = Multiply(sum, u);
  constexpr double kUndoHalvings = 16.0;  // 2^kHalvings, exact
  return {atan.hi * kUndoHalvings, atan.lo * kUndoHalvings};
}

}  // namespace

double CorrectlyRoundedAtan(double x) {
  if (std::isnan(x)) return x;
  const double t = std::fabs(x);
  if (t < kTiny) return x;                              // +-0 and the tiny ones, with their sign
  if (t > kLarge) return std::copysign(kHalfPi.hi, x);  // +-inf among them
  DoubleDouble atan;
  if (t <= 1.0) {
    atan = AtanOfReduced({t, 0.0});
  } else {
    const DoubleDouble inverse = AtanOfReduced(Divide({1.0, 0.0}, {t, 0.0}));
    atan = Add(kHalfPi, {-inverse.hi, -inverse.lo});
  }
  return std::copysign(atan.hi + atan.lo, x);
}

}  // namespace deruvive::web

// Owen's series for T(h, a), a h <= 4, several series at a time. Internal to
// src/numeric: bivariate_normal.cpp prepares the series and finishes T.
//
// Method: Owen's power series in a and s = h^2 / 2 (D. B. Owen, "Tables for
// computing bivariate normal probabilities", Annals of Mathematical
// Statistics 27 (1956), 1075-1090, eq. 2.3), summed as
//
//   ex = exp(-s); a2 = b b; g = (s s) (a2 a2); u = b s; v = ((b s) s) 0.5;
//   j = 1; c = 3; sum = 0;
//   repeat
//     term = v; ps = term;
//     for (k = c; e ps < term; ++k) { term = term s / k; ps = ps + term; }
//     q1 = (ps + u) / j; q2 = ps a2 / (j + 2);
//     sum = sum + q1 - q2; t = arctan(b) - sum ex; tol = t e;
//     u = u g / ((c - 1) c); v = v g / ((c + 1) c); j += 4; c += 2;
//   until q2 ex < tol
//   2 pi T = t
//
// with b = |a| and e = 1E-6, every variable a double.
//
// Speed, with the same bits: each term waits for a division by the term
// before it, so one series at a time runs at the pace of the divider's
// latency, not of its throughput. Several series run side by side instead,
// one per lane of a vector of doubles: each lane goes through exactly the
// operations above for its own series (vector arithmetic rounds every lane
// as the scalar operation would). How long a series runs varies a good deal
// with its a and h, so a lane takes the next series of the stream as soon as
// its own has ended, rather than wait for the longest of a fixed group; j, c
// and k are lanes too, whole numbers that are exact in a double, so that
// dividing by them divides by the same doubles as the scalar loop. Four
// lanes are two SSE2 registers; on a processor that has AVX2, eight or
// twelve lanes are two or three AVX2 registers (owen_series_avx2.cpp); all
// give the same bits.
#pragma once

namespace deruvive::owen {

inline constexpr double kTolerance = static_cast<double>(1.0E-6f);  // e, the float 1E-6

// What the series of one T(h, a) reads: s = h^2 / 2, b = |a|, arctan(b) and
// exp(-s). No member initialisers, so that a table of them costs nothing to
// declare; every one is written before it is read.
struct SeriesInput {
  double s, b, ata, ex;
};

// 2 pi T of the series of in[0..count) into t[0..count), with the best lanes
// the processor has, each lane taking the next series as soon as its own has
// ended (StreamSeries).
void StreamSeries(const SeriesInput* in, int count, double* t);
void StreamSeriesAvx2(const SeriesInput* in, int count, double* t);

// --- the series, for any lane type -------------------------------------------
// Lanes holds its series' doubles (kWidth of them: four, eight or twelve)
// and has +, -, * and / with Lanes, +, - and * with a double, < giving its
// Mask, Splat(x), Lane(l) and SetLane(l, x); Mask has &&, Lane(l) and
// SetLane(l, on), and AnyOf(Mask) and Choose(Mask, chosen, otherwise) are
// found with them.

// The state of one lane's series at the start of an outer step.
template <class Lanes>
struct SeriesLanes {
  Lanes s, ata, ex, a2, g, u, v, sum, t, j, c;

  // Lane l starts the series of `in`.
  void Start(int l, const SeriesInput& in) {
    const double a2l = in.b * in.b;
    s.SetLane(l, in.s);
    ata.SetLane(l, in.ata);
    ex.SetLane(l, in.ex);
    a2.SetLane(l, a2l);
    g.SetLane(l, (in.s * in.s) * (a2l * a2l));
    u.SetLane(l, in.b * in.s);
    v.SetLane(l, ((in.b * in.s) * in.s) * 0.5);
    sum.SetLane(l, 0.0);
    t.SetLane(l, 0.0);
    j.SetLane(l, 1.0);
    c.SetLane(l, 3.0);
  }
};

// The inner loop: ps = v + v s / c + v s^2 / (c (c + 1)) + ..., a term at a
// time while e ps < term, in the lanes of `live`, each lane from its own c.
// Every lane goes on forming terms until the last lane is done, so that no
// term waits for the test of the one before; a lane's sum is taken at the
// step its own loop ends.
template <class Lanes, class Mask>
Lanes PartialSumFrom(const Lanes& v, const Lanes& s, Lanes k, Mask live) {
  Lanes term = v;
  Lanes ps = term;
  Lanes result = ps;
  live = live && (kTolerance * ps < term);
  while (AnyOf(live)) {
    term = term * s / k;
    ps = ps + term;
    result = Choose(live, ps, result);
    live = live && (kTolerance * ps < term);
    k = k + 1.0;
  }
  return result;
}

// One outer step of every lane; returns the lanes whose series ended at it
// (a lane not in `active` never ends; its values are never read).
template <class Lanes, class Mask>
Mask OuterStep(SeriesLanes<Lanes>& x, const Mask& active) {
  const Lanes ps = PartialSumFrom(x.v, x.s, x.c, active);
  const Lanes q1 = (ps + x.u) / x.j;
  const Lanes q2 = ps * x.a2 / (x.j + 2.0);
  x.sum = x.sum + q1 - q2;
  x.t = x.ata - x.sum * x.ex;
  const Lanes tol = x.t * kTolerance;
  x.u = x.u * x.g / ((x.c - 1.0) * x.c);
  x.v = x.v * x.g / ((x.c + 1.0) * x.c);
  x.j = x.j + 4.0;
  x.c = x.c + 2.0;
  return active && (q2 * x.ex < tol);
}

// The stream: each lane that ends hands in its t and starts the next series.
template <class Lanes>
void StreamSeriesIn(const SeriesInput* in, int count, double* result) {
  SeriesLanes<Lanes> x{};
  int job[Lanes::kWidth] = {};  // a plain array: no library template in the AVX2 file
  auto active = Lanes::Splat(1.0) < Lanes::Splat(0.0);  // no lane
  int next = 0;
  for (int l = 0; l < Lanes::kWidth && next < count; ++l, ++next) {
    x.Start(l, in[next]);
    job[l] = next;
    active.SetLane(l, true);
  }
  while (AnyOf(active)) {
    const auto ended = OuterStep(x, active);
    if (!AnyOf(ended)) continue;
    for (int l = 0; l < Lanes::kWidth; ++l) {
      if (!ended.Lane(l)) continue;
      result[job[l]] = x.t.Lane(l);
      if (next < count) {
        x.Start(l, in[next]);
        job[l] = next++;
      } else {
        active.SetLane(l, false);
      }
    }
  }
}

}  // namespace deruvive::owen

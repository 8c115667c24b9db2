// Owen's series for T(h, a), a h <= 4, four series at a time. Internal to
// src/numeric: bivariate_normal.cpp prepares the series and finishes T.
//
// Method: Owen's power series in a and s = h^2 / 2 (D. B. Owen, Annals of
// Mathematical Statistics 27 (1956), 1075-1090, eq. 2.3), summed as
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
// latency, not of its throughput. Several series run in lockstep instead,
// one per lane of a vector of doubles: each lane goes through exactly the
// operations above for its own series (vector arithmetic rounds every lane
// as the scalar operation would), and a lane whose loop has ended keeps its
// values while the others go on. j, c and k are the same in every running
// lane, as they count the steps of the loops. Four lanes are two SSE2
// registers; on a processor that has AVX2, eight lanes are two AVX2
// registers (owen_series_avx2.cpp); both give the same bits.
#pragma once

namespace deruvive::owen {

// The series summed together: eight, in two groups of four SSE2 lanes or in
// one group of eight AVX2 lanes (two 256-bit vectors, whose divisions the
// divider overlaps).
inline constexpr int kGroup = 8;
inline constexpr double kTolerance = static_cast<double>(1.0E-6f);  // e, the float 1E-6

// What the series of one T(h, a) reads: s = h^2 / 2, b = |a|, arctan(b) and exp(-s).
struct SeriesInput {
  double s = 0, b = 0, ata = 0, ex = 0;
};

// 2 pi T of the series of in[0..7] into t[0..7], with the best lanes the
// processor has.
void SumSeries(const SeriesInput* in, double* t);

// The same with AVX2 lanes; only for a processor that has AVX2.
void SumSeriesAvx2(const SeriesInput* in, double* t);

// --- the series, for any lane type -------------------------------------------
// Lanes holds its series' doubles (four or eight) and has +, - and * with Lanes, * and / with a
// double, < giving its Mask, Splat(x), Load(inputs, member) and Store(out);
// Mask has && and !, and AnyOf(Mask) and Choose(Mask, chosen, otherwise) are
// found with them.

// The inner loop: ps = v + v s / c + v s^2 / (c (c + 1)) + ..., a term at a
// time while e ps < term, in the lanes of `live`. Every lane goes on forming
// terms until the last lane is done, so that no term waits for the test of
// the one before; a lane's sum is taken at the step its own loop ends.
template <class Lanes, class Mask>
Lanes PartialSum(const Lanes& v, const Lanes& s, int c, Mask live) {
  Lanes term = v;
  Lanes ps = term;
  Lanes result = ps;
  live = live && (kTolerance * ps < term);
  for (int k = c; AnyOf(live); ++k) {
    term = term * s / static_cast<double>(k);
    ps = ps + term;
    result = Choose(live, ps, result);
    live = live && (kTolerance * ps < term);
  }
  return result;
}

// The series of every lane; each lane's t is kept from the step its loop ends.
template <class Lanes>
void SumSeriesIn(const SeriesInput* in, double* result) {
  const Lanes s = Lanes::Load(in, &SeriesInput::s);
  const Lanes b = Lanes::Load(in, &SeriesInput::b);
  const Lanes ata = Lanes::Load(in, &SeriesInput::ata);
  const Lanes ex = Lanes::Load(in, &SeriesInput::ex);
  const Lanes a2 = b * b;
  const Lanes g = (s * s) * (a2 * a2);
  Lanes u = b * s;
  Lanes v = ((b * s) * s) * 0.5;
  Lanes sum = Lanes::Splat(0.0);
  Lanes t = Lanes::Splat(0.0);
  auto running = Lanes::Splat(0.0) < Lanes::Splat(1.0);  // every lane
  for (int j = 1, c = 3; AnyOf(running); j += 4, c += 2) {
    const Lanes ps = PartialSum(v, s, c, running);
    const Lanes q1 = (ps + u) / static_cast<double>(j);
    const Lanes q2 = ps * a2 / static_cast<double>(j + 2);
    sum = Choose(running, sum + q1 - q2, sum);
    t = Choose(running, ata - sum * ex, t);
    const Lanes tol = t * kTolerance;
    u = Choose(running, u * g / static_cast<double>((c - 1) * c), u);
    v = Choose(running, v * g / static_cast<double>((c + 1) * c), v);
    running = running && !(q2 * ex < tol);
  }
  t.Store(result);
}

}  // namespace deruvive::owen

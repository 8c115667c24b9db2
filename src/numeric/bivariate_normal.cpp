// The lower-orthant probability of a standard bivariate normal pair, Owen's T
// function and the one-line error report of a numerical routine.
//
// Method:
//   MDBNOR: P(X <= x, Y <= y) = (Phi(x) + Phi(y)) / 2 - T(x, a_x) - T(y, a_y)
//     [- 1/2 when xy < 0, or xy = 0 and x + y < 0], with
//     a_x = (y / x - rho) / sqrt(1 - rho^2), a_y = (x / y - rho) / sqrt(1 - rho^2)
//     (D. B. Owen, "Tables for computing bivariate normal probabilities",
//     Annals of Mathematical Statistics 27 (1956), 1075-1090, the reduction of
//     the bivariate normal integral to T).
//   OwenT: T(h, a) = (1 / 2 pi) int_0^a exp(-h^2 (1 + s^2) / 2) / (1 + s^2) ds,
//     by Owen's power series in a and h^2 / 2 (Owen 1956, eq. 2.3) while a h <= 4,
//     and by its limit form (1 - Phi(h)) / 2 for a h > 4.
//
// Accuracy: the series stops at a relative tolerance of 1E-6; with the
// distribution function of Abramowitz and Stegun 26.2.17 the probability is
// within about 2E-6 of the exact value.
//
// Precision: the interfaces are 32-bit floats. The working variables of the
// series are carried in double: the underflow guard lets h^2 / 2 up to
// 174.673 into the series, where exp(s) and the partial sums leave the float
// range. S = 1 / sqrt(1 - rho^2) and the product hk = x y are rounded to float,
// and the cases are decided on the stored hk.
//
// Special values:
//   |rho| >= 0.999999   -> kCorrelationLimit (IMSL ier 129, TERMINAL), p = 0;
//                          the caller writes the UERTST record
//   OwenT(h, 0)         -> 0
//   OwenT(0, a)         -> arctan(a) / (2 pi)
//   h^2 / 2 > 174.673   -> OwenT gives 0 (series form only)
//
// One deliberate change from the case analysis as usually written: when x y
// underflows to 0 with x not 0, y is taken as 0 and the 1/2 is subtracted on
// the sign of x, not of x + y; with y tiny and of the opposite sign, x + y
// would give a probability wrong by 1/2. With y exactly 0 both tests agree.
//
// Speed, with the same bits: the series are summed side by side, each in a
// lane of a vector that rounds it as scalar arithmetic would
// (owen_series.h). MDBNORGrid forms once what the calls of a grid share: the
// float S of rho, exp(-h^2 / 2) at each deviate (each T(h, .) has one of them
// as its h), and Phi at each deviate, which its caller has; it evaluates every
// term that needs no series at once and runs the series as one stream. When
// the two axes hold the same deviates, T2 of pair (i, j) is T1 of pair (j, i),
// the same function of the same two floats, and is taken from it.
#include "numeric/bivariate_normal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "numeric/fixed_field.h"
#include "numeric/normal.h"
#include "numeric/owen_series.h"

namespace deruvive {
namespace {

constexpr float kRhoLimit = 0.999999f;       // correlation limit of MDBNOR
constexpr float kLimitSwitch = 4.0f;         // a h above this: the limit form
constexpr float kUnderflowGuard = 174.673f;  // h^2 / 2 above this: T is 0
constexpr float kInvTwoPi = 0.1591549f;      // 1 / (2 pi)
constexpr float kQuarter = 0.25f;            // T(0, +infinity)

// T(h, a) for a h > 4: (arctan(1/b) + arctan(b)) / (2 pi) - (Phi(H) - 1/2) / 2,
// which is (1 - Phi(H)) / 2, the value of T as a grows.
double OwenTLimit(float hAbs, float b, double ata) {
  const double phi = static_cast<double>(NormalCdf(hAbs).p);
  return (std::atan(1.0 / static_cast<double>(b)) + ata) * static_cast<double>(kInvTwoPi) -
         0.5 * (phi - 0.5);
}

// --- Owen's series -------------------------------------------------------------
// Summed side by side, in lanes (owen_series.h).

using owen::SeriesInput;

// s = h^2 / 2, formed from |h| in double.
double SeriesArgument(float hAbs) {
  return static_cast<double>(hAbs) * static_cast<double>(hAbs) * 0.5;
}

// --- T(h, a) in two parts: up to the series, and the series ------------------

// OwenT(h, a) up to its series: `value` when no series is needed (a = 0, the
// limit form, the underflow guard), otherwise the series' input without
// exp(-s), which the caller forms (once per deviate when it has many calls).
struct OwenTStart {
  bool needsSeries = false;
  float value = 0.0f;
  SeriesInput series;
  bool negative = false;  // a < 0: T(h, -a) = -T(h, a)
};

OwenTStart StartOwenT(float h, float a) {
  const float hAbs = std::fabs(h);
  const float b = std::fabs(a);
  if (b == 0.0f) return {};
  const double ata = std::atan(static_cast<double>(b));
  if (static_cast<double>(b) * static_cast<double>(hAbs) > static_cast<double>(kLimitSwitch)) {
    const double t = OwenTLimit(hAbs, b, ata);
    return {false, static_cast<float>(a < 0.0f ? -t : t), {}, false};
  }
  const double s = SeriesArgument(hAbs);
  if (s > static_cast<double>(kUnderflowGuard)) return {};
  return {true, 0.0f, {s, static_cast<double>(b), ata, 0.0}, a < 0.0f};
}

// T from 2 pi T of the series.
float FinishOwenT(double series, bool negative) {
  const double t = series * static_cast<double>(kInvTwoPi);
  return static_cast<float>(negative ? -t : t);
}

// --- MDBNOR's case analysis ---------------------------------------------------

// S = 1 / sqrt(1 - rho^2), rounded to float and widened.
double ScaleOf(float rho) {
  const double rhod = static_cast<double>(rho);
  return static_cast<double>(static_cast<float>(1.0 / std::sqrt(1.0 - rhod * rhod)));
}

// One Owen term of MDBNOR: T(h, a), or the constant the case gives.
struct OwenTerm {
  bool constant;
  float value;  // the constant
  float h, a;
};

// The two Owen terms of MDBNOR, t1 = T(x, .) and t2 = T(y, .), and whether
// 1/2 is to be subtracted, chosen on the stored product hk first and on x
// and y only when hk is 0.
struct OwenTerms {
  OwenTerm t1;
  OwenTerm t2;
  bool lessHalf;
};

OwenTerm Constant(float value) {
  return {true, value, 0.0f, 0.0f};
}

OwenTerms OwenTermsOf(float x, float y, float rho, double sd) {
  const double rhod = static_cast<double>(rho);
  const double xd = static_cast<double>(x);
  const double yd = static_cast<double>(y);
  const float hk = x * y;
  if (hk != 0.0f) {
    return {{false, 0.0f, x, static_cast<float>((yd / xd - rhod) * sd)},
            {false, 0.0f, y, static_cast<float>((xd / yd - rhod) * sd)},
            hk < 0.0f};
  }
  // y is taken as 0 here, also when x y underflowed, so the half goes with the
  // sign of x alone (x + y would lose it when y is tiny and of opposite sign).
  if (x != 0.0f) {
    return {{false, 0.0f, x, static_cast<float>(-rhod * sd)},
            Constant(x < 0.0f ? -kQuarter : kQuarter),
            x < 0.0f};
  }
  if (y != 0.0f) {
    return {Constant(y < 0.0f ? -kQuarter : kQuarter),
            {false, 0.0f, y, static_cast<float>(-rhod * sd)},
            y < 0.0f};
  }
  const float a = static_cast<float>((1.0 - rhod) * sd);
  return {{false, 0.0f, 0.0f, a}, {false, 0.0f, 0.0f, a}, false};
}

float TermValue(const OwenTerm& term) {
  return term.constant ? term.value : OwenT(term.h, term.a);
}

// (Phi(x) + Phi(y)) / 2 - T1 - T2 [- 1/2], into [0, 1].
float Orthant(float phiX, float phiY, float t1, float t2, bool lessHalf) {
  const double phiSum = static_cast<double>(phiX) + static_cast<double>(phiY);
  double prob = phiSum * 0.5 - static_cast<double>(t1) - static_cast<double>(t2);
  if (lessHalf) prob = prob - 0.5;
  // absorbs rounding outside [0, 1]
  return static_cast<float>(std::min(std::max(0.0, prob), 1.0));
}

// --- the grid -----------------------------------------------------------------

using OwenTermTable = std::array<std::array<OwenTerms, kMaxGridPoints>, kMaxGridPoints>;
constexpr int kMaxJobs = 2 * kMaxGridPoints * kMaxGridPoints;
using TransposeFlags = std::array<std::array<bool, kMaxGridPoints>, kMaxGridPoints>;

// The Owen terms of every pair of a grid, evaluated in two sweeps: every
// term that needs no series at once, then the series as one stream.
class GridTerms {
 public:
  GridTerms(const GridAxis& x, const GridAxis& y, float rho);
  float T1(int i, int j) const { return t1_[i][j]; }
  float T2(int i, int j) const { return t2_[i][j]; }
  bool LessHalf(int i, int j) const { return lessHalf_[i][j]; }

 private:
  // A series waiting for its lane, and where its T goes.
  struct Job {
    SeriesInput input;
    bool negative;
    float* result;
  };
  void Request(const OwenTerm& term, double ex, float& result);
  void RunSeries();

  // Not cleared: the terms of pairs (i, j), i < x.count, j < y.count, and the
  // first jobCount_ jobs are written before they are read, and clearing
  // these 9 KB cost a tenth of the grid.
  std::array<std::array<float, kMaxGridPoints>, kMaxGridPoints> t1_, t2_;
  std::array<std::array<bool, kMaxGridPoints>, kMaxGridPoints> lessHalf_;
  std::array<Job, kMaxJobs> jobs_;
  int jobCount_ = 0;
};

// exp(-s), s = h^2 / 2 as the series forms it, at every deviate of an axis:
// every T(h, .) of the grid has one of them as its h.
std::array<double, kMaxGridPoints> SeriesExponentials(const GridAxis& axis) {
  std::array<double, kMaxGridPoints> ex{};
  for (int i = 0; i < axis.count; ++i) ex[i] = std::exp(-SeriesArgument(std::fabs(axis.x[i])));
  return ex;
}

// The bits of a float, by std::memcpy: the bit cast that every standard
// library has (std::bit_cast is missing from some, the wasm build's among them).
std::uint32_t BitsOf(float value) {
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// T2 of pair (i, j) is T(y[j], .) and T1 of pair (j, i) is T(x[j], .); when
// the two terms have the same h and a, to the bit (the two axes hold the same
// deviates: both conditions have the same cutoffs), the same function of the
// same floats gives the same T, so it is taken from T1 instead of being
// summed again.
bool SameTerm(const OwenTerm& a, const OwenTerm& b) {
  return a.constant == b.constant && BitsOf(a.value) == BitsOf(b.value) &&
         BitsOf(a.h) == BitsOf(b.h) && BitsOf(a.a) == BitsOf(b.a);
}

// The T1 terms go in row by row, then the T2 terms column by column, each
// either requested or, when it is a T1 term transposed, copied after the run.
GridTerms::GridTerms(const GridAxis& x, const GridAxis& y, float rho) {
  const double sd = ScaleOf(rho);
  OwenTermTable terms;  // written first
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) {
      terms[i][j] = OwenTermsOf(x.x[i], y.x[j], rho, sd);
      lessHalf_[i][j] = terms[i][j].lessHalf;
    }
  }
  const auto exX = SeriesExponentials(x);
  const auto exY = SeriesExponentials(y);
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) Request(terms[i][j].t1, exX[i], t1_[i][j]);
  }
  TransposeFlags fromT1{};
  for (int j = 0; j < y.count; ++j) {
    for (int i = 0; i < x.count; ++i) {
      fromT1[i][j] = j < x.count && i < y.count && SameTerm(terms[i][j].t2, terms[j][i].t1);
      if (!fromT1[i][j]) Request(terms[i][j].t2, exY[j], t2_[i][j]);
    }
  }
  RunSeries();
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) {
      if (fromT1[i][j]) t2_[i][j] = t1_[j][i];
    }
  }
}

void GridTerms::Request(const OwenTerm& term, double ex, float& result) {
  if (term.constant) {
    result = term.value;
    return;
  }
  OwenTStart start = StartOwenT(term.h, term.a);
  if (!start.needsSeries) {
    result = start.value;
    return;
  }
  start.series.ex = ex;
  jobs_[jobCount_++] = {start.series, start.negative, &result};
}

// Every series of the grid in one stream (owen::StreamSeries).
void GridTerms::RunSeries() {
  std::array<SeriesInput, kMaxJobs> input;  // the first jobCount_ are written
  for (int q = 0; q < jobCount_; ++q) input[q] = jobs_[q].input;
  std::array<double, kMaxJobs> t;  // likewise
  owen::StreamSeries(input.data(), jobCount_, t.data());
  for (int q = 0; q < jobCount_; ++q) *jobs_[q].result = FinishOwenT(t[q], jobs_[q].negative);
}

// The record's fixed text fields, padded on the right to their widths.
template <std::size_t N>
void PutField(std::array<char, N>& record, std::size_t& at, std::string_view text,
              std::size_t width) {
  for (std::size_t i = 0; i < width; ++i) record[at + i] = i < text.size() ? text[i] : ' ';
  at += width;
}

}  // namespace

float OwenT(float h, float a) {
  OwenTStart start = StartOwenT(h, a);
  if (!start.needsSeries) return start.value;
  start.series.ex = std::exp(-start.series.s);
  double t = 0.0;
  owen::StreamSeries(&start.series, 1, &t);
  return FinishOwenT(t, start.negative);
}

BivariateNormalResult MDBNOR(float x, float y, float rho) {
  if (std::fabs(rho) >= kRhoLimit) return {0.0f, CoreStatus::kCorrelationLimit};
  const OwenTerms terms = OwenTermsOf(x, y, rho, ScaleOf(rho));
  return {Orthant(NormalCdf(x).p, NormalCdf(y).p, TermValue(terms.t1), TermValue(terms.t2),
                  terms.lessHalf),
          CoreStatus::kOk};
}

BivariateNormalGrid MDBNORGrid(const GridAxis& x, const GridAxis& y, float rho) {
  BivariateNormalGrid grid;
  if (std::fabs(rho) >= kRhoLimit) {
    grid.status = CoreStatus::kCorrelationLimit;
    return grid;
  }
  const GridTerms terms(x, y, rho);
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) {
      grid.p[i][j] =
          Orthant(x.phi[i], y.phi[j], terms.T1(i, j), terms.T2(i, j), terms.LessHalf(i, j));
    }
  }
  return grid;
}

std::string UERTST(int32_t ier, std::string_view name) {
  // Error levels by code range, with the base subtracted for the code within the level.
  std::string_view level = "NON-DEFINED";
  int32_t base = 0;
  if (ier >= 128) {
    level = "TERMINAL";
    base = 128;
  } else if (ier >= 64) {
    level = "WARNING(WITH FIX)";
    base = 64;
  } else if (ier >= 32) {
    level = "WARNING";
    base = 32;
  }
  // Banner (its first character is the carriage control), level A20, 4X, name A6,
  // 4X, code within the level I2, " (IER = ", ier I3, ")".
  std::array<char, 74> record{};
  std::size_t at = 0;
  PutField(record, at, " *** I M S L(UERTST) ***  ", 26);
  PutField(record, at, level, 20);
  PutField(record, at, "", 4);
  PutField(record, at, name, 6);
  PutField(record, at, "", 4);
  PutField(record, at, FormatI(static_cast<long long>(ier) - base, 2), 2);
  PutField(record, at, " (IER = ", 8);
  PutField(record, at, FormatI(ier, 3), 3);
  PutField(record, at, ")", 1);
  return std::string(record.data(), at);
}

}  // namespace deruvive

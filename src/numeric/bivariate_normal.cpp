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
#include "numeric/bivariate_normal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "numeric/fixed_field.h"
#include "numeric/normal.h"

namespace deruvive {
namespace {

constexpr float kRhoLimit = 0.999999f;       // correlation limit of MDBNOR
constexpr float kSeriesTolerance = 1.0E-6f;  // relative tolerance of the series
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

// T(h, a) for a h <= 4 by Owen's series; h^2 / 2 <= 174.673 is checked by the caller.
double OwenTSeries(double s, float b, double ata) {
  const double e = static_cast<double>(kSeriesTolerance);
  const double bd = static_cast<double>(b);
  const double ex = std::exp(-s);
  const double a2 = bd * bd;
  const double g = (s * s) * (a2 * a2);
  double u = bd * s;
  double v = ((bd * s) * s) * 0.5;
  int j = 1;
  int c = 3;
  double sum = 0.0;
  double t = 0.0;
  for (;;) {
    double term = v;
    double ps = term;
    for (int k = c; e * ps < term; ++k) {
      term = term * s / k;
      ps = ps + term;
    }
    const double q1 = (ps + u) / j;
    const double q2 = ps * a2 / (j + 2);
    sum = sum + q1 - q2;
    t = ata - sum * ex;
    const double tol = t * e;
    u = u * g / ((c - 1) * c);
    v = v * g / ((c + 1) * c);
    j += 4;
    c += 2;
    if (q2 * ex < tol) break;
  }
  return t * static_cast<double>(kInvTwoPi);
}

// The two Owen terms of MDBNOR and whether 1/2 is to be subtracted, chosen on
// the stored product hk first and on x and y only when hk is 0.
struct OwenTerms {
  float t1;
  float t2;
  bool lessHalf;
};

OwenTerms OwenTermsOf(float x, float y, float rho) {
  const double rhod = static_cast<double>(rho);
  const float s = static_cast<float>(1.0 / std::sqrt(1.0 - rhod * rhod));
  const double sd = static_cast<double>(s);
  const double xd = static_cast<double>(x);
  const double yd = static_cast<double>(y);
  const float hk = x * y;
  if (hk != 0.0f) {
    return {OwenT(x, static_cast<float>((yd / xd - rhod) * sd)),
            OwenT(y, static_cast<float>((xd / yd - rhod) * sd)), hk < 0.0f};
  }
  // y is taken as 0 here, also when x y underflowed, so the half goes with the
  // sign of x alone (x + y would lose it when y is tiny and of opposite sign).
  if (x != 0.0f) {
    return {OwenT(x, static_cast<float>(-rhod * sd)), x < 0.0f ? -kQuarter : kQuarter, x < 0.0f};
  }
  if (y != 0.0f) {
    return {y < 0.0f ? -kQuarter : kQuarter, OwenT(y, static_cast<float>(-rhod * sd)), y < 0.0f};
  }
  const float a = static_cast<float>((1.0 - rhod) * sd);
  return {OwenT(0.0f, a), OwenT(0.0f, a), false};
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
  const float hAbs = std::fabs(h);
  const float b = std::fabs(a);
  if (b == 0.0f) return 0.0f;
  const double ata = std::atan(static_cast<double>(b));
  double t = 0.0;
  if (static_cast<double>(b) * static_cast<double>(hAbs) > static_cast<double>(kLimitSwitch)) {
    t = OwenTLimit(hAbs, b, ata);
  } else {
    const double s = static_cast<double>(hAbs) * static_cast<double>(hAbs) * 0.5;
    if (s > static_cast<double>(kUnderflowGuard)) return 0.0f;
    t = OwenTSeries(s, b, ata);
  }
  if (a < 0.0f) t = -t;  // T(h, -a) = -T(h, a)
  return static_cast<float>(t);
}

BivariateNormalResult MDBNOR(float x, float y, float rho) {
  if (std::fabs(rho) >= kRhoLimit) return {0.0f, CoreStatus::kCorrelationLimit};
  const OwenTerms terms = OwenTermsOf(x, y, rho);
  const double phiSum = static_cast<double>(NormalCdf(x).p) + static_cast<double>(NormalCdf(y).p);
  double prob = phiSum * 0.5 - static_cast<double>(terms.t1) - static_cast<double>(terms.t2);
  if (terms.lessHalf) prob = prob - 0.5;
  // absorbs rounding outside [0, 1]
  return {static_cast<float>(std::min(std::max(0.0, prob), 1.0)), CoreStatus::kOk};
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

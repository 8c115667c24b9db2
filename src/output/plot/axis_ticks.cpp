#include "output/plot/axis_ticks.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace deruvive::plot {
namespace {

// Mantissas of the steps within one decade.
constexpr double kMantissas[] = {1.0, 2.0, 5.0};

// A range this much narrower than its magnitude is treated as a single value.
constexpr double kDegenerateRelative = 1e-9;

// Multiples of the step are computed as index * step, never by repeated
// addition, so a tick at 0.6 is 3 * 0.2 and prints as "0.6".
double MultipleAtOrBelow(double value, double step) {
  return std::floor(value / step + kDegenerateRelative) * step;
}

double MultipleAtOrAbove(double value, double step) {
  return std::ceil(value / step - kDegenerateRelative) * step;
}

// Widens a single value into a range that ticks can span: +-1 around small
// values, +-10 % around large ones, never below zero for non-negative data.
void WidenDegenerate(double& lo, double& hi) {
  const double magnitude = std::max(std::abs(lo), std::abs(hi));
  if (hi - lo > kDegenerateRelative * std::max(magnitude, 1.0)) return;
  const double half = std::max(1.0, 0.1 * magnitude);
  const bool nonNegative = lo >= 0.0;
  lo -= half;
  hi += half;
  if (nonNegative) lo = std::max(lo, 0.0);
}

}  // namespace

double NiceStepAtLeast(double atLeast) {
  const double decade = std::pow(10.0, std::floor(std::log10(atLeast)));
  for (double mantissa : kMantissas) {
    if (mantissa * decade >= atLeast * (1.0 - kDegenerateRelative)) return mantissa * decade;
  }
  return 10.0 * decade;
}

double NextNiceStep(double step) {
  return NiceStepAtLeast(step * (1.0 + 1e-6));
}

AxisTicks TicksWithStep(double dataLo, double dataHi, double step) {
  AxisTicks ticks;
  ticks.step = step;
  ticks.lo = MultipleAtOrBelow(dataLo, step);
  ticks.hi = MultipleAtOrAbove(dataHi, step);
  const auto first = static_cast<long long>(std::llround(ticks.lo / step));
  const auto last = static_cast<long long>(std::llround(ticks.hi / step));
  for (long long index = first; index <= last; ++index) {
    ticks.values.push_back(static_cast<double>(index) * step);
  }
  return ticks;
}

AxisTicks NiceTicks(double dataLo, double dataHi, int maxIntervals) {
  if (!std::isfinite(dataLo) || !std::isfinite(dataHi) || dataLo > dataHi) {
    dataLo = 0.0;
    dataHi = 1.0;
  }
  WidenDegenerate(dataLo, dataHi);
  const int intervals = std::max(maxIntervals, 1);
  double step = NiceStepAtLeast((dataHi - dataLo) / intervals);
  AxisTicks ticks = TicksWithStep(dataLo, dataHi, step);
  // Rounding both ends outwards can add an interval; the next step then fits.
  while (static_cast<int>(ticks.values.size()) - 1 > intervals) {
    step = NextNiceStep(step);
    ticks = TicksWithStep(dataLo, dataHi, step);
  }
  return ticks;
}

std::string TickLabel(double value, double step) {
  const int decimals = std::max(0, -static_cast<int>(std::floor(std::log10(step) + 1e-9)));
  // Adding 0.0 turns a -0.0 into 0.0, so the first tick never prints "-0".
  const double shown = (std::abs(value) < 0.5 * step ? 0.0 : value) + 0.0;
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, shown);
  return text;
}

}  // namespace deruvive::plot

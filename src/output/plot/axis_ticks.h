// Axis ranges and tick marks in steps of 1, 2 or 5 times a power of ten, the
// steps a reader can interpolate between without arithmetic (Cleveland 1985,
// "The Elements of Graphing Data", ch. 2, on scale labels).
#pragma once

#include <string>
#include <vector>

namespace deruvive::plot {

struct AxisTicks {
  double lo = 0.0;  // first tick: the data minimum rounded down to a step
  double hi = 1.0;  // last tick: the data maximum rounded up to a step
  double step = 1.0;
  std::vector<double> values;  // lo, lo + step, ..., hi, each an exact multiple of step
};

// The smallest 1-2-5 step not below `atLeast` (> 0).
double NiceStepAtLeast(double atLeast);

// The 1-2-5 step after `step`: 1 -> 2 -> 5 -> 10.
double NextNiceStep(double step);

// Ticks at multiples of `step` (a 1-2-5 step) that enclose [dataLo, dataHi].
AxisTicks TicksWithStep(double dataLo, double dataHi, double step);

// The finest 1-2-5 ticks enclosing [dataLo, dataHi] in at most `maxIntervals`
// intervals. An empty or degenerate range is widened around its value first,
// so the axis always spans something; a range of non-negative data never
// gets a negative first tick.
AxisTicks NiceTicks(double dataLo, double dataHi, int maxIntervals);

// The tick's label with as many decimals as the step needs: "0.2", "150", "0".
std::string TickLabel(double value, double step);

}  // namespace deruvive::plot

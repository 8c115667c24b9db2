/*
 * Builds sample figures from a closed-form power formula, evaluated in one direction for the
 * curves and solved for the size in the other to place the markers. Panels are put together alpha
 * by alpha, and the public functions combine such panels or cut one down. The simulated points are
 * the formula's values with a deterministic deviation, so every call gives the same figure.
 */
#include "example_figures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>

namespace deruvive::plot::testing {
namespace {

constexpr std::array<double, 3> kAlphas{0.01, 0.05, 0.10};
constexpr std::array<double, 2> kTargets{0.8, 0.9};
// Scales the effect, not the size: the size needed goes with 1 / effect^2, so 0.95 raises it by
// about 11 percent.
constexpr double kExactEffectRatio = 0.95;  // the "exact" curve needs a few more cases
constexpr double kSmallestSize = 10.0;
constexpr double kLargestSize = 500.0;
constexpr double kSizeStep = 5.0;

double Phi(double x) {
  return 0.5 * std::erfc(-x / std::sqrt(2.0));
}

// The answer must lie between -10 and 10. The upper tail shrinks as z grows, so a tail still
// larger than p moves the lower end up.
double UpperQuantile(double p) {  // z with 1 - Phi(z) = p, by bisection
  double lo = -10.0;
  double hi = 10.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (1.0 - Phi(mid) > p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

// Counts the upper rejection region only. With alpha 0.05, effect 0.3 and n = 100 this is 1 -
// Phi(1.96 - 3), about 0.85.
double Power(double n, double alpha, double effect) {
  return 1.0 - Phi(UpperQuantile(alpha / 2.0) - effect * std::sqrt(n));
}

// The smallest whole size whose power reaches the target.
double SizeReaching(double target, double alpha, double effect) {
  // Power solved for the square root of n. For target 0.8, alpha 0.05 and effect 0.3 it is (1.960
  // + 0.842) / 0.3 = 9.34, whose square 87.2 is rounded up to 88.
  const double root = (UpperQuantile(alpha / 2.0) + UpperQuantile(1.0 - target)) / effect;
  return std::ceil(root * root);
}

std::string AlphaText(double alpha) {
  char text[32];
  std::snprintf(text, sizeof text, "\u03b1 = %.2f", alpha);
  return text;
}

Series PowerCurve(double alpha, double effect, int colour, bool exact) {
  Series series;
  series.label = AlphaText(alpha) + (exact ? " (exact)" : " (approx)");
  series.style = exact ? LineStyle::kDashed : LineStyle::kSolid;
  series.colour = colour;
  // Gives 99 points. Sums of these whole numbers are exact in a double, so the last point at 500
  // is not lost to rounding.
  for (double n = kSmallestSize; n <= kLargestSize; n += kSizeStep) {
    series.x.push_back(n);
    series.y.push_back(Power(n, alpha, effect));
  }
  return series;
}

Panel PowerPanel(const std::string& title, double effect, bool bothMethods) {
  Panel panel{title, {}, {kTargets.begin(), kTargets.end()}, {}};
  for (std::size_t a = 0; a < kAlphas.size(); ++a) {
    // The colour follows alpha alone; the two methods share it and are told apart by line style.
    const int colour = static_cast<int>(a);
    for (bool exact : {false, true}) {
      if (exact && !bothMethods) continue;
      const double methodEffect = exact ? effect * kExactEffectRatio : effect;
      panel.series.push_back(PowerCurve(kAlphas[a], methodEffect, colour, exact));
      for (double target : kTargets) {
        const double n = SizeReaching(target, kAlphas[a], methodEffect);
        // The power is computed again at the rounded-up size, so the marker lies on its curve, at
        // or slightly above the target.
        panel.markers.push_back({n, Power(n, kAlphas[a], methodEffect),
                                 "n = " + std::to_string(static_cast<int>(n)), colour});
      }
    }
  }
  return panel;
}

// A fixed pseudo-random deviation in [-1, 1], so the simulated points wander
// about the curve the same way in every run.
double Wobble(int i) {
  return std::sin(12.9898 * i + 78.233);
}

Series SimulatedPoints(double alpha, double effect, int colour) {
  constexpr double kReplicates = 1000.0;
  Series series;
  series.label = AlphaText(alpha) + " (simulated)";
  series.style = LineStyle::kNone;
  series.colour = colour;
  series.markers = true;
  for (int i = 1; i <= 10; ++i) {
    const double n = 50.0 * i;
    const double p = Power(n, alpha, effect);
    const double se = std::sqrt(p * (1.0 - p) / kReplicates);
    // Each colour gets ten deviations of its own. At p = 0.8 the standard error is 0.0126, so a
    // point strays by at most 0.015. The clamp keeps the product under the next square root from
    // going negative.
    const double simulated = std::clamp(p + 1.2 * se * Wobble(i + colour * 10), 0.0, 1.0);
    const double halfWidth = 1.96 * std::sqrt(simulated * (1.0 - simulated) / kReplicates);
    series.x.push_back(n);
    series.y.push_back(simulated);
    series.errorLow.push_back(simulated - halfWidth);
    series.errorHigh.push_back(simulated + halfWidth);
  }
  return series;
}

Panel SimulationPanel(const std::string& title, double effect) {
  Panel panel{title, {}, {kTargets.begin(), kTargets.end()}, {}};
  for (std::size_t a = 0; a < kAlphas.size(); ++a) {
    const int colour = static_cast<int>(a);
    panel.series.push_back(PowerCurve(kAlphas[a], effect, colour, false));
    panel.series.push_back(SimulatedPoints(kAlphas[a], effect, colour));
  }
  return panel;
}

}  // namespace

Figure ThreePanelFigure() {
  Figure figure;
  figure.title = kParameterTitle;
  figure.panels = {PowerPanel("Bivariate test", 0.30, true), PowerPanel("Area test", 0.25, true),
                   PowerPanel("TPF at FPF = 0.10", 0.20, true)};
  return figure;
}

Figure EightPanelFigure() {
  Figure figure;
  figure.title = kParameterTitle;
  figure.panels = {PowerPanel("Bivariate test", 0.34, true), PowerPanel("Area test", 0.31, true)};
  constexpr std::array<const char*, 6> kFpfs{"0.01", "0.02", "0.05", "0.10", "0.20", "0.30"};
  for (std::size_t i = 0; i < kFpfs.size(); ++i) {
    // The effect runs from 0.19 for the first FPF to 0.29 for the last, so the marked sizes shrink
    // from panel to panel.
    const double effect = 0.19 + 0.02 * static_cast<double>(i);
    figure.panels.push_back(PowerPanel(std::string("TPF at FPF = ") + kFpfs[i], effect, true));
  }
  return figure;
}

Figure SimulationFigure() {
  Figure figure;
  figure.title = std::string("Simulated and predicted power, 1000 replicates\n") + kParameterTitle;
  figure.panels = {SimulationPanel("Bivariate test", 0.30), SimulationPanel("Area test", 0.25),
                   SimulationPanel("TPF at FPF = 0.10", 0.20)};
  return figure;
}

Figure SinglePanelFigure() {
  Figure figure;
  figure.title = kParameterTitle;
  Panel panel = PowerPanel("Area test", 0.25, true);
  // Keeps the first alpha only. PowerPanel adds its approximate curve, then its exact one, with
  // two markers for each, before the next alpha; the counts 2 and 4 depend on that order and on
  // both methods being drawn.
  panel.series.erase(panel.series.begin() + 2, panel.series.end());
  panel.markers.erase(panel.markers.begin() + 4, panel.markers.end());
  figure.panels = {panel};
  return figure;
}

}  // namespace deruvive::plot::testing

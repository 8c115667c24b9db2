// The smallest detectable difference: for a given size, alpha and target
// power, the value of one quantity of Y (its area, or its TPF at the TPF
// test's FPF, or its 'A') at which a test reaches the target, with the rest
// of the model held. Values in, values out, nothing printed.
//
// Method: every quantity moves along one family of curves, the A of Y with
// the B of Y held (area Phi(A / sqrt(1 + B^2)), TPF at cutoff c Phi(A - B c):
// both rise with A), so the search is on A of Y. The power is taken to be
// monotone in A on the side searched (it is for the normal tests, whose
// standardised difference moves away from 0 there, and for the bivariate
// test from A of Y = A of X); the side is that of the alternative:
//   two-sided, y-greater  Y above X: from the value where the test sees no
//                         difference (the area or TPF of X; A of X for the
//                         bivariate test) up to the top of the range;
//   y-less                Y below X: from there down to the bottom;
//   non-inferior          the lowest value of Y over the whole range (the
//                         power rises with Y's value everywhere);
//   equivalent            the largest value of Y above X's that still shows
//                         equivalence with the power (the power falls as Y
//                         moves away above X's value).
// The range: areas (0.5, 1), that is A of Y in (0, inf); TPFs (Phi(-B c), 1),
// the same A. Bracketed at the two ends of the side (the top end at the area
// or TPF 1 - 1E-6), then by the Illinois variant of regula falsi on
// Phi^-1(power) - Phi^-1(target) (Dowell and Jarratt (1971), BIT 11,
// 168-174), with bisection steps whenever it stalls, until the two ends are
// within 1E-7 of each other in A or adjacent floats (A of Y is a 32-bit value
// of the model); the answer is the end that reaches the target, so its power
// is at least the target and, the power being continuous, within the
// change over that interval of it.
#pragma once

#include <vector>

#include "model/design.h"
#include "model/model.h"
#include "planning/planning.h"

namespace deruvive::planning {

// The quantity of Y that is varied and reported.
enum class SolveFor { kAucY, kAY, kTpfY };

// "auc-y", "a-y", "tpf-y".
const char* Name(SolveFor solveFor);

struct DetectableResult {
  enum class Outcome {
    kFound,
    kNone,           // no value within the range reaches the target
    kEverywhere,     // every value within the range reaches it
    kNotComputable,  // no power at the values tried
  };
  Outcome outcome = Outcome::kNotComputable;
  float aY = 0.0f;      // A of Y at the answer (kFound)
  double valueY = 0.0;  // its area, or TPF at the test's FPF, as the method computes it
  double valueX = 0.0;  // the same of X
  double power = 0.0;   // the power reached at the answer
  int evaluations = 0;  // models evaluated in the search
};

// The value of X and the bounds of the range of the quantity of `test`
// reported under `solveFor`: the area, or for kTpfY the TPF at the test's FPF.
struct QuantityRange {
  double low = 0.5, high = 1.0;
};
QuantityRange RangeOf(const Model& model, SolveFor solveFor, const Test& test);

// The detectable value of one test at one size, alpha and target by `method`.
DetectableResult Detectable(const Model& model, Method method, const Test& test,
                            Alternative alternative, double margin, int negativeCases, double alpha,
                            double target, SolveFor solveFor);

struct DetectableRow {
  Test test;
  Alternative alternative = Alternative::kTwoSided;
  Method method = Method::kApprox;
  double alpha = 0.0;
  double target = 0.0;
  int negativeCases = 0;
  int positiveCases = 0;
  DetectableResult result;
};

// Every test x method x alpha x target x size of the design, in that nesting order.
std::vector<DetectableRow> DetectableGrid(const Model& model, const Design& design,
                                          SolveFor solveFor);

}  // namespace deruvive::planning

// The bivariate normal functions of bivariate_normal.h with the values that
// depend on rho alone given by the caller, which forms them once for many
// points (the corners of a cell model). Internal to src/exact: each public
// function forms these values and calls its part, so both give the same bits.
#pragma once

#include "exact/bivariate_normal.h"

namespace deruvive::exact {

// The values of rho that every point shares.
struct CorrelationRoots {
  double oneMinusSquare;  // (1 - rho) (1 + rho)
  double root;            // sqrt((1 - rho) (1 + rho))
  double densityDivisor;  // 2 pi sqrt((1 - rho) (1 + rho))
};

CorrelationRoots RootsOf(double rho);

// The sum of the two T terms of Owen's reduction, and the constant that
// follows it (beta for the unreflected point; 1/4 on an axis).
struct OwenTReduction {
  double tSum;
  bool onAxis;
};

// T(h, (k - rho h) / (h s)), the term of h at the point (h, k), h and k not 0:
// the terms of (x, y) are OwenTermAt(x, y, ...) + OwenTermAt(y, x, ...), in that order.
double OwenTermAt(double h, double k, double rho, double s);
OwenTReduction ReduceToOwenT(double x, double y, double rho, double s);
// The four quadrants at (x, y) from its T terms and the tails of x and y.
Quadrants QuadrantsFromOwenTReduction(double x, double y, const OwenTReduction& terms,
                                      const NormalTails& tailsX, const NormalTails& tailsY);

// QuadrantsFromTails with s = roots.root.
Quadrants QuadrantsFromTailsAndRoots(double x, double y, double rho, const CorrelationRoots& roots,
                                     const NormalTails& tailsX, const NormalTails& tailsY);

// BivariateNormalDensity with the roots of rho.
double BivariateNormalDensityWithRoots(double x, double y, double rho,
                                       const CorrelationRoots& roots);

}  // namespace deruvive::exact

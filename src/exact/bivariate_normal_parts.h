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

// QuadrantsFromTails with s = roots.root.
Quadrants QuadrantsFromTailsAndRoots(double x, double y, double rho, const CorrelationRoots& roots,
                                     const NormalTails& tailsX, const NormalTails& tailsY);

// BivariateNormalDensity with the roots of rho.
double BivariateNormalDensityWithRoots(double x, double y, double rho,
                                       const CorrelationRoots& roots);

}  // namespace deruvive::exact

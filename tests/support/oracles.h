// Oracles of the tests: the standard normal distribution in double precision,
// computed by methods independent of the single-precision approximations
// under test (Abramowitz and Stegun 26.2.17 and 26.2.23).
//
//   ExactPhi(x)              0.5 erfc(-x / sqrt 2), exact to a few units of
//                            the last place of a double
//   ExactNormalDensity(x)    exp(-x^2 / 2) / sqrt(2 pi)
//   ExactNormalQuantile(p)   -sqrt 2 erfc^-1(2 p) (Boost.Math), the deviate
//                            with lower-tail probability p, 0 < p < 1
//   BisectedNormalQuantile(p) the same deviate by 200 bisections of
//                            [-40, 40] on ExactPhi: independent of Boost.Math,
//                            for the tests of code that uses it
//   AOfBinormalArea(area, b) 'A' of the binormal curve with that area and
//                            'B': sqrt(1 + B^2) Phi^-1(area), by bisection
#pragma once

namespace deruvive::support {

double ExactPhi(double x);
double ExactNormalDensity(double x);
double ExactNormalQuantile(double p);
double BisectedNormalQuantile(double p);
double AOfBinormalArea(double area, double b);

}  // namespace deruvive::support

// Oracles of the tests: the standard normal distribution in double precision,
// computed by methods independent of the single-precision approximations
// under test (Abramowitz and Stegun 26.2.17 and 26.2.23).
//
//   ExactPhi(x)              0.5 erfc(-x / sqrt 2), exact to a few units of
//                            the last place of a double
//   ExactNormalDensity(x)    exp(-x^2 / 2) / sqrt(2 pi)
//   ExactNormalQuantile(p)   -sqrt 2 erfc^-1(2 p) (Boost.Math), the deviate
//                            with lower-tail probability p, 0 < p < 1
#pragma once

namespace deruvive::support {

double ExactPhi(double x);
double ExactNormalDensity(double x);
double ExactNormalQuantile(double p);

}  // namespace deruvive::support

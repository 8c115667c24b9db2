// The one error set of the double-precision model library: every function
// that can meet a degenerate situation returns one of these with its values,
// and never throws, aborts or prints.
//
//   status               condition                                   values returned
//   kOk                  -                                           as documented
//   kInvalidParameters   categories outside 3..10, a non-finite      probabilities, information,
//                        value, b <= 0, |r| >= 1, cutoffs not        likelihood and score NaN
//                        strictly increasing, an FPF outside (0, 1)
//   kNotPositiveDefinite a Cholesky radicand not above               factor, inverse and covariance
//                        kPivotTolerance times its diagonal element   NaN
//                        (or NaN): the information is singular to
//                        double precision
//   kDegenerateVariance  the variance of a test statistic's          statistic, z, p-value and
//                        difference (or the determinant of the 2x2   power NaN
//                        covariance) is not positive and finite
//
// The scalar functions that take no status in (the power and p-value of a
// statistic, the critical values) return NaN for an argument outside their
// domain: alpha outside (0, 1), a negative or NaN noncentrality, a NaN z.
#pragma once

namespace deruvive::exact {

enum class Status {
  kOk,
  kInvalidParameters,
  kNotPositiveDefinite,
  kDegenerateVariance,
};

// A short English phrase for messages, e.g. "information not positive definite".
const char* Describe(Status status);

}  // namespace deruvive::exact

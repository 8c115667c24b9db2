// How the computing core reports what went wrong: one closed set of codes,
// used by every routine below the two programs. A routine that can fail
// returns its result together with a CoreStatus (or a record holding one);
// nothing in the core prints, throws or exits.
//
//   kOk                    the result is valid
//   kProbabilityOutOfRange NormalQuantile was given p outside [0, 1]; its
//                          deviate and density are 9.9999E37 and mean nothing
//   kCorrelationLimit      MDBNOR was given |rho| >= 0.999999; the probability
//                          is not computed (IMSL code 129, TERMINAL)
//   kLossOfSignificance    the inversion lost most digits of a pivot at a step
//                          it names; the inverse is produced and used, with a
//                          warning
//   kNoInverse             the information matrix is not positive definite;
//                          nothing after the inversion is computed
//   kInvalidParameter      a parameter set breaks a rule of the entry; the
//                          validation names the field and the rule
//
// The one other mark is NaN in a power table: a power that cannot be
// computed for one row (a covariance block that is not positive definite after
// a loss of significance, a non-finite working value). The fixed fields print
// it as asterisks, never as a number, and the planning outputs say
// "not computable"; it is not a CoreStatus because it belongs to one entry of
// a table, not to the call.
#pragma once

namespace deruvive {

enum class CoreStatus {
  kOk,
  kProbabilityOutOfRange,
  kCorrelationLimit,
  kLossOfSignificance,
  kNoInverse,
  kInvalidParameter,
};

// A short English description of the code, for messages.
const char* Describe(CoreStatus status);

}  // namespace deruvive

// The planning layer's one error set: every function of the planning stack
// that can fail (reading a study, making a model or a design, evaluating a
// model, fitting, saving) returns a Result, a value or one PlanError, and
// never throws, prints or exits. Only the two programs turn an error into
// words on standard error and an exit status, each in one function.
//
//   kind       meaning                                          the planner's status
//   kBadInput  a value, flag or file line breaks a rule:        2
//              `field` names it ("--x", "STUDY.DAT line 2")
//   kNoResult  the input is valid but the model gives no        1
//              result from it (an information matrix with no
//              inverse, a fit with no maximum, a file that
//              could not be written); `field` is usually ""
//
// The float core below keeps its own set (records/core_status.h); a table
// entry that cannot be computed is NaN there and "not computable" here, a
// mark in a result rather than an error of the call.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "deruvive/export.h"

namespace deruvive::model {

struct PlanError {
  enum class Kind { kBadInput, kNoResult };
  Kind kind = Kind::kBadInput;
  std::string field;    // the flag or file line at fault, or ""
  std::string message;  // what is wrong, in one line
};

DERUVIVE_API PlanError BadInput(std::string field, std::string message);
DERUVIVE_API PlanError NoResult(std::string message);

// "FIELD: MESSAGE", or the message alone when no field is named.
DERUVIVE_API std::string Describe(const PlanError& error);

// A value of T, or the PlanError that says why there is none. (Not
// std::expected, which the C++ libraries of some targets lack.)
template <class T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}          // NOLINT(google-explicit-constructor)
  Result(PlanError error) : error_(std::move(error)) {}  // NOLINT(google-explicit-constructor)
  // The value built where it is kept, from `args`: for a value too large to
  // be built elsewhere and copied in.
  template <class... Args>
  explicit Result(std::in_place_t, Args&&... args)
      : value_(std::in_place, std::forward<Args>(args)...) {}
  // The error in place of the value, with no Result made to be copied in.
  Result& operator=(PlanError error) {
    value_.reset();
    error_ = std::move(error);
    return *this;
  }

  bool ok() const { return value_.has_value(); }
  // Precondition: ok().
  const T& value() const& { return *value_; }
  T& value() & { return *value_; }
  T&& value() && { return std::move(*value_); }
  // Precondition: !ok().
  const PlanError& error() const { return error_; }

 private:
  std::optional<T> value_;
  PlanError error_;
};

}  // namespace deruvive::model

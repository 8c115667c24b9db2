/*
 * Maps a Status to a string literal, which the caller must not free.
 */
#include "exact/status.h"

namespace deruvive::exact {

const char* Describe(Status status) {
  switch (status) {
    case Status::kOk:
      return "ok";
    case Status::kInvalidParameters:
      return "invalid model parameters";
    case Status::kNotPositiveDefinite:
      return "information not positive definite";
    case Status::kDegenerateVariance:
      return "variance of the test statistic not positive";
  }
  // Reached only by a value that is no enumerator.
  return "unknown status";
}

}  // namespace deruvive::exact

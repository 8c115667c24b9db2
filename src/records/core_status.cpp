/*
 * Maps each status code to a fixed text; the strings are literals, so callers may keep the pointer
 * and must not free it.
 */
#include "records/core_status.h"

namespace deruvive {

const char* Describe(CoreStatus status) {
  switch (status) {
    case CoreStatus::kOk:
      return "ok";
    case CoreStatus::kProbabilityOutOfRange:
      return "probability outside [0, 1]";
    case CoreStatus::kCorrelationLimit:
      return "correlation of magnitude 0.999999 or more";
    case CoreStatus::kLossOfSignificance:
      return "loss of significance in the inversion of the information matrix";
    case CoreStatus::kNoInverse:
      return "the information matrix has no inverse";
    case CoreStatus::kInvalidParameter:
      return "invalid parameter";
  }
  // Only a value outside the enumeration gets here.
  return "unknown";
}

}  // namespace deruvive

/*
 * Builds the two kinds of plan error, moving the caller's strings in, and joins field and message,
 * without the colon when no field is named.
 */
#include "model/plan_error.h"

namespace deruvive::model {

PlanError BadInput(std::string field, std::string message) {
  return {PlanError::Kind::kBadInput, std::move(field), std::move(message)};
}

PlanError NoResult(std::string message) {
  return {PlanError::Kind::kNoResult, "", std::move(message)};
}

std::string Describe(const PlanError& error) {
  if (error.field.empty()) return error.message;
  return error.field + ": " + error.message;
}

}  // namespace deruvive::model

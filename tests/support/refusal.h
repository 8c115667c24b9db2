// What every refusal of bad input is, as the end-to-end tests check it:
// status 2, nothing on standard output, and one line on standard error that
// holds `says` (the flag or the file line at fault, and what is wrong).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/workspace.h"

namespace deruvive::e2e {

inline void ExpectRefused(const PlanOutcome& outcome, const std::string& says) {
  EXPECT_EQ(outcome.status, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(Count(outcome.err, "\n"), 1) << outcome.err;
  EXPECT_NE(outcome.err.find(says), std::string::npos) << outcome.err;
}

}  // namespace deruvive::e2e

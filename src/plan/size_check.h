// size --check: each size a search found, simulated (the studies of
// `simulate`, with its seeding: the same seed gives the same studies at the
// same size), with the simulated power and its 95 % interval beside the
// predicted one; where the target lies above the interval, the size at which
// the simulated power reaches it, searched upward by simulation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/design.h"
#include "model/model.h"
#include "output/plan_output.h"
#include "planning/planning.h"

namespace deruvive::plan {

// The upward search: the sizes N x 1.25^k (rounded up), k = 1, 2, ..., up to
// kCheckSearchFactor x N (and 1000000).
inline constexpr double kCheckSearchStep = 1.25;
inline constexpr int kCheckSearchFactor = 4;
// The most replicates --check takes per size.
inline constexpr int kMostCheckReplicates = 1000000;

struct CheckSettings {
  int replicates = 0;
  std::uint64_t seed = 1;
  int threads = 1;
};

// Where the simulated power reaches the target, for a row whose target lies
// above its interval.
struct CheckSearch {
  bool reached = false;
  int negativeCases = 0;  // the first size searched that reaches it (reached), or the bound
  double power = 0.0;     // its simulated power
};

struct SizeChecks {
  std::vector<output::SimulatedCheck> checks;        // per size row
  std::vector<std::optional<CheckSearch>> searches;  // per size row: below the interval only
};

SizeChecks CheckSizes(const model::Model& model, const model::Design& design,
                      const std::vector<planning::SizeRow>& rows, const CheckSettings& settings);

// The warning of each row whose target lies above its interval.
std::vector<std::string> CheckWarnings(const std::vector<planning::SizeRow>& rows,
                                       const SizeChecks& checks);

}  // namespace deruvive::plan

// The public table as a mirror of the results layer's: each column the CSV
// writes, by its CSV name, and each cell as a value, the number the CSV
// prints read back as a double. The one place that turns a results::
// ResultTable into the public one.
#pragma once

#include "deruvive/planner.h"
#include "results/result_table.h"

namespace deruvive::api {

ResultTable Mirror(const results::ResultTable& table);

}  // namespace deruvive::api

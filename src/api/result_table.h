// The planning results as the public interface's tables: one row per row of
// the command's CSV, its column names and its words, each number the value
// the CSV prints read back as a double. The one place that turns the
// planning layer's rows into a ResultTable.
#pragma once

#include <vector>

#include "deruvive/planner.h"
#include "planning/planning.h"

namespace deruvive::api {

ResultTable PowerTable(const std::vector<planning::PowerRow>& rows);
ResultTable SizeTable(const std::vector<planning::SizeRow>& rows);

}  // namespace deruvive::api

// The flags of a subcommand (flag_table.h) registered with CLI11 for the
// program's command line, with their help (flag_help.h): the parser is
// CLI11's, the flags, their rules and their messages the table's.
#pragma once

#include <CLI/CLI.hpp>
#include <string_view>

#include "plan/flag_table.h"

namespace deruvive::plan {

// Adds every flag of `command` to `app`, in the table's order, each read
// into its member of `options` and checked by its rule (ValueFault).
void AddFlags(CLI::App& app, std::string_view command, CommandOptions& options);

}  // namespace deruvive::plan

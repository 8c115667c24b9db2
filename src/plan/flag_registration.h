// The flags of a subcommand (flag_table.h) registered with CLI11 for the
// program's command line, with their help (flag_help.h): the parser is
// CLI11's, the flags, their rules and their messages the table's.
#pragma once

#include <CLI/CLI.hpp>
#include <string_view>
#include <vector>

#include "plan/flag_table.h"

namespace deruvive::plan {

// The flags that a command line names ("--x" of "--x 1" and of "--x=1"),
// or every flag, as its help lists them all.
struct NamedFlags {
  bool all = true;
  std::vector<std::string_view> names;
};

// The flags that the words of argv name: every flag when a word asks for
// help.
NamedFlags NamedBy(int argc, char** argv);

// Adds the flags of `command` that `named` names, and its argument, to
// `app`, in the table's order, each read into its member of `options` and
// checked by its rule (ValueFault). A flag left out is one the command line
// does not give, so it keeps its default as it would registered; CLI11's
// registration of an option takes time in the number registered before it,
// which made adding every flag most of a short run's start.
void AddFlags(CLI::App& app, std::string_view command, CommandOptions& options,
              const NamedFlags& named = {});

}  // namespace deruvive::plan

// A subcommand of the planning command run from its options, as its flags
// gave them (flag_table.h): what the program runs once CLI11 has read its
// command line, and what the library and the page's module run once a list
// of flags has been read (flag_reader.h), with no CLI11 linked.
#pragma once

#include <iosfwd>
#include <string_view>

#include "plan/flag_table.h"
#include "plan/plan_command.h"

namespace deruvive::plan {

// Runs `command` ("power", "size", "fit", "simulate" or "detectable") of
// `given`, its results on `out` and its messages on `err`; the file the
// command reads is the embedding's text when it embeds the command.
EmbeddedRun RunSubcommand(std::string_view command, const CommandOptions& given, std::ostream& out,
                          std::ostream& err, const Embedding& embedding);

}  // namespace deruvive::plan

// The refusals of the option library in the program's own words, as the
// reading of a list of flags gives them (flag_reader.h).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace deruvive::plan {

// The message of a command line that `app` refused, as one line without the
// program's name: what is wrong, and the --help that lists the options.
std::string ParseErrorMessage(const CLI::ParseError& error, const CLI::App& app);

}  // namespace deruvive::plan

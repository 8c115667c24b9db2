// What the options of the planning command accept beyond their own rules,
// and the refusals of the option library in the program's own words.
//
// Every option that takes a value refuses an empty one: '' would otherwise
// silently stand for the option's default. Whole numbers are written with
// digits only, and are passed on in decimal, because the option library reads
// 010 as octal 8 and 0x10 as 16.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace deruvive::plan {

// Refuses an empty value.
CLI::Validator NonEmpty();

// A whole number from `lo` to `hi`, digits only, rewritten in plain decimal.
CLI::Validator WholeNumberIn(long long lo, long long hi);

// The message of a command line that `app` refused, as one line without the
// program's name: what is wrong, and the --help that lists the options.
std::string ParseErrorMessage(const CLI::ParseError& error, const CLI::App& app);

}  // namespace deruvive::plan

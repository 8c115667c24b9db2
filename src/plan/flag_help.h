// The help of the planning command's flags and subcommands, apart from the
// flags themselves (flag_table.h): only the program shows help, so the
// library and the page's module link none of it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace deruvive::plan {

// The help line of a flag: of one subcommand, or of every subcommand that
// has the flag when `command` is "".
struct FlagHelp {
  std::string command;
  std::string flag;  // "--x", "STUDY"
  std::string text;
  std::string typeName = {};  // in place of TEXT or INT in the usage ("DRAWS"), or ""
};

// Every help line.
const std::vector<FlagHelp>& FlagHelps();

// The help of `flag` of `command`: its own, else the shared one, else nullptr.
const FlagHelp* HelpOf(std::string_view command, std::string_view flag);

// The examples and notes at the end of the subcommand's --help (and of the
// command's own, as power's).
const char* FooterOf(std::string_view command);

}  // namespace deruvive::plan

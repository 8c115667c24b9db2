// Every flag of every subcommand has its help, and every help line is of a
// flag that exists.
#include "plan/flag_help.h"

#include <gtest/gtest.h>

#include <string>

#include "plan/flag_table.h"

namespace deruvive::plan {
namespace {

TEST(FlagHelp, EveryFlagHasItsHelp) {
  for (const std::string_view command : kCommandNames) {
    for (const FlagEntry& flag : *FlagTableOf(command)) {
      SCOPED_TRACE(std::string(command) + " " + std::string(flag.name));
      const FlagHelp* help = HelpOf(command, flag.name);
      ASSERT_NE(help, nullptr);
      EXPECT_FALSE(help->text.empty());
    }
  }
}

TEST(FlagHelp, NamesNoFlagThatDoesNotExist) {
  for (const FlagHelp& help : FlagHelps()) {
    SCOPED_TRACE(help.command + " " + help.flag);
    bool found = false;
    for (const std::string_view command : kCommandNames) {
      if (!help.command.empty() && help.command != command) continue;
      const std::vector<FlagEntry>& table = *FlagTableOf(command);
      found = found || FindFlag(table, help.flag) != nullptr;
    }
    EXPECT_TRUE(found);
  }
}

}  // namespace
}  // namespace deruvive::plan

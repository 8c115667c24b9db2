// A list of flags read by the flag tables gives the options, or the refusal,
// that the same flags give on the command line through CLI11 (with every
// flag registered, and with only those the line names): each case is read
// every way and the readings compared.
#include "plan/flag_reader.h"

#include <gtest/gtest.h>

#include <CLI/CLI.hpp>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "plan/flag_registration.h"
#include "plan/flag_table.h"
#include "plan/option_checks.h"

namespace deruvive::plan {
namespace {

// Options, or the message that refused the flags.
struct Reading {
  CommandOptions options;
  std::string message;  // "" when read
};

// The command line of `flags` as the library passes it: the argument's
// words first, then each flag as --NAME and its words.
std::vector<std::string> CommandLine(const std::string& command, const GivenFlags& flags) {
  std::vector<std::string> args{"deruvive-plan", command};
  for (const GivenFlag& f : flags) {
    if (f.name.empty()) args.insert(args.end(), f.words.begin(), f.words.end());
  }
  for (const GivenFlag& f : flags) {
    if (f.name.empty()) continue;
    args.push_back("--" + f.name);
    args.insert(args.end(), f.words.begin(), f.words.end());
  }
  return args;
}

// Through CLI11 with every flag registered, or (`onlyNamed`) with those
// the command line names, as the program registers them.
Reading ByCommandLine(const std::string& command, const GivenFlags& flags, bool onlyNamed) {
  Reading r;
  CLI::App app("", "deruvive-plan");
  app.require_subcommand(1);
  std::vector<std::string> args = CommandLine(command, flags);
  std::vector<char*> argv;
  argv.reserve(args.size());
  for (std::string& a : args) argv.push_back(a.data());
  const NamedFlags named =
      onlyNamed ? NamedBy(static_cast<int>(argv.size()), argv.data()) : NamedFlags{};
  AddFlags(*app.add_subcommand(command, ""), command, r.options, named);
  try {
    app.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    r.message = ParseErrorMessage(e, app);
  }
  return r;
}

Reading ByReader(const std::string& command, const GivenFlags& flags) {
  Reading r;
  if (auto e = ReadFlags(command, flags, r.options)) r.message = model::Describe(*e);
  return r;
}

// Every member that a flag of `command` fills, compared.
void ExpectSameOptions(const std::string& command, Reading& a, Reading& b) {
  for (const FlagEntry& flag : *FlagTableOf(command)) {
    SCOPED_TRACE(std::string(flag.name));
    std::visit(
        [&](auto* x) {
          using Field = std::remove_pointer_t<decltype(x)>;
          EXPECT_EQ(*x, *std::get<Field*>(flag.field(b.options)));
        },
        flag.field(a.options));
  }
}

struct Case {
  std::string command;
  GivenFlags flags;
  std::string message;  // of both readings; "" when the flags are read
};

TEST(ReadFlags, GivesWhatTheCommandLineGives) {
  const std::string hint = " (deruvive-plan power --help lists the options)";
  const std::vector<Case> cases = {
      // Read: values as typed, whole numbers in plain decimal, lists in order.
      {"power",
       {{"", {"S.DAT"}},
        {"x", {"1.5,0.8"}},
        {"r", {"-0.2,0.3"}},
        {"large", {}},
        {"large", {}},
        {"vary", {"auc-y=0.7,0.8"}},
        {"vary", {"b-y=1"}},
        {"width", {"010"}},
        {"title", {""}}},
       ""},
      {"fit",
       {{"", {"pilot.csv"}},
        {"merge-x", {"1,2"}},
        {"merge-x", {"4,5"}},
        {"categories-y", {"7"}},
        {"force", {}}},
       ""},
      {"simulate", {{"replicates", {"50"}}, {"seed", {"7"}}, {"null", {}}}, ""},
      {"detectable", {{"solve-for", {"tpf-y"}}, {"sizes", {"20:40:10"}}}, ""},
      {"size", {{"check", {"100"}}, {"threads", {"2"}}}, ""},
      // Refused: each kind of fault.
      {"power", {{"", {"S.DAT"}}, {"foo", {}}}, "unknown option --foo" + hint},
      {"power", {{"", {"S.DAT"}}, {"foo", {"1"}}}, "unknown option --foo" + hint},
      {"power",
       {{"", {"S.DAT"}}, {"large", {"1"}}},
       "unexpected argument '1': each command reads one file, and a list is one value with "
       "commas, as in --sizes 25,50,100" +
           hint},
      {"power",
       {{"", {"S.DAT"}}, {"x", {"1", "2"}}, {"y", {"3", "4"}}},
       "unexpected arguments '2', '4': each command reads one file, and a list is one value "
       "with commas, as in --sizes 25,50,100" +
           hint},
      {"power",
       {{"", {"S.DAT", "T.DAT"}}},
       "unexpected argument 'T.DAT': each command reads one file, and a list is one value with "
       "commas, as in --sizes 25,50,100" +
           hint},
      {"power", {{"x", {}}}, "--x needs a value" + hint},
      // A flag given no value takes the next flag as its value, as the
      // command line "--width --large" reads.
      {"power",
       {{"", {"S.DAT"}}, {"width", {}}, {"large", {}}},
       "--width: '--large' is not a whole number from 1 to 16000" + hint},
      {"power",
       {{"", {"S.DAT"}}, {"sizes", {}}, {"format", {"csv"}}},
       "unexpected argument 'csv': each command reads one file, and a list is one value with "
       "commas, as in --sizes 25,50,100" +
           hint},
      {"fit",
       {{"", {"p.csv"}}, {"merge-x", {}}},
       "--merge-x needs a value (deruvive-plan fit --help lists the options)"},
      {"power", {{"x", {""}}}, "--x: the value given is empty" + hint},
      {"power", {{"", {""}}}, "STUDY: the value given is empty" + hint},
      {"power",
       {{"width", {"1.5"}}},
       "--width: '1.5' is not a whole number from 1 to 16000" + hint},
      {"power",
       {{"width", {""}}},
       "--width: the value given is empty; give a whole number from 1 to 16000" + hint},
      {"size",
       {{"check", {"0"}}},
       "--check: '0' is not a whole number from 1 to 1000000 (deruvive-plan size --help lists "
       "the options)"},
      {"power", {{"x", {"1"}}, {"x", {"2"}}}, "--x is given 2 times; give it once" + hint},
      {"power",
       {{"dpi", {"100"}}, {"dpi", {"100"}}, {"dpi", {"100"}}},
       "--dpi is given 3 times; give it once" + hint},
      {"simulate",
       {{"method", {"exact"}}},
       "unknown option --method (deruvive-plan simulate --help lists the options)"},
      {"size",
       {{"sizes", {"5"}}},
       "unknown option --sizes (deruvive-plan size --help lists the options)"},
      {"fit",
       {{"reverse", {}}},
       "the RATINGS argument is missing (deruvive-plan fit --help lists the options)"},
      // Of several faults, the one the command line meets first: a missing
      // value as it reads, then the flags in their order, then the rest.
      {"power", {{"foo", {}}, {"width", {"0"}}, {"x", {}}}, "--x needs a value" + hint},
      {"power",
       {{"width", {"0"}}, {"x", {"1"}}, {"x", {"2"}}},
       "--x is given 2 times; give it once" + hint},
      {"power",
       {{"foo", {}}, {"width", {"0"}}},
       "--width: '0' is not a whole number from 1 to 16000" + hint},
      {"fit",
       {{"foo", {}}},
       "the RATINGS argument is missing (deruvive-plan fit --help lists the options)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + testing::PrintToString(CommandLine(c.command, c.flags)));
    Reading byLine = ByCommandLine(c.command, c.flags, false);
    Reading byNamed = ByCommandLine(c.command, c.flags, true);
    Reading byReader = ByReader(c.command, c.flags);
    EXPECT_EQ(byLine.message, c.message);
    EXPECT_EQ(byNamed.message, c.message);
    EXPECT_EQ(byReader.message, c.message);
    if (c.message.empty()) {
      ExpectSameOptions(c.command, byLine, byReader);
      ExpectSameOptions(c.command, byNamed, byReader);
    }
  }
}

TEST(ReadFlags, FillsTheMembersOfTheOptions) {
  CommandOptions o;
  ASSERT_FALSE(ReadFlags("fit",
                         {{"", {"p.csv"}},
                          {"merge-x", {"1,2"}},
                          {"merge-x", {"4,5"}},
                          {"max-iterations", {"0050"}},
                          {"reverse", {}}},
                         o));
  EXPECT_EQ(o.fit.pilot.ratings, "p.csv");
  EXPECT_EQ(o.fit.pilot.mergeX, (std::vector<std::string>{"1,2", "4,5"}));
  EXPECT_EQ(o.fit.pilot.maxIterations, 50);
  EXPECT_TRUE(o.fit.pilot.reverse);
  EXPECT_EQ(o.grid.pilot.ratings, "");  // the planning commands' pilot is another member
}

}  // namespace
}  // namespace deruvive::plan

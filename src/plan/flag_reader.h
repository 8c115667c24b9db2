// The flags of a subcommand given as values, {name, words} each, read into
// its options by its flag table (flag_table.h), as the command line of the
// same flags would fill them and with the same refusals, in the same words:
// how the library and the page's module run a command with no command line
// to parse. The messages that both readings give are made here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/plan_error.h"
#include "plan/flag_table.h"

namespace deruvive::plan {

// One flag as given: its name without "--" ("auc-x") and its words
// ({"0.85"}; none for a switch). The empty name holds the command's file
// argument.
struct GivenFlag {
  std::string name;
  std::vector<std::string> words;
};
using GivenFlags = std::vector<GivenFlag>;

// Fills `into` from `flags` of `command` as the command line
// "deruvive-plan COMMAND ARGUMENT --NAME WORDS ..." fills it (the argument
// first, then each flag in its order with its words, each word one
// argument), or gives the kBadInput error that command line gives: a flag
// that needs a value given none (a flag followed by another takes the
// other's name as its value, as the command line reads "--sizes --large"),
// a value that breaks its flag's rule, a
// flag given twice, a missing argument, an unknown flag or a word that no
// flag takes. `command` must be one of kCommandNames.
std::optional<model::PlanError> ReadFlags(std::string_view command, const GivenFlags& flags,
                                          CommandOptions& into);

// What is wrong with `value` of `flag` by the flag's own rule, or "": an
// empty value where one is refused, a whole number out of its range or not
// written with digits only (which is then rewritten in plain decimal, as
// the option library would read 010 as octal 8).
std::string ValueFault(const FlagEntry& flag, std::string& value);

// A word of a command line that reads as a flag: a minus sign, then
// anything but a number ("-0.2" is a value).
bool IsFlagWord(const std::string& word);

// The refusal of `extras`, the words of a command line that no flag took:
// the first that reads as a flag is unknown, else each word is unexpected.
std::string UnexpectedWords(const std::vector<std::string>& extras);

// " (deruvive-plan COMMAND --help lists the options)", or the hint of the
// command's own help when `command` is "": what every refusal of the
// command line ends with.
std::string OptionsHint(std::string_view command);

}  // namespace deruvive::plan

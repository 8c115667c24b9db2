// One call of the planning command from a program that holds no terminal:
// the command's arguments made from a JSON object of flags, its standard
// output kept whole, and its standard error sorted into the error (with the
// flag it names), the warnings and the notes, as JSON, so that a caller such
// as the page's module shows every message in the command's own words.
#pragma once

#include <functional>
#include <string>

namespace deruvive::web {

struct CommandCall {
  int status = 0;      // the command's exit status: 0 results, 1 no result, 2 bad input
  std::string output;  // what it wrote on standard output
  // {"status", "error": {"flag", "message"} or null, "warnings", "notes"}; the
  // warnings of JSON results are in the results' own "warnings"
  std::string diagnostics;
};

// The progress of a simulation as the command draws it: studies done, of total.
using Progress = std::function<void(double done, double total)>;

// Runs `deruvive-plan COMMAND FLAGS...` for `flagsJson`, an object such as
// {"auc-x": "0.85", "method": "both", "large": true, "file": "/pilot.csv"}:
// "file" is the command's STUDY or RATINGS argument, a string the value of
// --NAME as typed, true a flag without a value, false or null no flag.
CommandCall RunCommand(const std::string& command, const std::string& flagsJson,
                       const Progress& progress);

}  // namespace deruvive::web

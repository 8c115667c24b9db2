// One call of the planning command from a program that holds no terminal
// and no file system: its flags a JSON object, read by the command's own
// flag tables (no command line is parsed), the files it reads given as
// texts, its standard output kept whole, --save's file given back as text,
// and its standard error sorted into the error (with the flag it names), the
// warnings and the notes, as JSON, so that a caller such as the page's
// module shows every message in the command's own words.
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
  std::string saved;  // fit --save: the input data file's text, or ""
};

// The progress of a simulation: studies done, of total.
using Progress = std::function<void(double done, double total)>;

// Runs `deruvive-plan COMMAND FLAGS...` for `flagsJson`, an object such as
// {"auc-x": "0.85", "method": "both", "large": true, "file": "/pilot.csv"}:
// "file" is the command's STUDY or RATINGS argument, a string the value of
// --NAME as typed, true a flag without a value, false or null no flag.
// `filesJson` maps the names of the files the flags name ("file", or
// --pilot's) to their texts: {"/pilot.csv": "id,truth,x,y\n..."}.
CommandCall RunCommand(const std::string& command, const std::string& flagsJson,
                       const std::string& filesJson, const Progress& progress);

}  // namespace deruvive::web

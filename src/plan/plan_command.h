// The planning command: parses its arguments, evaluates the study and writes
// the results. Exit status 0 for a result, 1 when the model cannot give one
// (or the results cannot be written), 2 for bad input.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>

#include "model/plan_error.h"

namespace deruvive::plan {

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err);

// What a program that embeds the command (the library's RunPlan) gives it
// in place of the process's own: the text of the file the command would
// read (its STUDY or RATINGS argument, or --pilot's file, standard input for
// '-'), and that no signal handler is installed and no progress is drawn,
// for the signals and standard error are the embedding program's. The
// deruvive-plan program embeds nothing. In place of the signals, the
// embedding program may give a flag that stops a simulation when set (the
// run then ends in an error, with nothing written), and in place of the
// progress bar a function called at the bar's rate, on the thread that runs
// the command, with the studies done and the studies of the run.
struct Embedding {
  bool embedded = false;
  std::string input;     // the file's text
  std::string fileName;  // the command's file argument as given, or ""
  const std::atomic<bool>* stop = nullptr;
  std::function<void(std::int64_t done, std::int64_t total)> progress;
  // fit --save: the file's text given back (EmbeddedRun::saved) in place of
  // the file written, for an embedding program that has no file system.
  bool keepsSaved = false;
};

// How an embedded run ended: the exit status the program would give, and
// the error it wrote last on `err`, when there was one.
struct EmbeddedRun {
  int status = 0;
  std::optional<model::PlanError> error;
  std::optional<std::string> saved;  // with Embedding::keepsSaved: --save's text
};

// RunPlanCommand for a program that embeds the command.
EmbeddedRun RunEmbeddedCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                               const Embedding& embedding);

}  // namespace deruvive::plan

// Every command of the planner as a function of its flags: the planning
// command's own reading of each flag, its checks and its messages, so that
// a binding passes the flags a user typed and gets back the table the
// command's CSV holds, the warnings and notes it writes on standard error,
// or its error. Reentrant, no input or output (the caller reads the file a
// command takes and passes its text), nothing thrown.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "deruvive/export.h"
#include "deruvive/planner.h"

namespace deruvive {

/// One flag of the planning command as typed: name without "--" ("auc-x"),
/// its words ({"0.85"}); no words for a switch such as "large". A flag with
/// the empty name holds the command's argument (its STUDY or RATINGS file)
/// as the messages name it: {"", {"pilot.csv"}}.
struct Flag {
  std::string name;
  std::vector<std::string> words;
};
using Flags = std::vector<Flag>;

/// A command's table and what the command would write on standard error
/// besides: its warnings (each a sentence, without "warning: ") and its
/// notes (what was read and how, values used once, placed FPFs, a pilot's
/// fit summary).
struct Outcome {
  ResultTable table;
  std::vector<std::string> warnings;
  std::vector<std::string> notes;
};

/// The command `command` ("power", "size", "detectable", "fit",
/// "simulate") for `flags`; `input` is the TEXT of its STUDY or RATINGS file
/// argument when it takes one (the caller reads the file), or of --pilot's
/// ratings file. The file is named in messages by the flag of empty name,
/// else as STUDY (RATINGS for fit). The table has the command's CSV columns
/// (`deruvive-plan COMMAND ... --format csv`); an error is the command's,
/// with its flag or file line in `field`. Refused, as the library writes no
/// file and returns the table itself: --format, --plot, --save, --help and
/// --version.
DERUVIVE_API Result<Outcome> RunPlan(std::string_view command, const Flags& flags,
                                     std::string_view input = {});

/// What a caller may give a command that simulates studies (`simulate`),
/// in place of the signals and the progress bar of the program, which are
/// the caller's to handle.
struct RunHooks {
  /// When set, from any thread (a signal handler's, say), no further study
  /// is begun, and the run ends with no result: a PlanError whose message
  /// begins "interrupted: " and says how many of the studies were
  /// simulated. Nothing of the partial run is returned.
  const std::atomic<bool>* stop = nullptr;
  /// Called on the thread that called RunPlan, at the rate at which
  /// deruvive-plan redraws its progress bar (five times a second) and once
  /// at the end, with the studies simulated so far and the studies of the
  /// whole run (over every scenario of --vary): `done` never decreases and
  /// reaches `total` on a run that completes. It may set `stop`; it must
  /// not throw.
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

/// RunPlan with `hooks`: a run that `hooks.stop` can end, whose progress
/// `hooks.progress` is told. The other commands, which simulate nothing,
/// run as they do without them.
DERUVIVE_API Result<Outcome> RunPlan(std::string_view command, const Flags& flags,
                                     std::string_view input, const RunHooks& hooks);

/// The maximum-likelihood fit of a pilot's ratings (the text of a ratings
/// file, as `deruvive-plan fit` reads one), with the fit's flags
/// ("columns", "reverse", "merge-x", "categories-x", ...): the command's
/// estimates table, one row per parameter of the model.
DERUVIVE_API Result<Outcome> Fit(std::string_view ratings, const Flags& flags = {});

}  // namespace deruvive

// RunPlan: the planning command run in memory. The flags as typed are read
// by the command's own flag tables (plan/flag_reader.h), as its command
// line would be, with no command line parsed; its CSV table is taken as a
// value where it would be written (output::TableSink), and what it writes
// on standard error is sorted into its warnings and notes; the file it
// would read is the text the caller gives (plan::Embedding). So a flag
// means here exactly what it means to the command, checked by the same
// code, with the same messages.
#include <array>
#include <exception>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/result_table.h"
#include "deruvive/commands.h"
#include "output/table_writers.h"
#include "plan/command_run.h"
#include "plan/flag_reader.h"
#include "plan/flag_table.h"

namespace deruvive {
namespace {

constexpr std::array<std::string_view, 5> kCommands{"power", "size", "detectable", "fit",
                                                    "simulate"};

constexpr std::string_view kPrefix = "deruvive-plan: ";
constexpr std::string_view kWarning = "warning: ";
constexpr std::string_view kNote = "note: ";

bool IsCommand(std::string_view command) {
  for (const std::string_view c : kCommands) {
    if (c == command) return true;
  }
  return false;
}

// The flags whose work is the program's, not a library's: a file written,
// the format of a text, the program's help and version.
std::optional<PlanError> Refused(const Flag& flag) {
  const std::string name = "--" + flag.name;
  if (flag.name == "format") {
    return model::BadInput(name,
                           "the library returns the table itself, with the CSV's columns; "
                           "deruvive-plan writes the other formats");
  }
  if (flag.name == "plot" || flag.name == "save") {
    return model::BadInput(name,
                           "writes a file, which the library does not do; run "
                           "deruvive-plan for it");
  }
  if (flag.name == "help" || flag.name == "version") {
    return model::BadInput(name, "is the program's: see deruvive-plan " + name);
  }
  if (flag.name.front() == '-' || flag.name.find_first_of("= \t\r\n") != std::string::npos) {
    return model::BadInput(name,
                           "is not a flag name: give the name without \"--\" and its "
                           "value apart, e.g. {\"auc-x\", {\"0.85\"}}");
  }
  return std::nullopt;
}

// The flags as the command reads them, with its file argument: the flag of
// empty name, else RATINGS for fit, else STUDY when the caller gave a text
// and no --pilot, each as the messages name the file.
Result<plan::GivenFlags> Given(std::string_view command, const Flags& flags, std::string_view input,
                               std::string& fileName) {
  plan::GivenFlags given;
  given.reserve(flags.size() + 1);
  bool file = false;
  bool pilot = false;
  for (const Flag& flag : flags) {
    if (flag.name.empty()) {
      if (file || flag.words.size() != 1) {
        return model::BadInput("",
                               "give the command's file as one flag of empty name and one word");
      }
      fileName = flag.words.front();
      file = true;
    } else if (std::optional<PlanError> e = Refused(flag)) {
      return *std::move(e);
    }
    pilot = pilot || flag.name == "pilot";
    given.push_back({flag.name, flag.words});
  }
  if (!file && command == "fit") {
    fileName = "RATINGS";
    given.push_back({"", {fileName}});
  } else if (!file && !pilot && !input.empty()) {
    fileName = "STUDY";
    given.push_back({"", {fileName}});
  }
  return given;
}

bool StartsWith(std::string_view text, std::string_view start) {
  return text.substr(0, start.size()) == start;
}

// What the command wrote on standard error, but for its error (written last):
// each line a warning or a note.
void Sort(std::string text, const std::optional<PlanError>& error, Outcome& outcome) {
  if (error) {
    const std::string line = std::string(kPrefix) + model::Describe(*error) + "\n";
    if (text.size() >= line.size() &&
        text.compare(text.size() - line.size(), line.size(), line) == 0) {
      text.resize(text.size() - line.size());
    }
  }
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::string_view l = line;
    if (StartsWith(l, kPrefix)) l.remove_prefix(kPrefix.size());
    if (l.find_first_not_of(' ') == std::string_view::npos) continue;
    if (StartsWith(l, kWarning)) {
      outcome.warnings.emplace_back(l.substr(kWarning.size()));
    } else if (StartsWith(l, kNote)) {
      outcome.notes.emplace_back(l.substr(kNote.size()));
    } else {
      outcome.notes.emplace_back(l);
    }
  }
}

Result<Outcome> Run(std::string_view command, const Flags& flags, std::string_view input,
                    const RunHooks& hooks) {
  if (!IsCommand(command)) {
    return model::BadInput("", "'" + std::string(command) +
                                   "' is not a command: use power, size, detectable, fit or "
                                   "simulate");
  }
  std::string fileName;
  Result<plan::GivenFlags> given = Given(command, flags, input, fileName);
  if (!given.ok()) return given.error();
  plan::CommandOptions options;
  if (auto e = plan::ReadFlags(command, given.value(), options)) return *std::move(e);
  // The table is the CSV's.
  options.grid.format = "csv";
  options.fit.format = "csv";
  Outcome outcome;
  bool taken = false;
  output::TableSink out([&](const results::ResultTable& table) {
    if (!taken) outcome.table = api::Mirror(table);
    taken = true;
  });
  std::ostringstream err;
  plan::Embedding embedding;
  embedding.embedded = true;
  embedding.input = std::string(input);
  embedding.fileName = fileName;
  embedding.stop = hooks.stop;
  embedding.progress = hooks.progress;
  const plan::EmbeddedRun run = plan::RunSubcommand(command, options, out, err, embedding);
  if (run.status != 0) {
    if (run.error) return *run.error;
    return model::NoResult("the command gave no result (exit status " + std::to_string(run.status) +
                           ")");
  }
  if (!taken) return model::NoResult("the command wrote no table");
  Sort(err.str(), run.error, outcome);
  return outcome;
}

PlanError OutOfMemory() {
  return model::NoResult(
      "out of memory: the request needs more memory than the system gives; ask for fewer sizes, "
      "tests, alpha levels or methods");
}

}  // namespace

Result<Outcome> RunPlan(std::string_view command, const Flags& flags, std::string_view input) {
  return RunPlan(command, flags, input, RunHooks{});
}

Result<Outcome> RunPlan(std::string_view command, const Flags& flags, std::string_view input,
                        const RunHooks& hooks) {
  // The command catches what its layers throw; this is the border of the
  // interface, past which nothing is thrown.
  try {
    return Run(command, flags, input, hooks);
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  } catch (const std::exception& e) {
    return model::NoResult(std::string("the command failed: ") + e.what());
  }
}

Result<Outcome> Fit(std::string_view ratings, const Flags& flags) {
  return RunPlan("fit", flags, ratings);
}

}  // namespace deruvive

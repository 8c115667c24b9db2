// The flags of each subcommand of the planning command as data: each flag's
// name, what it takes, where its value goes and the rules its value obeys
// before any command reads it. The command line (flag_registration.cpp,
// through CLI11) and a list of flags given as values (flag_reader.h, for the
// library and the page's module, which link no CLI11) are both read from
// these tables, so a flag means the same and is refused alike either way.
// The help texts are kept apart (flag_help.h), in what only the program
// links.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "plan/command_options.h"
#include "plan/pilot.h"
#include "simulation/simulation.h"

namespace deruvive::plan {

// The options of fit, as typed.
struct FitFlags {
  PilotFlags pilot;
  std::string tpfFpfs = "0.02,0.05,0.10,0.15,0.20,0.25";
  std::string alternative;  // non-inferior or equivalent, with --margin
  std::string margin;
  std::string format = "text";
  std::string save;
  bool force = false;
};

// The options of simulate besides the study and the grid, as typed.
struct SimulateFlags {
  int replicates = 1000;
  std::string seed = "1";
  int seeding = static_cast<int>(simulation::kCurrentSeeding);
  int threads = 0;  // 0: every core
  bool identicalCurves = false;
};

// Where the flags of any subcommand go: each subcommand reads its part.
struct CommandOptions {
  Options grid;                    // power, size, detectable and simulate
  std::string solveFor = "auc-y";  // detectable
  SimulateFlags simulate;
  FitFlags fit;
};

enum class FlagKind {
  kArgument,      // the command's file, a word without a flag
  kText,          // one value, kept as typed
  kOptionalText,  // one value, or nothing when not given
  kWholeNumber,   // one whole number from `least` to `most`, digits only
  kSwitch,        // no value
  kRepeatable,    // one value each time given, all kept in order
};

// The member of CommandOptions that a flag's value goes to.
using FlagField =
    std::variant<std::string*, std::optional<std::string>*, int*, bool*, std::vector<std::string>*>;

struct FlagEntry {
  std::string_view name;  // "--x", or the argument's name ("STUDY")
  FlagKind kind = FlagKind::kText;
  FlagField (*field)(CommandOptions&) = nullptr;
  bool nonEmpty = true;  // refuses an empty value, which would stand for the default silently
  long long least = 0;   // kWholeNumber: the range
  long long most = 0;
  bool required = false;      // the argument must be given (fit's RATINGS)
  bool showsDefault = false;  // --help shows the default value
  // kRepeatable: one value for each time the flag is given, as --merge-x
  // takes them; else one value each time too, as --vary takes them.
  bool oneValueEach = false;
};

// Limits of the counts that flags give.
inline constexpr int kMostAssuranceDraws = 1000000;  // each plans the whole grid again
inline constexpr int kMostReplicates = 10000000;
inline constexpr int kMostThreads = 1024;
inline constexpr int kMostIterations = 1000000;

// The subcommands, in the order --help lists them.
inline constexpr std::string_view kCommandNames[] = {"power", "size", "fit", "simulate",
                                                     "detectable"};

// The flags of `command` in the order --help lists them, or nullptr when
// `command` is no subcommand.
const std::vector<FlagEntry>* FlagTableOf(std::string_view command);

// The flag `name` ("--x", "STUDY") of `table`, or nullptr.
const FlagEntry* FindFlag(const std::vector<FlagEntry>& table, std::string_view name);

}  // namespace deruvive::plan

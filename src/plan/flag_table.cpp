/*
 * Builds one table of flags for each subcommand out of shared groups: the study, the grid, the
 * assurance and the pilot's ratings. An entry holds no value, only a function that finds its
 * target inside whichever CommandOptions it is handed, so one constant table serves every run. The
 * order in which groups are appended matters: ReadFlags checks and stores values in it, so it
 * decides which of several faults is reported. Names must stay unique within a table, since
 * FindFlag stops at the first match.
 */
#include "plan/flag_table.h"

#include "plan/plot_figure.h"
#include "plan/size_check.h"

namespace deruvive::plan {
namespace {

using F = FlagField;
using O = CommandOptions;

constexpr FlagEntry Text(std::string_view name, F (*field)(O&), bool showsDefault = false) {
  // The values follow the order of FlagEntry's members: name, kind, field, nonEmpty, least, most,
  // required, showsDefault, oneValueEach. Moving a member there means changing all these makers,
  // as 0 and false convert to one another's types and a shift could still compile.
  return {name, FlagKind::kText, field, true, 0, 0, false, showsDefault, false};
}
// With nonEmpty false an empty value passes ValueFault, and ReadFlags stores an optional that
// holds "", which differs from a flag not given.
constexpr FlagEntry Optional(std::string_view name, F (*field)(O&), bool nonEmpty = true) {
  return {name, FlagKind::kOptionalText, field, nonEmpty, 0, 0, false, false, false};
}
// Both ends of the range are allowed. nonEmpty can be false because ValueFault refuses an empty
// whole number before it looks at that member. `most` must fit an int: ValueFault parses a long
// long, but Store parses into an int and would leave 0 on overflow.
constexpr FlagEntry Whole(std::string_view name, F (*field)(O&), long long least, long long most,
                          bool showsDefault = false) {
  return {name, FlagKind::kWholeNumber, field, false, least, most, false, showsDefault, false};
}
// No rule is attached to a switch: ReadFlags skips ValueFault for it, and AddFlags adds no check
// when nonEmpty is false.
constexpr FlagEntry Switch(std::string_view name, F (*field)(O&)) {
  return {name, FlagKind::kSwitch, field, false, 0, 0, false, false, false};
}
// `oneValueEach` changes only the CLI11 registration; ReadFlags takes one word for each use either
// way. An empty value is refused each time.
constexpr FlagEntry Repeatable(std::string_view name, F (*field)(O&), bool oneValueEach) {
  return {name, FlagKind::kRepeatable, field, true, 0, 0, false, false, oneValueEach};
}
constexpr FlagEntry Argument(std::string_view name, F (*field)(O&), bool required) {
  return {name, FlagKind::kArgument, field, true, 0, 0, required, false, false};
}

void Append(std::vector<FlagEntry>& table, const std::vector<FlagEntry>& more) {
  table.insert(table.end(), more.begin(), more.end());
}

// How to read a pilot's ratings: of fit (`forFit`, its categories its
// own), or of --pilot (whose categories are the study's, and whose
// iteration limit follows).
std::vector<FlagEntry> RatingsFlags(bool forFit) {
  // The two forms write to different pilots, o.fit.pilot and o.grid.pilot, so a flag added to one
  // does not reach the other.
  std::vector<FlagEntry> flags;
  if (forFit) {
    flags = {Text("--columns", [](O& o) -> F { return &o.fit.pilot.columns; }),
             Whole(
                 "--categories-x", [](O& o) -> F { return &o.fit.pilot.categoriesX; }, 3, 10),
             Whole(
                 "--categories-y", [](O& o) -> F { return &o.fit.pilot.categoriesY; }, 3, 10),
             Switch("--reverse", [](O& o) -> F { return &o.fit.pilot.reverse; }),
             Repeatable(
                 "--merge-x", [](O& o) -> F { return &o.fit.pilot.mergeX; }, true),
             Repeatable(
                 "--merge-y", [](O& o) -> F { return &o.fit.pilot.mergeY; }, true)};
    return flags;
  }
  // --categories-x and --categories-y are left out here because StudyFlags has its own under the
  // same names, and a table must not hold a name twice.
  return {Text("--columns", [](O& o) -> F { return &o.grid.pilot.columns; }),
          Switch("--reverse", [](O& o) -> F { return &o.grid.pilot.reverse; }),
          Repeatable(
              "--merge-x", [](O& o) -> F { return &o.grid.pilot.mergeX; }, true),
          Repeatable(
              "--merge-y", [](O& o) -> F { return &o.grid.pilot.mergeY; }, true),
          Whole(
              "--max-iterations", [](O& o) -> F { return &o.grid.pilot.maxIterations; }, 1,
              kMostIterations, true)};
}

// The study: its file, its values, and a pilot to fit it from.
std::vector<FlagEntry> StudyFlags() {
  // Each lambda names F as its return type because a function pointer must match it exactly. The
  // type of the member then picks the variant's alternative, and with it how Store writes the
  // value.
  std::vector<FlagEntry> flags = {
      Argument(
          "STUDY", [](O& o) -> F { return &o.grid.study.file; }, false),
      Optional("--x", [](O& o) -> F { return &o.grid.study.curveX; }),
      Optional("--y", [](O& o) -> F { return &o.grid.study.curveY; }),
      Optional("--r", [](O& o) -> F { return &o.grid.study.correlations; }),
      Optional("--ratio", [](O& o) -> F { return &o.grid.study.ratio; }),
      Optional("--fpf-x", [](O& o) -> F { return &o.grid.study.fpfX; }),
      Optional("--fpf-y", [](O& o) -> F { return &o.grid.study.fpfY; }),
      Text("--pilot", [](O& o) -> F { return &o.grid.pilot.ratings; })};
  Append(flags, RatingsFlags(false));
  // Here --categories-x is text, so ValueFault refuses only an empty value; the 3 to 10 range of
  // fit's flag of that name does not apply.
  Append(flags, {Optional("--auc-x", [](O& o) -> F { return &o.grid.study.areaX; }),
                 Optional("--b-x", [](O& o) -> F { return &o.grid.study.bX; }),
                 Optional("--auc-y", [](O& o) -> F { return &o.grid.study.areaY; }),
                 Optional("--b-y", [](O& o) -> F { return &o.grid.study.bY; }),
                 Optional("--prevalence", [](O& o) -> F { return &o.grid.study.prevalence; }),
                 Optional("--categories-x", [](O& o) -> F { return &o.grid.study.categoriesX; }),
                 Optional("--categories-y", [](O& o) -> F { return &o.grid.study.categoriesY; }),
                 Optional("--names", [](O& o) -> F { return &o.grid.names; })});
  return flags;
}

// The tests, their levels, the methods, the outputs and the plot; without
// --method for simulate, which always gives both predictions.
std::vector<FlagEntry> GridFlags(bool withMethod) {
  std::vector<FlagEntry> flags = {
      Text(
          "--tests", [](O& o) -> F { return &o.grid.tests; }, true),
      Text(
          "--tpf-fpf", [](O& o) -> F { return &o.grid.tpfFpfs; }, true),
      Text(
          "--alpha", [](O& o) -> F { return &o.grid.alphas; }, true),
      Text(
          "--alternative", [](O& o) -> F { return &o.grid.alternative; }, true),
      Text("--margin", [](O& o) -> F { return &o.grid.margin; })};
  // Added between --margin and --vary to keep its place in the order. In simulate's table the name
  // is absent, so ReadFlags answers --method with "unknown option --method".
  if (withMethod)
    flags.push_back(Text(
        "--method", [](O& o) -> F { return &o.grid.method; }, true));
  Append(flags,
         {Repeatable(
              "--vary", [](O& o) -> F { return &o.grid.vary; }, false),
          Text(
              "--format", [](O& o) -> F { return &o.grid.format; }, true),
          Text("--plot", [](O& o) -> F { return &o.grid.plot; }),
          Optional(
              "--title", [](O& o) -> F { return &o.grid.plotFlags.title; }, false),
          Text(
              "--x-axis", [](O& o) -> F { return &o.grid.plotFlags.xAxis; }, true),
          Whole(
              "--width", [](O& o) -> F { return &o.grid.plotFlags.width; }, 1, kMostPlotPixels),
          Whole(
              "--height", [](O& o) -> F { return &o.grid.plotFlags.height; }, 1, kMostPlotPixels),
          Whole(
              "--dpi", [](O& o) -> F { return &o.grid.plotFlags.dpi; }, kLeastDpi, kMostDpi),
          Switch("--large", [](O& o) -> F { return &o.grid.large; })});
  return flags;
}

// Entries shared by several tables. size takes kTargets but neither list of sizes, and simulate
// takes both lists but not kTargets.
constexpr FlagEntry kSizes = Text("--sizes", [](O& o) -> F { return &o.grid.sizes; });
constexpr FlagEntry kTotalSizes =
    Text("--total-sizes", [](O& o) -> F { return &o.grid.totalSizes; });
constexpr FlagEntry kTargets = Text(
    "--power", [](O& o) -> F { return &o.grid.targets; }, true);

// --assurance, and the --seed and --threads of it (and of size --check).
std::vector<FlagEntry> AssuranceFlags() {
  // These --seed and --threads write to o.grid, while simulate's write to o.simulate. A table must
  // take one pair or the other, never both.
  return {Whole(
              "--assurance", [](O& o) -> F { return &o.grid.assurance; }, 1, kMostAssuranceDraws),
          Text(
              "--seed", [](O& o) -> F { return &o.grid.seed; }, true),
          Whole(
              "--threads", [](O& o) -> F { return &o.grid.threads; }, 1, kMostThreads)};
}

std::vector<FlagEntry> PowerFlags() {
  // The study comes first, so if --sizes and --x are both given empty, ReadFlags reports --x,
  // whichever was typed first.
  std::vector<FlagEntry> flags = StudyFlags();
  Append(flags, GridFlags(true));
  Append(flags, {kSizes, kTotalSizes, kTargets});
  Append(flags, AssuranceFlags());
  return flags;
}

std::vector<FlagEntry> SizeFlags() {
  std::vector<FlagEntry> flags = StudyFlags();
  Append(flags, GridFlags(true));
  Append(flags, {kTargets,
                 Whole(
                     "--check", [](O& o) -> F { return &o.grid.check; }, 1, kMostCheckReplicates)});
  Append(flags, AssuranceFlags());
  return flags;
}

// Fit writes only to o.fit, so it lists its own --tpf-fpf, --format and --margin instead of taking
// GridFlags, whose fields lie in o.grid. RATINGS is the one required argument in these tables;
// ReadFlags reports it missing only after the values given have passed their rules.
std::vector<FlagEntry> FitFlagTable() {
  std::vector<FlagEntry> flags = {Argument(
      "RATINGS", [](O& o) -> F { return &o.fit.pilot.ratings; }, true)};
  Append(flags, RatingsFlags(true));
  Append(flags, {Text(
                     "--tpf-fpf", [](O& o) -> F { return &o.fit.tpfFpfs; }, true),
                 Text("--alternative", [](O& o) -> F { return &o.fit.alternative; }),
                 Text("--margin", [](O& o) -> F { return &o.fit.margin; }),
                 Text(
                     "--format", [](O& o) -> F { return &o.fit.format; }, true),
                 Text("--save", [](O& o) -> F { return &o.fit.save; }),
                 Switch("--force", [](O& o) -> F { return &o.fit.force; }),
                 Whole(
                     "--max-iterations", [](O& o) -> F { return &o.fit.pilot.maxIterations; }, 1,
                     kMostIterations, true)});
  return flags;
}

std::vector<FlagEntry> SimulateFlagTable() {
  std::vector<FlagEntry> flags = StudyFlags();
  Append(flags, GridFlags(false));
  // --threads starts at 1 although its default is 0, so every core is had by leaving the flag out:
  // "--threads 0" is refused as not a whole number from 1 to 1024.
  Append(flags, {kSizes, kTotalSizes,
                 Whole(
                     "--replicates", [](O& o) -> F { return &o.simulate.replicates; }, 1,
                     kMostReplicates, true),
                 Text(
                     "--seed", [](O& o) -> F { return &o.simulate.seed; }, true),
                 Whole(
                     "--seeding", [](O& o) -> F { return &o.simulate.seeding; }, 1, 2, true),
                 Whole(
                     "--threads", [](O& o) -> F { return &o.simulate.threads; }, 1, kMostThreads),
                 Switch("--null", [](O& o) -> F { return &o.simulate.identicalCurves; })});
  return flags;
}

std::vector<FlagEntry> DetectableFlags() {
  std::vector<FlagEntry> flags = StudyFlags();
  Append(flags, GridFlags(true));
  // --solve-for goes to a member of CommandOptions itself, not of o.grid. Without AssuranceFlags,
  // --seed and --threads are unknown to this command.
  Append(flags, {kSizes, kTotalSizes, kTargets,
                 Text(
                     "--solve-for", [](O& o) -> F { return &o.solveFor; }, true)});
  return flags;
}

}  // namespace

const std::vector<FlagEntry>* FlagTableOf(std::string_view command) {
  // The first call builds all five tables, whichever command it asks for, and C++ makes that
  // initialization thread-safe. They are never changed afterwards, so pointers to a table or its
  // entries stay valid while the program runs.
  static const std::vector<FlagEntry> power = PowerFlags();
  static const std::vector<FlagEntry> size = SizeFlags();
  static const std::vector<FlagEntry> fit = FitFlagTable();
  static const std::vector<FlagEntry> simulate = SimulateFlagTable();
  static const std::vector<FlagEntry> detectable = DetectableFlags();
  if (command == "power") return &power;
  if (command == "size") return &size;
  if (command == "fit") return &fit;
  if (command == "simulate") return &simulate;
  if (command == "detectable") return &detectable;
  // ReadFlags and AddFlags dereference the result without a test, so a name from outside must be
  // checked before it reaches them.
  return nullptr;
}

const FlagEntry* FindFlag(const std::vector<FlagEntry>& table, std::string_view name) {
  for (const FlagEntry& flag : table) {
    // The match is exact, dashes included: neither "sizes" nor "--size" finds "--sizes". ReadFlags
    // subtracts table.data() from the pointer to get the flag's index, so it must point into
    // `table` itself, not to a copy.
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

}  // namespace deruvive::plan

/*
 * Checks planning requests and turns them into public tables: a model and a design are validated,
 * evaluated by the planning or simulation layer, and mirrored into a ResultTable. Power, Size,
 * Detectable and Simulate all go through Evaluated, which checks the design, rebuilds the internal
 * model from the public one's values and hands it to the caller's grid function. MakeModel and
 * MakeDesign come first, but a Design's fields stay open to change, so its checks run again at
 * each evaluation. Problems come back as error values worded with the command's flags.
 */
#include "deruvive/planner.h"

#include <charconv>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <utility>

#include "api/result_table.h"
#include "input/number_word.h"
#include "model/model.h"
#include "planning/detectable.h"
#include "planning/planning.h"
#include "results/detectable_table.h"
#include "results/plan_tables.h"
#include "results/simulated_rows.h"
#include "simulation/simulation.h"

namespace deruvive {
namespace {

// The planning command's flags, by the line of the input data file each
// value is on, so that the messages are the command's.
const model::FieldNames& CommandFieldNames() {
  // Entries 5 and 6 share --fpf-x and entries 7 and 8 share --fpf-y, so a problem with either
  // value of a pair names the same flag. The array is static because callers get a reference to
  // it.
  static const model::FieldNames names{"",        "--x",     "--y",     "--r",    "--ratio",
                                       "--fpf-x", "--fpf-x", "--fpf-y", "--fpf-y"};
  return names;
}

// The shortest text of a value, as the messages quote it.
std::string Quoted(double value) {
  // The shortest text of a double that reads back exactly takes at most 24 characters, as in
  // -2.2250738585072014e-308, so 32 are enough and the error code of to_chars is not looked at.
  char text[32];
  return "'" + std::string(text, std::to_chars(text, text + sizeof text, value).ptr) + "'";
}

// Both ends belong to the range. A NaN fails both comparisons and so counts as outside.
bool Within(double value, const model::FractionLimits& limits) {
  return value >= limits.lowest && value <= limits.highest;
}

using Problem = std::optional<PlanError>;

Problem Empty(const char* flag, bool empty) {
  if (!empty) return std::nullopt;
  return model::BadInput(flag, "the value given is empty");
}

// The first value of `values` outside `limits`, in the command's words.
Problem Fractions(const std::vector<double>& values, const char* flag, const char* what,
                  const model::FractionLimits& limits) {
  // An empty list must be caught here, since the loop below would find nothing wrong with it.
  if (Problem e = Empty(flag, values.empty())) return e;
  for (const double v : values) {
    if (!Within(v, limits)) {
      return model::BadInput(flag, Quoted(v) + " is not " + what + " " + limits.range);
    }
  }
  return std::nullopt;
}

Problem Sizes(const std::vector<int>& sizes) {
  if (Problem e = Empty("--sizes", sizes.empty())) return e;
  // The same constant bounds the length of the list and each size in it. The message for a single
  // size spells its upper bound out as text, so the two have to change together.
  if (sizes.size() > static_cast<std::size_t>(model::kLargestSearchedSize)) {
    return model::BadInput("--sizes", "the list holds more than " +
                                          std::to_string(model::kLargestSearchedSize) + " sizes");
  }
  for (const int n : sizes) {
    if (n < 1 || n > model::kLargestSearchedSize) {
      return model::BadInput("--sizes", "'" + std::to_string(n) +
                                            "' is not a whole number of cases from 1 to 1000000");
    }
  }
  return std::nullopt;
}

// Each list of a design non-empty and within the limits the command holds
// its flags to; the TPF test's FPFs as the 32-bit values it computes with.
Problem CheckDesign(const Design& d, bool withTargets) {
  // The order of the checks decides which message a design with several problems gives: the first
  // one found is returned.
  if (Problem e = Empty("--tests", d.tests.empty())) return e;
  for (const Test& t : d.tests) {
    // The lower limit is narrowed to float as the FPF was, so rounding alone cannot push a value
    // at the limit below it. The upper test is strict because a double such as 0.99999999 becomes
    // exactly 1.0f. The negated form also refuses a NaN.
    if (t.kind == TestKind::kTpf &&
        !(t.fpf >= static_cast<float>(model::kTestLevels.lowest) && t.fpf < 1.0f)) {
      return model::BadInput("--tpf-fpf", Quoted(static_cast<double>(t.fpf)) + " is not an FPF " +
                                              model::kTestLevels.range);
    }
  }
  if (HasMargin(d.alternative)) {
    // Written as a negated range so that a NaN margin is refused too; 0 is allowed, 1 is not.
    if (!(d.margin >= 0.0 && d.margin < 1.0)) {
      return model::BadInput("--margin", Quoted(d.margin) + " is not a margin from 0 to below 1");
    }
    for (const Test& t : d.tests) {
      if (t.kind == TestKind::kBivariate) {
        return model::BadInput("--tests", std::string("the bivariate test has no margin: with "
                                                      "--alternative ") +
                                              Name(d.alternative) +
                                              " use --tests area, tpf or area,tpf");
      }
    }
  }
  if (Problem e = Fractions(d.alphas, "--alpha", "an alpha level", model::kTestLevels)) return e;
  if (Problem e = Empty("--method", d.methods.empty())) return e;
  // With targets, a problem in the sizes is dropped: Size looks for the sizes itself, so the list
  // may be empty or out of range there.
  if (Problem e = Sizes(d.negativeCases); e && !withTargets) return e;
  if (withTargets) {
    if (Problem e = Fractions(d.targets, "--power", "a target power", model::kTargetPowers)) {
      return e;
    }
  }
  return std::nullopt;
}

// The margin of a margin alternative, which the tables show as a column.
std::optional<double> MarginOf(const Design& design) {
  if (!HasMargin(design.alternative)) return std::nullopt;
  return design.margin;
}

bool WithExact(const std::vector<Method>& methods) {
  for (const Method m : methods) {
    if (m == Method::kExact) return true;
  }
  return false;
}

// A request too large for the memory there is: no result, as the command says it.
PlanError OutOfMemory() {
  return model::NoResult(
      "out of memory: the request needs more memory than the system gives; ask for fewer sizes, "
      "tests, alpha levels or methods");
}

// The table `grid` makes of the model evaluated for `design`, or the error
// that there is none. Running out of memory is caught here, at the border of
// the interface, so that nothing is thrown across it.
template <class Grid>
Result<ResultTable> Evaluated(const Model& m, const Design& design, bool withTargets, Grid grid,
                              bool withExact = false) {
  // The design is checked before any model is built, so a bad flag costs no computation and the
  // grid functions can rely on lists that are not empty.
  if (Problem e = CheckDesign(design, withTargets)) return *std::move(e);
  try {
    // The public Model is made from its plain values, so the internal one is built afresh for each
    // request.
    const Result<model::Model> internal = model::MakeModel(m.values(), CommandFieldNames());
    if (!internal.ok()) return internal.error();  // not reached: m passed the same rules
    const Result<planning::PowerModel> made =
        planning::PowerModel::Make(internal.value(), withExact || WithExact(design.methods));
    if (!made.ok()) return made.error();
    // Power and Size pass a function of the power model alone, Detectable and Simulate one that
    // also takes the model. The choice must be made at compile time, because the call in the other
    // branch would not compile.
    if constexpr (std::is_invocable_v<Grid, const planning::PowerModel&>) {
      return grid(made.value());
    } else {
      return grid(internal.value(), made.value());
    }
  } catch (const std::bad_alloc&) {
    return OutOfMemory();
  } catch (const std::length_error&) {
    // A container asked for more elements than it can ever hold throws length_error rather than
    // bad_alloc; to the caller both mean that the request is too large.
    return OutOfMemory();
  }
}

// Names match exactly, case included, and anything else gives nullopt, which Detectable turns into
// its --solve-for message.
std::optional<planning::SolveFor> SolveForNamed(std::string_view name) {
  if (name == "auc-y") return planning::SolveFor::kAucY;
  if (name == "a-y") return planning::SolveFor::kAY;
  if (name == "tpf-y") return planning::SolveFor::kTpfY;
  return std::nullopt;
}

// The worker threads of a simulation: as asked, or every core.
int WorkerThreads(int asked) {
  if (asked > 0) return asked;
  // hardware_concurrency may return 0 when the number of cores is unknown; one worker is used
  // then.
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(cores);
}

constexpr int kMostReplicates = 10000000;
constexpr int kMostThreads = 1024;

}  // namespace

// The internal model is built only to apply its rules and is then dropped; the public Model keeps
// the values.
Result<Model> MakeModel(const ModelValues& values) {
  const Result<model::Model> made = model::MakeModel(values, CommandFieldNames());
  if (!made.ok()) return made.error();
  return Model(values);
}

std::optional<float> ReadNumber(std::string_view word) {
  const NumberWord number = ParseNumberWord(word);
  if (!number.valid) return std::nullopt;
  return number.value;
}

Result<Design> MakeDesign(const DesignValues& values, std::vector<std::string>* notes) {
  bool tpf = false;
  // The FPFs are checked only when a TPF test is among the kinds, so an empty list does no harm to
  // other tests.
  for (const TestKind k : values.testKinds) tpf = tpf || k == TestKind::kTpf;
  if (Problem e = Empty("--tests", values.testKinds.empty())) return *std::move(e);
  if (tpf) {
    if (Problem e = Fractions(values.tpfFpfs, "--tpf-fpf", "an FPF", model::kTestLevels)) {
      return *std::move(e);
    }
  }
  std::vector<std::string> noted;
  Design design =
      model::MakeDesign(values, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"}, noted);
  // Passing false has the sizes checked, and the targets follow separately, so a design made here
  // has both lists valid whichever request it goes to.
  if (Problem e = CheckDesign(design, false)) return *std::move(e);
  if (Problem e = Fractions(design.targets, "--power", "a target power", model::kTargetPowers)) {
    return *std::move(e);
  }
  // Notes are appended only once every check has passed: on an error the caller's list is
  // unchanged, and a null pointer means the notes are not wanted.
  if (notes != nullptr) notes->insert(notes->end(), noted.begin(), noted.end());
  return design;
}

Result<ResultTable> Power(const Model& model, const Design& design) {
  // The function may hold the design by reference because Evaluated calls it before returning.
  return Evaluated(model, design, false, [&design](const planning::PowerModel& m) {
    return api::Mirror(
        results::PowerTable(results::Share(planning::PowerGrid(m, design)), MarginOf(design)));
  });
}

Result<ResultTable> Size(const Model& model, const Design& design) {
  // Passing true makes the targets required and leaves the sizes unchecked, the reverse of Power.
  return Evaluated(model, design, true, [&design](const planning::PowerModel& m) {
    return api::Mirror(
        results::SizeTable(results::Share(planning::SizeGrid(m, design)), MarginOf(design)));
  });
}

Result<ResultTable> Detectable(const Model& model, const Design& design,
                               std::string_view solveFor) {
  const std::optional<planning::SolveFor> solving = SolveForNamed(solveFor);
  if (!solving) {
    return model::BadInput("--solve-for", "'" + std::string(solveFor) +
                                              "' is not a quantity: use auc-y, a-y or tpf-y");
  }
  // One test of another kind is enough to refuse the request. An empty list passes this loop and
  // is refused later by CheckDesign.
  if (*solving == planning::SolveFor::kTpfY) {
    for (const Test& t : design.tests) {
      if (t.kind != TestKind::kTpf) {
        return model::BadInput("--tests",
                               "--solve-for tpf-y varies the TPF of Y at the TPF test's FPF: use "
                               "--tests tpf");
      }
    }
  }
  // Evaluated is called without targets below so that it checks the sizes; this request needs the
  // targets as well, hence the separate check.
  if (Problem e = Fractions(design.targets, "--power", "a target power", model::kTargetPowers)) {
    return *std::move(e);
  }
  return Evaluated(model, design, false,
                   [&design, &solving](const model::Model& m, const planning::PowerModel&) {
                     return api::Mirror(results::DetectableTable(
                         results::Share(planning::DetectableGrid(m, design, *solving)), *solving,
                         TypedValue(m.x().a), MarginOf(design)));
                   });
}

Result<ResultTable> Simulate(const Model& model, const Design& design,
                             const Simulation& simulation) {
  if (simulation.replicates < 1 || simulation.replicates > kMostReplicates) {
    return model::BadInput("--replicates", "'" + std::to_string(simulation.replicates) +
                                               "' is not a whole number from 1 to " +
                                               std::to_string(kMostReplicates));
  }
  // Here 0 is accepted and stands for every core, as WorkerThreads resolves it.
  if (simulation.threads < 0 || simulation.threads > kMostThreads) {
    return model::BadInput("--threads", "'" + std::to_string(simulation.threads) +
                                            "' is not a whole number from 1 to " +
                                            std::to_string(kMostThreads));
  }
  // A copy, so the caller's design keeps its own methods. Whatever they were, both methods are
  // evaluated here.
  Design both = design;
  both.methods = {Method::kApprox, Method::kExact};
  ModelValues values = model.values();
  // Giving Y the values of X makes the two curves the same. The changed values go through
  // MakeModel again, and both the drawn studies and the computed power use the result.
  if (simulation.identicalCurves) values.y = values.x;
  const Result<Model> drawn = deruvive::MakeModel(values);
  if (!drawn.ok()) return drawn.error();
  return Evaluated(
      drawn.value(), both, false,
      [&both, &simulation](const model::Model& m,
                           const planning::PowerModel& powerModel) -> Result<ResultTable> {
        // The studies are drawn with the exact method's counts, as the
        // command draws them.
        simulation::SimulationRequest request = simulation::RequestOf(m, both.negativeCases, both);
        request.replicates = simulation.replicates;
        request.seed = simulation.seed;
        simulation::Execution execution;
        execution.threads = WorkerThreads(simulation.threads);
        execution.stop = simulation.stop;
        execution.progress = simulation.progress;
        const simulation::SimulationResult result = simulation::Simulate(request, execution);
        // A stopped run gives an error with its progress, such as 300 of 1000 studies, and never a
        // table from part of the studies.
        if (!result.complete) {
          return model::NoResult("stopped: " + std::to_string(result.studiesDone) + " of " +
                                 std::to_string(result.studiesRequested) + " studies simulated");
        }
        return api::Mirror(results::SimulationTable(
            results::Share(results::SimulatedRows(powerModel, both, simulation.replicates, result)),
            MarginOf(both)));
      },
      true);
}

}  // namespace deruvive

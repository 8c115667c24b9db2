// The planner's public interface: a model made only by its validating
// factory, a design, and the power and study-size tables of the planning
// command as values. Every function is reentrant, keeps no state, does no
// input or output and throws nothing: a failure comes back as a PlanError
// whose message is the command's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "deruvive/export.h"
#include "model/design.h"
#include "model/model_values.h"
#include "model/plan_error.h"
#include "vocabulary/vocabulary.h"

namespace deruvive {

/// The binormal 'A' and 'B' of one condition's curve.
using model::Curve;
/// The values of a model as given, before they are checked.
using model::ModelValues;
/// The question asked of a model: tests, sizes, alpha levels, methods,
/// alternative and target powers (default: the report's own).
using model::Design;
/// The values of a design as given: test kinds and the FPFs of the TPF test
/// apart. Its `tpfFpfs` is empty by default; give the FPFs of any TPF test.
using model::DesignValues;
/// What went wrong: bad input (the command exits 2) or no result (1), the
/// flag at fault and the command's message.
using model::PlanError;
/// A value or the PlanError that says why there is none.
using model::Result;
/// "FIELD: MESSAGE", or the message alone when no field is named: the
/// line the command writes after "deruvive-plan: ".
using model::Describe;

/// A model that passed every rule of the rating model; made only by
/// MakeModel, so that nothing that takes one checks it again.
class Model {
 public:
  /// The values, as given to MakeModel.
  const ModelValues& values() const { return values_; }
  /// The number of rating categories of condition X (its FPFs plus one).
  int categoriesX() const { return static_cast<int>(values_.fpfX.size()) + 1; }
  /// The number of rating categories of condition Y (its FPFs plus one).
  int categoriesY() const { return static_cast<int>(values_.fpfY.size()) + 1; }

 private:
  explicit Model(ModelValues values) : values_(std::move(values)) {}
  friend DERUVIVE_API Result<Model> MakeModel(const ModelValues& values);

  ModelValues values_;
};

/// The model, or a bad-input error for the first value (in the order of the
/// input data file's lines) that breaks a rule, named by the planning
/// command's flag ("--x", "--y", "--r", "--ratio", "--fpf-x", "--fpf-y") with
/// the command's message.
DERUVIVE_API Result<Model> MakeModel(const ModelValues& values);

/// The value of a number written as the programs read one: digits, an
/// optional leading minus sign and at most one decimal point, accumulated in
/// 32 bits as the dialog does; nothing when `word` is not of that form. A
/// model's values given as text should be read with it, so that they are
/// the very floats the command computes with.
DERUVIVE_API std::optional<float> ReadNumber(std::string_view word);

/// The design of `values`, or a bad-input error naming the flag of the first
/// value outside its limits (the command's flags and messages). Values given
/// more than once are used once, each noted in `notes` when given.
DERUVIVE_API Result<Design> MakeDesign(const DesignValues& values,
                                       std::vector<std::string>* notes = nullptr);

/// One cell of a result table: nothing (the CSV's NA), true or false, a
/// whole number, a number, or a word.
using Cell = std::variant<std::monostate, bool, std::int64_t, double, std::string>;

/// A table of results with the planning command's CSV columns, one row per
/// CSV row in the same order. A number is the value the CSV prints read back
/// as a double: the shortest decimal of a 32-bit power for the approximate
/// method, the double itself for the exact one.
struct ResultTable {
  std::vector<std::string> columns;
  std::vector<std::vector<Cell>> rows;
};

/// The power of every test x method x alpha x size of `design` (the command
/// `power`): columns test, fpf, alternative, method, alpha, negative_cases,
/// positive_cases, outcome, power, total_cases. A bad-input error when the design breaks
/// a limit; no result when the model's information has no inverse.
DERUVIVE_API Result<ResultTable> Power(const Model& model, const Design& design);

/// The smallest study reaching each target power for every test x method x
/// alpha x target of `design` (the command `size`): columns test, fpf,
/// alternative, method, alpha, target_power, outcome, negative_cases,
/// positive_cases, power, total_cases.
DERUVIVE_API Result<ResultTable> Size(const Model& model, const Design& design);

/// The smallest difference of Y from X that each size of `design` detects
/// with each target power (the command `detectable`): the curve of Y is
/// varied with its 'B' held, solving for its area ("auc-y"), its 'A'
/// ("a-y") or its TPF at the TPF test's FPF ("tpf-y", TPF tests only).
/// Columns of the command's CSV: test, fpf, alternative, method, alpha,
/// target_power, negative_cases, positive_cases, solve_for, outcome, ...
DERUVIVE_API Result<ResultTable> Detectable(const Model& model, const Design& design,
                                            std::string_view solveFor = "auc-y");

/// How simulated studies are run: studies per size (1 to 10000000), worker
/// threads (0: every core; the rows are the same on any number), the seed
/// of the random streams, Y given the curve of X (`identicalCurves`, so
/// that the simulated power is each test's size); and, optionally, a flag
/// that stops the run when set (no result then) and the progress, called
/// on the calling thread with the studies done and the studies of the run.
struct Simulation {
  int replicates = 1000;
  int threads = 0;
  std::uint64_t seed = 1;
  bool identicalCurves = false;
  const std::atomic<bool>* stop = nullptr;
  std::function<void(std::int64_t done, std::int64_t total)> progress;
};

/// Simulated studies of `model` at each size of `design`, fitted and
/// tested, beside the predicted power of both methods (the command
/// `simulate`, whose rows the same seed gives): columns test, fpf,
/// alternative, alpha, negative_cases, positive_cases, approx_positive_cases,
/// approx_power, exact_power, studies, not_fitted, not_tested, power, se,
/// ci_lower, ci_upper, ... The design's methods are not used: both
/// predictions are given.
DERUVIVE_API Result<ResultTable> Simulate(const Model& model, const Design& design,
                                          const Simulation& simulation = {});

}  // namespace deruvive

// The planning computations: the power of the chosen tests for any numbers
// of actually negative cases and any alpha levels, and the smallest study
// that reaches a target power. Values in, values out, nothing printed.
//
// Two methods evaluate the same model:
//   kApprox  the report's own arithmetic: 32-bit floats and the published
//            approximations (Abramowitz and Stegun 26.2.17 and 26.2.23, the
//            cube-root approximation of the noncentral chi-square), from the
//            covariance block at the reference numbers of cases rescaled to
//            each size (evaluation/power_at_size.h); at the report's sizes,
//            alphas and FPFs every value equals the report's to the last bit;
//   kExact   the same model in double precision with accurate functions, the
//            information inverted for each study's own numbers of negative
//            and positive cases: the exact plan of exact/exact_plan.h.
//
// A power that cannot be computed is NaN (see records/core_status.h).
#pragma once

#include <map>
#include <optional>
#include <vector>

#include "evaluation/evaluation.h"
#include "evaluation/power_at_size.h"
#include "exact/exact_plan.h"
#include "model/design.h"
#include "model/model.h"
#include "model/plan_error.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::planning {

// The model's names, spoken here without the namespace (a parameter named
// `model` would hide it).
using model::Design;
using model::Model;
using model::PlanError;
using model::Result;
using model::StudyFault;
using model::StudyOf;
using model::StudySize;

// One model, evaluated once, that answers the power of any test at any size
// and alpha by either method.
class PowerModel {
 public:
  // The model evaluated by the float core and, when `withExact`, prepared for
  // the exact method; kNoResult when the core's information matrix has no
  // inverse, so that neither method can give a power.
  static Result<PowerModel> Make(const Model& model, bool withExact);

  // For Make alone (the key cannot be made elsewhere), which builds the
  // model where its Result keeps it: with the core's record (some 16 KB)
  // it is too large to be built on the stack and copied in.
  class MakeKey {
    MakeKey() = default;
    friend class PowerModel;
  };
  PowerModel(MakeKey, const Model& model, bool withExact);

  // NaN when the study is one the model cannot describe (StudyOf's fault),
  // and for kApprox when the covariance block is not positive definite.
  // `margin`: of a margin alternative (vocabulary.h), on the natural scale.
  double Power(Method method, const Test& test, Alternative alternative, int negativeCases,
               double alpha, double margin = 0.0) const;
  // The power of every test (outer) at every alpha (inner) for one size, each
  // test against AlternativeOf(test, alternative).
  std::vector<double> PowersAt(Method method, const std::vector<Test>& tests,
                               Alternative alternative, int negativeCases,
                               const std::vector<double>& alphas, double margin = 0.0) const;

  // Whether the true curves differ in the direction the test looks for, so
  // that its power rises towards 1 with the size; otherwise it never rises
  // above its alpha. A difference within rounding of the two values
  // compared (4 units in the last place of the method's precision) counts
  // as none. Against a margin D: whether the true difference Y - X lies
  // beyond -D (non-inferior), or within (-D, D) (equivalent), by more than
  // that rounding.
  bool DiffersInTestedDirection(Method method, const Test& test, Alternative alternative,
                                double margin = 0.0) const;

  const Model& model() const { return model_; }
  // The core's evaluation without the report's power tables, which are 0
  // (EvaluateCovariance): the covariance block, the areas and the inversion.
  const Evaluation& evaluation() const { return evaluation_; }
  // Whether the approximate method's covariance block of aX, bX, aY, bY (at
  // the reference numbers of cases) is positive definite; when it is not, the
  // approximate method gives no power for any test.
  bool approxCovariancePositiveDefinite() const { return approx_.covariancePositiveDefinite; }

 private:
  bool WithinMargin(Method method, const Test& test, Alternative alternative, double margin) const;
  friend class PowerQuery;

  Model model_;
  Evaluation evaluation_;
  ApproxBasis approx_;
  std::optional<exact::PreparedModel> exact_;
};

// The exact method's study of each number of negative cases that queries of
// one PowerModel asked for, and the covariance of the curve parameters'
// estimates in it: the queries that share them (the searches of every test,
// alpha and target) form each study once.
struct StudyCache {
  std::map<int, StudySize> exactStudies;
  std::map<int, exact::CovarianceResult> covariances;
};

// StudyOf; the exact method's from `cache` when it holds the study, formed
// and kept there when it does not.
StudySize CachedStudyOf(const Model& model, Method method, int negativeCases, StudyCache& cache);

// The powers of a fixed list of tests at fixed alphas by one method, for any
// size: what a grid or a size search asks of the model many times, with the
// critical values and the tests' constants formed once.
class PowerQuery {
 public:
  PowerQuery(const PowerModel& model, Method method, std::vector<Test> tests,
             Alternative alternative, std::vector<double> alphas, double margin = 0.0);
  // Every test (outer) at every alpha (inner); NaN where PowerModel::Power is.
  std::vector<double> At(int negativeCases) const;
  // The same, each study and the exact method's covariance in it taken from
  // `cache`, or formed and kept there: queries of one PowerModel may share
  // one, so that the studies they have in common are formed and inverted once.
  std::vector<double> At(int negativeCases, StudyCache& cache) const;

 private:
  std::vector<double> Powers(int negativeCases, StudyCache* cache) const;

  const PowerModel& model_;
  Method method_;
  std::vector<Test> tests_;
  Alternative alternative_;
  std::vector<double> alphas_;
  double margin_ = 0.0;
  std::optional<exact::PreparedTests> exact_;
};

// --- the smallest study for a target power ----------------------------------

struct SizeResult {
  enum class Outcome {
    kFound,
    kNoEffect,      // the curves do not differ in the tested direction
    kBeyondLimit,   // the power rises, but not to the target by kLargestSearchedSize
    kNotComputable  // no power at the largest size searched
  };
  Outcome outcome = Outcome::kNotComputable;
  int negativeCases = 0;  // when found: the smallest size whose power reaches the target
  int positiveCases = 0;
  double power = 0.0;  // the power it reaches (found), or at the largest size searched
};

// The smallest number of negative cases from 1 to kLargestSearchedSize whose
// power reaches `target`, searched by doubling then bisection on the
// assumption that the power does not decrease with the size (it does not in
// this model: the noncentrality grows in proportion to the cases, and the
// sizes the model cannot describe, which have no power, are all below those
// it can); the size found is checked to reach the target and the size one
// below not to.
SizeResult SmallestSize(const PowerModel& model, Method method, const Test& test,
                        Alternative alternative, double alpha, double target, double margin = 0.0);

// --- grids of results ------------------------------------------------------

struct PowerRow {
  Test test;
  Alternative alternative = Alternative::kTwoSided;  // always two-sided for the bivariate test
  Method method = Method::kApprox;
  double alpha = 0.0;
  int negativeCases = 0;
  int positiveCases = 0;  // as the row's method counts them
  StudyFault fault = StudyFault::kNone;
  double power = 0.0;  // NaN: not computable, or a study the model cannot describe
};

struct SizeRow {
  Test test;
  Alternative alternative = Alternative::kTwoSided;
  Method method = Method::kApprox;
  double alpha = 0.0;
  double target = 0.0;
  SizeResult result;
};

// Every test x method x alpha x size of the design, in that nesting order.
std::vector<PowerRow> PowerGrid(const PowerModel& model, const Design& design);
// Every test x method x alpha x target of the design, each row's result the
// SmallestSize of its own to the last bit: the targets of one test, method
// and alpha share their searches' powers, each size evaluated once, and the
// searches of the exact method the covariance of each study.
std::vector<SizeRow> SizeGrid(const PowerModel& model, const Design& design);

}  // namespace deruvive::planning

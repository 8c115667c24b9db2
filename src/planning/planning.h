// The planning computations: the power of the chosen tests for any numbers
// of actually negative cases and any alpha levels, and the smallest study
// that reaches a target power. Values in, values out, nothing printed.
//
// Two methods evaluate the same model:
//   kApprox  the report's own arithmetic: 32-bit floats and the published
//            approximations (Abramowitz and Stegun 26.2.17 and 26.2.23, the
//            cube-root approximation of the noncentral chi-square), from the
//            covariance block at the reference numbers of cases rescaled to
//            each size; at the report's sizes, alphas and FPFs every value
//            equals the report's to the last bit;
//   kExact   the same model in double precision with accurate functions (see
//            src/exact), the information inverted for each study's own
//            numbers of negative and positive cases.
//
// A power that cannot be computed is NaN (see records/core_status.h).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "evaluation/evaluation.h"
#include "power/test_power.h"
#include "records/run_parameters.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::planning {

// The report's six TPF-test FPFs and twelve numbers of negative cases, and
// its three alpha levels.
std::vector<float> ReportFpfs();
std::vector<int> ReportNegativeCases();
std::vector<double> ReportAlphas();
// Bivariate, area and the TPF test at the report's six FPFs.
std::vector<Test> AllTests();

// --- the studies the model can describe --------------------------------------
//
// A study gets a power only when the model can describe it: at least one
// actually negative and one actually positive case, and at least as many
// cases in all as the model has parameters (KX + KY + 4: fewer cases leave
// the estimates without a unique maximum, and `fit` refuses such a pilot).
// A size search never returns a smaller study.

enum class StudyFault {
  kNone,
  kNoNegativeCase,
  kNoPositiveCase,
  kFewerCasesThanParameters,
  kTooManyCases,  // more actually positive cases than an int holds
};

// The numbers of cases of one study as a method counts them.
struct StudySize {
  int negativeCases = 0;
  int positiveCases = 0;  // 0 when kTooManyCases
  StudyFault fault = StudyFault::kNone;
};

// The positive cases that go with `negativeCases` at the parameters' ratio,
// rounded half up: for kApprox as the report's rows count them, from the
// ratio held as a 32-bit float (0.7, held just below it, gives 17 at 25
// negative cases); for kExact from the ratio as typed, exactly in decimal
// (0.7 x 25 = 17.5 gives 18).
StudySize StudyOf(const RunParameters& parameters, Method method, int negativeCases);
// KX + KY + 4.
int ParameterCount(const RunParameters& parameters);

// One model, evaluated once, that answers the power of any test at any size
// and alpha by either method.
class PowerModel {
 public:
  // `evaluation` must be a successful Evaluate() of a valid set (HasPower());
  // the exact method is prepared only when `withExact`.
  PowerModel(const Evaluation& evaluation, bool withExact);
  ~PowerModel();
  PowerModel(const PowerModel&) = delete;
  PowerModel& operator=(const PowerModel&) = delete;

  // NaN when the study is one the model cannot describe (StudyOf's fault),
  // and for kApprox when the covariance block is not positive definite.
  double Power(Method method, const Test& test, Alternative alternative, int negativeCases,
               double alpha) const;
  // The power of every test (outer) at every alpha (inner) for one size; the
  // exact method inverts the study's information once for all of them.
  std::vector<double> PowersAt(Method method, const std::vector<Test>& tests,
                               Alternative alternative, int negativeCases,
                               const std::vector<double>& alphas) const;

  // Whether the true curves differ in the direction the test looks for, so
  // that its power rises towards 1 with the size; otherwise it never rises
  // above its alpha. A difference within rounding of the two values
  // compared (4 units in the last place of the method's precision) counts
  // as none.
  bool DiffersInTestedDirection(Method method, const Test& test, Alternative alternative) const;

  const Evaluation& evaluation() const { return evaluation_; }

 private:
  double ApproxPower(const Test& test, Alternative alternative, int negativeCases,
                     double alpha) const;
  double ExactPower(const Test& test, Alternative alternative, int negativeCases,
                    double alpha) const;

  const Evaluation& evaluation_;
  bool approxCovarianceUsable_ = false;
  AreaMoments areaMoments_;
  struct ExactModel;
  std::unique_ptr<const ExactModel> exact_;
};

// Whether the approximate method's covariance block of aX, bX, aY, bY (at the
// reference numbers of cases) is positive definite. When it is not, the
// approximate method gives no power for any test: a variance of a difference
// that happens to be positive would still come from an impossible covariance.
bool ApproxCovariancePositiveDefinite(const Evaluation& evaluation);

// --- the smallest study for a target power ----------------------------------

inline constexpr int kLargestSearchedSize = 1000000;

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
                        Alternative alternative, double alpha, double target);

// --- grids of results ------------------------------------------------------

struct PlanRequest {
  std::vector<Test> tests = AllTests();
  std::vector<int> negativeCases = ReportNegativeCases();
  std::vector<double> alphas = ReportAlphas();
  std::vector<Method> methods{Method::kApprox};
  Alternative alternative = Alternative::kTwoSided;  // of the area and TPF tests
  std::vector<double> targets{0.8};                  // of a size search
};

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

// Every test x method x alpha x size of the request, in that nesting order.
std::vector<PowerRow> PowerGrid(const PowerModel& model, const PlanRequest& request);
// Every test x method x alpha x target of the request.
std::vector<SizeRow> SizeGrid(const PowerModel& model, const PlanRequest& request);

}  // namespace deruvive::planning

// The exact power of the three tests for a list of study sizes: what the
// planning command asks of the double-precision model.
//
// Method: the cell model and the information per negative and per positive
// case are computed once (cell_model.h, likelihood.h); a study of N0 negative
// and N1 = floor(N0 ratio + 0.5) positive cases (the product formed in
// decimal, see PositiveCases) has information N0 I0 + N1 I1,
// whose inverse's curve block (one Cholesky factorisation per size) is the
// large-sample covariance of the estimates of aX, bX, aY, bY. The tests and
// their power are those of curve_tests.h, at the true parameters. This is the
// planning command's exact method (planning/planning.h), called as it runs.
//
// Special values: an invalid model gives kInvalidParameters and no rows; a
// size whose information is not positive definite (no positive cases, say)
// gives rows with kNotPositiveDefinite and NaN effect and power; a degenerate
// variance gives kDegenerateVariance rows likewise, and a ratio whose count
// of positive cases is not an int (PositiveCases -1) kInvalidParameters rows.
#pragma once

#include <vector>

#include "exact/curve_tests.h"
#include "exact/likelihood.h"
#include "exact/model.h"
#include "exact/status.h"

namespace deruvive::exact {

struct PlanRequest {
  ModelParameters model;
  double ratio = 1.0;              // actually positive per actually negative case
  std::vector<int> negativeCases;  // study sizes
  std::vector<double> alphas;      // significance levels
  // The tests in the order their rows are wanted; a TPF test at the decimal
  // its FPF was typed as (TypedValue).
  std::vector<Test> tests;
  Alternative alternative = Alternative::kTwoSided;  // of the area and TPF tests
  double margin = 0.0;                               // of a margin alternative
};

// One row per size x test x alpha.
struct PlanRow {
  TestKind test = TestKind::kBivariate;
  double fpf = 0;  // of the TPF test; NaN for the other two
  double alpha = 0;
  int negativeCases = 0;
  int positiveCases = 0;
  Status status = Status::kOk;
  double effect = 0;  // noncentrality (bivariate), standardised difference mu (area, TPF)
  double power = 0;
};

// What every size shares: the cell model's information and the true curves.
struct PreparedModel {
  Status status = Status::kOk;
  CurveParameters curves;
  InformationPair information;
};

// What every size of one list of tests and alphas shares besides: the
// critical values at each alpha and what each normal test reads of the true
// curves, formed once.
struct PreparedTests {
  std::vector<Test> tests;
  std::vector<double> fpfs;  // per test: the FPF typed of a TPF test, NaN for the others
  std::vector<double> alphas;
  Alternative alternative = Alternative::kTwoSided;
  std::vector<double> bivariateCritical;      // per alpha
  std::vector<double> normalCritical;         // per alpha, for `alternative`
  std::vector<NormalDifference> differences;  // per test (the area and TPF tests)
  double margin = 0.0;  // of a margin alternative (margin_tests.h), on the natural scale
};

struct PreparedPlan {
  PreparedModel model;
  PreparedTests tests;
  double ratio = 1.0;
};

struct PlanResult {
  Status status = Status::kOk;
  double areaX = 0, areaY = 0;
  std::vector<double> tpfX, tpfY;  // at the FPFs of the TPF tests, in order
  // For each size in order: each test in order, each for every alpha in order.
  std::vector<PlanRow> rows;
};

// floor(negativeCases x ratio + 0.5) with the ratio taken as the decimal it
// was written as: the shortest decimal that reads back as `ratio` (0.7, not
// the binary double just below it), multiplied exactly, so that a product
// of exactly one half rounds up (0.7 x 25 = 17.5 gives 18, and 0.036 x 375
// = 13.5 gives 14 where the double product falls just below 13.5). -1 when
// the count is not an int: a negative or non-finite ratio or negativeCases
// (the callers check them at their boundary), or more than INT_MAX cases.
int PositiveCases(int negativeCases, double ratio);
PreparedModel PrepareModel(const ModelParameters& model);
// With a margin alternative the normal tests compare the natural-scale
// values of margin_tests.h, against `margin`.
PreparedTests PrepareTests(const CurveParameters& curves, const std::vector<Test>& tests,
                           const std::vector<double>& alphas, Alternative alternative,
                           double margin = 0.0);
PreparedPlan PreparePlan(const PlanRequest& request);
// The rows of one study of `negativeCases` and `positiveCases`: each test in
// order, each for every alpha in order (the planning command's exact method).
std::vector<PlanRow> PowerAtSize(const PreparedModel& model, const PreparedTests& tests,
                                 int negativeCases, int positiveCases);
// The covariance of the curve parameters' estimates in that study: the part
// of PowerAtSize that every test and alpha share, and nearly all of its time
// (an inversion of the study's information).
CovarianceResult StudyCovariance(const PreparedModel& model, int negativeCases, int positiveCases);
// PowerAtSize from the study's covariance, StudyCovariance of the same
// numbers of cases: the same rows to the last bit.
std::vector<PlanRow> PowerAtSize(const PreparedModel& model, const PreparedTests& tests,
                                 int negativeCases, int positiveCases,
                                 const CovarianceResult& covariance);
// The same with the positive cases of `negativeCases` at the plan's ratio.
std::vector<PlanRow> PowerAtSize(const PreparedPlan& plan, int negativeCases);
PlanResult ExactPlan(const PlanRequest& request);

}  // namespace deruvive::exact

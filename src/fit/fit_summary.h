// What the fit command reports of a converged fit: every estimate with its
// standard error and, for the curve parameters, correlations and areas, a
// 95 % confidence interval; the goodness of fit of the cell counts; the three
// tests on the fitted data; and the operating points of the fitted cutoffs.
//
// Method: standard errors are the roots of the diagonal of the fit's
// covariance (the inverse expected information for the observed numbers of
// cases). The intervals are Wald intervals on the scale on which the
// estimate is closest to normal and its range unbounded, mapped back:
//   a:    a +- z SE(a)
//   b:    exp(log b +- z SE(b) / b)
//   r:    tanh(atanh r +- z SE(r) / (1 - r^2))        (Fisher's z)
//   area: Phi(d +- z SE(d)), d = a / sqrt(1 + b^2) the area's probit,
//         SE(d) by the delta method with dd/da = 1 / sqrt(1 + b^2),
//         dd/db = -a b / (1 + b^2)^(3/2); SE(area) = phi(d) SE(d),
// with z = Phi^-1(0.975). Goodness of fit: Pearson's X^2 = sum (n - E)^2 / E
// and the deviance G^2 = 2 sum n log(n / E) over the 2 KX KY cells, E = N p
// at the estimate, each referred to chi-square with 2 KX KY - 2 - (KX + KY + 4)
// degrees of freedom (the two class totals are fixed). The tests are those of
// exact/curve_tests.h with the fitted curves and covariance, two-sided; with
// a margin, the area and TPF tests of exact/margin_tests.h besides (the TPF
// on its own scale).
// The FPF of a cutoff c is 1 - Phi(c), listed in increasing order.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "exact/curve_tests.h"
#include "exact/exact_plan.h"
#include "exact/likelihood.h"
#include "fit/fit.h"

namespace deruvive::fit {

struct ReportedEstimate {
  std::string name;  // "aX", "bX", "aY", "bY", "rNegative", "rPositive", "areaX",
                     // "areaY", then "cutoffX1".. and "cutoffY1".. in increasing order
  double estimate = 0;
  double standardError = 0;
  bool hasInterval = false;
  double lower = 0, upper = 0;  // the 95 % interval when hasInterval
};

struct GoodnessOfFit {
  double pearson = 0;   // X^2
  double deviance = 0;  // G^2
  int degreesOfFreedom = 0;
  double pearsonPValue = 0;
  double deviancePValue = 0;
  int cells = 0;
  int sparseCells = 0;  // cells whose expected count is below 5
};

struct PilotTest {
  TestKind test = TestKind::kBivariate;
  double fpf = 0;  // of the TPF test
  exact::Status status = exact::Status::kOk;
  double statistic = 0;  // chi-square (2 df) for the bivariate test, z for the others
  double pValue = 0;     // two-sided
};

// A test of the area or a TPF against a margin D (exact/margin_tests.h): the
// difference Y - X on the natural scale, its standard error, the statistic t
// and its p-value (for equivalence, the larger of the two one-sided ones).
struct MarginTest {
  TestKind test = TestKind::kArea;
  double fpf = 0;  // of the TPF test
  exact::Status status = exact::Status::kOk;
  double difference = 0;  // Y - X
  double standardError = 0;
  double statistic = 0;
  double pValue = 0;
};

// The alternative of the margin tests and its margin.
struct MarginRequest {
  Alternative alternative = Alternative::kTwoSided;  // none unless HasMargin
  double margin = 0;
};

struct FitSummary {
  std::vector<ReportedEstimate> estimates;
  GoodnessOfFit goodness;
  std::vector<PilotTest> tests;  // bivariate, area, then TPF at each FPF
  MarginRequest margin;
  std::vector<MarginTest> marginTests;  // area, then TPF at each FPF, with a margin
  std::vector<double> fpfX, fpfY;
  double ratio = 0;  // actually positive per actually negative case
};

inline constexpr double kConfidenceLevel = 0.95;

// The summary of a converged fit (precondition: fit.outcome is kConverged).
// With a margin alternative, also the margin tests.
FitSummary Summarise(const FitResult& fit, const exact::CellCounts& counts,
                     std::span<const double> tpfFpfs, const MarginRequest& margin = {});

GoodnessOfFit GoodnessOfFitOf(const exact::ModelParameters& estimates,
                              const exact::CellCounts& counts);

}  // namespace deruvive::fit

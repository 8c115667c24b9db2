/*
 * Turns a converged fit into the figures reported of it. Summarise hands the estimates and their
 * covariance to one helper for each part of the summary, and the cell counts go to the goodness of
 * fit alone. The helpers share no state and take what they need as arguments, so their order is
 * free. What ties them together is the numbering of the parameters: a standard error is right only
 * if the covariance is laid out for the same numbers of categories as the estimates. The tests
 * work on the curve parameters and their block of the covariance, and pass on the status they get.
 */
#include "fit/fit_summary.h"

#include <boost/math/distributions/chi_squared.hpp>
#include <cmath>
#include <limits>

#include "exact/cell_model.h"
#include "exact/margin_tests.h"
#include "exact/math_policy.h"
#include "exact/normal.h"

namespace deruvive::fit {
namespace {

using exact::ModelParameters;

// Phi^-1(1 - (1 - level) / 2).
double IntervalDeviate() {
  // The quantile takes an upper tail area: a level of 0.95 leaves 0.025 in each tail, so z is
  // about 1.96.
  return exact::NormalUpperQuantile((1.0 - kConfidenceLevel) / 2.0);
}

double StandardError(const exact::Matrix& covariance, int k) {
  return std::sqrt(covariance(k, k));
}

// The two zeros only fill the bounds; with hasInterval false they are no interval.
ReportedEstimate Plain(const char* name, double estimate, double se) {
  return {name, estimate, se, false, 0.0, 0.0};
}

ReportedEstimate OnScaleOfA(const char* name, double a, double se) {
  const double z = IntervalDeviate();
  return {name, a, se, true, a - z * se, a + z * se};
}

// Needs b > 0. The interval is symmetric in log b, not in b: b = 1 with SE 0.1 gives about 0.82 to
// 1.22.
ReportedEstimate OnScaleOfB(const char* name, double b, double se) {
  const double z = IntervalDeviate();
  const double seLog = se / b;
  return {name, b, se, true, b * std::exp(-z * seLog), b * std::exp(z * seLog)};
}

ReportedEstimate OnScaleOfR(const char* name, double r, double se) {
  const double z = IntervalDeviate();
  // Needs |r| < 1, since at 1 or -1 both the centre and seZ lose their finite value. For r = 0.5
  // and SE 0.1, the centre is 0.549 and seZ 0.133, which gives about 0.28 to 0.67.
  const double centre = std::atanh(r), seZ = se / (1.0 - r * r);
  return {name, r, se, true, std::tanh(centre - z * seZ), std::tanh(centre + z * seZ)};
}

// The area Phi(d), d = a / sqrt(1 + b^2), of the curve whose a and b are
// parameters ia and ib.
ReportedEstimate Area(const char* name, const exact::Matrix& covariance, double a, double b, int ia,
                      int ib) {
  const double q = 1.0 + b * b, root = std::sqrt(q);
  const double d = a / root;
  const double ga = 1.0 / root, gb = -a * b / (q * root);
  // The estimates of a and b are correlated, so the cross term must stay. For a = 1.5 and b = 1,
  // ga is 0.707 and gb is -0.530.
  const double variance = ga * ga * covariance(ia, ia) + 2.0 * ga * gb * covariance(ia, ib) +
                          gb * gb * covariance(ib, ib);
  const double seD = std::sqrt(variance);
  const double z = IntervalDeviate();
  // The standard error is on the scale of the area but the bounds are mapped from d, so they stay
  // within 0 and 1 and are not the estimate plus or minus z standard errors.
  return {name, exact::NormalLowerTail(d),           exact::NormalDensity(d) * seD,
          true, exact::NormalLowerTail(d - z * seD), exact::NormalLowerTail(d + z * seD)};
}

void AddCutoffs(std::vector<ReportedEstimate>& estimates, const exact::Matrix& covariance,
                const std::array<double, exact::kMaxCutoffs>& cutoffs, int categories, bool x,
                int categoriesX) {
  // K categories have K - 1 cutoffs. The index of a Y cutoff depends on the number of X
  // categories, hence categoriesX even when x is false.
  for (int m = 0; m + 1 < categories; ++m) {
    const int k = x ? exact::CutoffXIndex(m) : exact::CutoffYIndex(categoriesX, m);
    estimates.push_back(Plain("", cutoffs[m], StandardError(covariance, k)));
    estimates.back().name = std::string(x ? "cutoffX" : "cutoffY") + std::to_string(m + 1);
  }
}

std::vector<ReportedEstimate> Estimates(const FitResult& fit) {
  const ModelParameters& e = fit.estimates;
  const exact::Matrix& v = fit.covariance;
  std::vector<ReportedEstimate> estimates{
      OnScaleOfA("aX", e.aX, StandardError(v, exact::kIndexAX)),
      OnScaleOfB("bX", e.bX, StandardError(v, exact::kIndexBX)),
      OnScaleOfA("aY", e.aY, StandardError(v, exact::kIndexAY)),
      OnScaleOfB("bY", e.bY, StandardError(v, exact::kIndexBY)),
      OnScaleOfR("rNegative", e.rNegative, StandardError(v, exact::kIndexRNegative)),
      OnScaleOfR("rPositive", e.rPositive, StandardError(v, exact::kIndexRPositive)),
      Area("areaX", v, e.aX, e.bX, exact::kIndexAX, exact::kIndexBX),
      Area("areaY", v, e.aY, e.bY, exact::kIndexAY, exact::kIndexBY),
  };
  AddCutoffs(estimates, v, e.cutoffX, e.categoriesX, true, e.categoriesX);
  AddCutoffs(estimates, v, e.cutoffY, e.categoriesY, false, e.categoriesX);
  return estimates;
}

double ChiSquareUpperTail(double statistic, int degreesOfFreedom) {
  // The negated comparison also catches a NaN statistic, which statistic < 0.0 would let through.
  if (!(statistic >= 0.0) || degreesOfFreedom < 1) return std::nan("");
  if (std::isinf(statistic)) return 0.0;
  const boost::math::chi_squared_distribution<double, exact::MathPolicy> chi2(degreesOfFreedom);
  // The complement computes the upper tail directly; 1 - cdf would round a very small p-value to
  // 0.
  return boost::math::cdf(boost::math::complement(chi2, statistic));
}

void AddGoodnessOfFitCell(GoodnessOfFit& g, double observed, double expected) {
  ++g.cells;
  if (expected < 5.0) ++g.sparseCells;
  // A case in a cell of expected count 0 makes the statistic infinite, and later finite terms
  // leave it so; its p-value is then 0. An empty cell of expected count 0 adds nothing.
  if (expected > 0.0) {
    g.pearson += (observed - expected) * (observed - expected) / expected;
  } else if (observed > 0.0) {
    g.pearson = std::numeric_limits<double>::infinity();
  }
  // An empty cell is skipped because its term has the limit 0, while 0 * log(0) would be NaN.
  // Observed 8 against expected 4 adds 16 log 2, about 11.1, here and 4 to Pearson's sum.
  if (observed > 0.0) g.deviance += 2.0 * observed * std::log(observed / expected);
}

std::vector<PilotTest> PilotTests(const FitResult& fit, std::span<const double> tpfFpfs) {
  const exact::CurveParameters curves = exact::CurvesOf(fit.estimates);
  const exact::CurveCovariance covariance = exact::CurveBlock(fit.covariance);
  std::vector<PilotTest> tests;
  const exact::BivariateStatistic bivariate = exact::BivariateTest(curves, covariance);
  // NaN marks a test that has no FPF, as for the area below.
  tests.push_back({TestKind::kBivariate, std::nan(""), bivariate.status, bivariate.chiSquare,
                   exact::BivariatePValue(bivariate.chiSquare)});
  const auto normal = [&](TestKind test, double fpf, const exact::NormalStatistic& s) {
    tests.push_back(
        {test, fpf, s.status, s.z, exact::NormalTestPValue(s.z, Alternative::kTwoSided)});
  };
  normal(TestKind::kArea, std::nan(""), exact::AreaTest(curves, covariance));
  for (const double f : tpfFpfs) {
    normal(TestKind::kTpf, f, exact::TpfTest(curves, covariance, f));
  }
  return tests;
}

std::vector<MarginTest> MarginTests(const FitResult& fit, std::span<const double> tpfFpfs,
                                    const MarginRequest& request) {
  std::vector<MarginTest> tests;
  // Without a margin alternative the list stays empty, and no statistic is computed.
  if (!HasMargin(request.alternative)) return tests;
  const exact::CurveParameters curves = exact::CurvesOf(fit.estimates);
  const exact::CurveCovariance covariance = exact::CurveBlock(fit.covariance);
  const auto add = [&](TestKind kind, double fpf) {
    const exact::NormalStatistic s =
        exact::NormalTestAt(exact::MarginDifference(curves, kind, fpf), covariance);
    const double t = exact::MarginStatistic(s, request.margin, request.alternative);
    // The sign is turned only for the reported difference, which is Y - X; t is computed from s as
    // it stands.
    tests.push_back(
        {kind, fpf, s.status, -s.difference, s.standardError, t, exact::MarginTestPValue(t)});
  };
  add(TestKind::kArea, std::nan(""));
  for (const double f : tpfFpfs) add(TestKind::kTpf, f);
  return tests;
}

// The FPFs 1 - Phi(c) of the cutoffs, in increasing order (the largest cutoff first).
std::vector<double> Fpfs(const std::array<double, exact::kMaxCutoffs>& cutoffs, int categories) {
  std::vector<double> fpfs;
  for (int m = categories - 2; m >= 0; --m) fpfs.push_back(exact::NormalTailsAt(cutoffs[m]).upper);
  return fpfs;
}

}  // namespace

// The estimates and counts must have the same numbers of categories, as the loops over the counts
// also index the model's cells.
GoodnessOfFit GoodnessOfFitOf(const ModelParameters& estimates, const exact::CellCounts& counts) {
  const exact::CellModel cells = exact::ComputeCellModel(estimates);
  // The probabilities are those within a truth class, so each class needs its own total to give
  // expected counts.
  double negatives = 0.0, positives = 0.0;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      negatives += counts.negative[I][J];
      positives += counts.positive[I][J];
    }
  }
  GoodnessOfFit g;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      AddGoodnessOfFitCell(g, counts.negative[I][J], negatives * cells.negative[I][J].probability);
      AddGoodnessOfFitCell(g, counts.positive[I][J], positives * cells.positive[I][J].probability);
    }
  }
  // With 3 categories each there are 18 cells and 10 parameters, which leaves 18 - 2 - 10 = 6
  // degrees of freedom.
  g.degreesOfFreedom = g.cells - 2 - ParameterCount(counts.categoriesX, counts.categoriesY);
  g.pearsonPValue = ChiSquareUpperTail(g.pearson, g.degreesOfFreedom);
  g.deviancePValue = ChiSquareUpperTail(g.deviance, g.degreesOfFreedom);
  return g;
}

FitSummary Summarise(const FitResult& fit, const exact::CellCounts& counts,
                     std::span<const double> tpfFpfs, const MarginRequest& margin) {
  FitSummary summary;
  summary.estimates = Estimates(fit);
  summary.goodness = GoodnessOfFitOf(fit.estimates, counts);
  summary.tests = PilotTests(fit, tpfFpfs);
  summary.margin = margin;
  summary.marginTests = MarginTests(fit, tpfFpfs, margin);
  summary.fpfX = Fpfs(fit.estimates.cutoffX, fit.estimates.categoriesX);
  summary.fpfY = Fpfs(fit.estimates.cutoffY, fit.estimates.categoriesY);
  summary.ratio = fit.positiveCases / fit.negativeCases;
  return summary;
}

}  // namespace deruvive::fit

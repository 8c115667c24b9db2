// The three tests that compare the two binormal ROC curves, from the curve
// parameters and the covariance of their estimates: statistics, p-values and
// exact power in double precision.
//
// Method:
//   Bivariate test (both A and B at once): d = (aX - aY, bX - bY), V its 2x2
//     covariance; the statistic d' V^-1 d is chi-square with 2 degrees of
//     freedom when the curves are equal and noncentral chi-square with
//     noncentrality d' V^-1 d (at the true parameters) otherwise, so the power
//     at level alpha is P(chi2'(2, lambda) > chi2(2) upper-alpha quantile)
//     (Boost.Math non_central_chi_squared: Ding (1992), Appl. Statist. 41,
//     478-482, Algorithm AS 275, and Benton and Krishnamoorthy (2003), Comput.
//     Statist. Data Anal. 43, 249-267, whichever tail is the smaller).
//   Area test: the area Phi(a / sqrt(1 + b^2)) of each curve, the difference X
//     minus Y, its variance by the delta method with
//     dA/da = phi(delta) / sqrt(1 + b^2), dA/db = -phi(delta) a b / (1 + b^2)^(3/2).
//   TPF test at the FPF f: the cutoff c = Phi^-1(1 - f), TPF = Phi(a - b c).
//     The test is on the normal deviates of the TPFs: the difference
//     (aX - bX c) - (aY - bY c), with variance var(a) - 2 c cov(a, b) + c^2 var(b)
//     per condition and the cross covariances (delta method, exact here: the
//     deviates are linear in the parameters).
//   A normal test's statistic z = difference / standard error; its power with
//   the standardised true difference mu is
//     two-sided             Phi(-z_c - mu) + Phi(mu - z_c), z_c = Phi^-1(1 - alpha/2),
//     Y greater than X      Phi(-z_c - mu),                 z_c = Phi^-1(1 - alpha),
//     Y less than X         Phi(mu - z_c),                  z_c = Phi^-1(1 - alpha).
//
// Sign convention: every difference is X minus Y, on the scale tested, so
// "Y greater than X" (area, or TPF, of Y larger) is a negative difference and
// rejects for z <= -z_c, for the area and the TPF test alike.
//
// Special values: see status.h. A variance that is not positive and finite,
// or not above kPivotTolerance times the sum of the magnitudes of its terms
// (all of it lost to cancellation), gives kDegenerateVariance and NaN.
#pragma once

#include <array>

#include "exact/linear_algebra.h"
#include "exact/model.h"
#include "exact/status.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::exact {

// The covariance of the estimates of aX, bX, aY, bY, in that order (the
// first four parameters).
struct CurveCovariance {
  std::array<std::array<double, 4>, 4> element{};
};

struct CovarianceResult {
  Status status = Status::kOk;
  CurveCovariance covariance;
};

// The leading 4 x 4 block of a full covariance matrix.
CurveCovariance CurveBlock(const Matrix& covariance);
// The leading 4 x 4 block of information^-1, by one Cholesky factorisation
// and four solves; kNotPositiveDefinite (NaN block) when it fails.
CovarianceResult CurveCovarianceOf(const Matrix& information);

double BinormalArea(double a, double b);
double BinormalTpf(double a, double b, double fpf);

struct BivariateStatistic {
  Status status = Status::kOk;
  double differenceA = 0, differenceB = 0;  // aX - aY, bX - bY
  double varianceA = 0, varianceB = 0, covarianceAB = 0;
  double chiSquare = 0;  // d' V^-1 d: the statistic, or at the true values the noncentrality
};

BivariateStatistic BivariateTest(const CurveParameters& curves, const CurveCovariance& covariance);
double BivariateCriticalValue(double alpha);
double BivariatePower(double noncentrality, double alpha);
// The same with BivariateCriticalValue(alpha) at hand.
double BivariatePowerBeyond(double noncentrality, double criticalValue);
double BivariatePValue(double chiSquare);

struct NormalStatistic {
  Status status = Status::kOk;
  double valueX = 0, valueY = 0;  // the two areas, or the two TPFs
  double difference = 0;          // X minus Y on the tested scale
  double standardError = 0;
  double z = 0;  // difference / standardError
};

NormalStatistic AreaTest(const CurveParameters& curves, const CurveCovariance& covariance);
NormalStatistic TpfTest(const CurveParameters& curves, const CurveCovariance& covariance,
                        double fpf);

// What a normal test reads of the curves alone: the two values, their
// difference on the tested scale and its gradient with respect to aX, bX,
// aY, bY. AreaTest and TpfTest are NormalTestAt of these, so a caller that
// tests the same curves at many covariances (many study sizes) forms them once.
struct NormalDifference {
  Status status = Status::kOk;  // kInvalidParameters: a TPF test's FPF outside (0, 1)
  double valueX = 0, valueY = 0, difference = 0;
  std::array<double, 4> gradient{};
};

NormalDifference LinearisedAreaDifference(const CurveParameters& curves);
NormalDifference LinearisedTpfDifference(const CurveParameters& curves, double fpf);

// Where a TPF test reads the curves: the cutoff c = Phi^-1(1 - fpf) and each
// curve's deviate there, A - B c, whose lower tail is its TPF. A cutoff that
// is not finite (an FPF outside (0, 1)) leaves the deviates unset.
struct TpfDeviates {
  double cutoff = 0, x = 0, y = 0;
};
TpfDeviates TpfDeviatesAt(const CurveParameters& curves, double fpf);
// The difference of a TPF test whose FPF has no finite cutoff.
NormalDifference InvalidTpfDifference();
NormalStatistic NormalTestAt(const NormalDifference& difference, const CurveCovariance& covariance);

double NormalCriticalValue(double alpha, Alternative alternative);
// Power of a normal test whose statistic is N(mu, 1).
double NormalTestPower(double mu, double alpha, Alternative alternative);
// The same with z_c = NormalCriticalValue(alpha, alternative) at hand.
double NormalTestPowerBeyond(double mu, double criticalValue, Alternative alternative);
double NormalTestPValue(double z, Alternative alternative);

}  // namespace deruvive::exact

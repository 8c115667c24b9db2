// Maximum-likelihood fit of the bivariate binormal rating model to two
// tables of cell counts.
//
// Method: Fisher scoring (Rao (1973), Linear Statistical Inference, 2nd ed.,
// sec. 5g) with the expected information of likelihood.h, on an
// unconstrained scale
//   phi = (aX, log bX, aY, log bY, atanh rNegative, atanh rPositive,
//          cX(0), log(cX(1) - cX(0)), ..., cY(0), log(cY(1) - cY(0)), ...),
// so that every step lands on a valid model. With J = d theta / d phi, the
// score and information on that scale are J' s and J' I J; the step
// delta = (J' I J)^-1 J' s is halved until the log-likelihood does not fall
// (Jennrich and Sampson (1976), Technometrics 18, 11-17). Scoring converges
// only linearly where the expected information differs much from the
// observed (a few dozen cases, a correlation near 1), so after
// kFisherIterations steps the direction is Newton's, with the observed
// information in closed form (Efron and Hinkley (1978), Biometrika 65,
// 457-487: minus the Hessian of the log-likelihood, here the derivative of
// the analytic score, likelihood.h, carried onto the unconstrained scale),
// wherever that is positive definite. The fit has converged when the increase that the
// quadratic model predicts, s' I^-1 s / 2 with the expected information (the
// same on either scale), is below the tolerance, or below what the sum of
// the log-likelihood resolves, or below what the cells' own accuracy
// resolves (a case in a cell far smaller than its row and column, whose
// probability is known to 2E-15 absolutely: up to 1E-4); that last step is
// taken as well.
//
// Starting values from the margins: the cutoffs are the probits of the
// negative cases' cumulative proportions; a and b come from the least-squares
// line probit(F1) = b c - a through the positive cases' cumulative
// proportions F1 at those cutoffs (Dorfman and Alf (1969), J. Math. Psychol.
// 6, 487-496); each correlation is the moment correlation of the
// categories' latent normal scores, corrected for the coarsening by the
// scores' variances (Olsson, Drasgow and Dorans (1982), Psychometrika 47,
// 337-347, the polyserial relation). Proportions are formed with half a case
// added to every category, so that none is 0 or 1. When the fit from there
// gives no estimate, it starts once more from the same cutoffs with b = 1,
// each a the mean distance between the two classes' probits, and both
// correlations 0 (a correlation started near 1 can leave a case off the
// diagonal in a cell whose probability rounds to 0), and that fit is taken
// unless the first ran to the edge and had passed its maximum on the way.
//
// Accuracy: the tolerance 1E-8 on the predicted increase leaves the estimate
// within about 1E-4 standard errors of the maximum before the last step;
// the last step takes it closer still (to 1E-8 standard errors where the
// model fits the counts). Where the cells' accuracy limits the fit, the
// estimate is within 0.014 standard errors of the maximum. Everything is
// double precision; the cell probabilities' quadrants are formed by the
// Gauss-Legendre rule in the correlation (bivariate_quadrature.h), within
// 4E-16 of Owen's T's and a few times as fast, which moves the estimates of
// the fits by Owen's T by about 1E-13. A last step whose predicted gain is
// below what the log-likelihood resolves is halved as often as rounding
// says, by either method: such a fit ends up to a few 1E-8 from where the
// other method's does.
//
// Special values: counts whose categories are not 3..10 or that hold a
// negative or non-finite count give kInvalidCounts; no case of one truth
// class kOneTruthClass; a category of X or Y without a case kEmptyCategory;
// fewer cases than parameters kTooFewCases. The likelihood rises towards the
// edge of the parameter space, kNoInteriorMaximum and no estimate, when an
// iterate's b leaves [1/1000, 1000], a correlation reaches +-0.999999, or a
// cutoff leaves the reach of both classes; when the information on the
// unconstrained scale loses all but kSmallestPivotRatio of a pivot; when the
// converged step still moves a parameter by kFlatStep (a line along which the
// likelihood is flat); when, after kDriftFrom steps, the expected count of a
// category that a class does not use is below 1E-5 and still falls at every
// step; or when the iteration stops with such a count below 1E-3 that has
// fallen at each of the last steps (those categories are named in
// FitResult::emptied). Otherwise an iteration that stops, at the limit or in
// a line search that finds no increase, gives kNotConverged, and so does an
// estimate at which a cell holding a case has a probability below 1E-13
// (rounding, not the model); an estimate whose information cannot be
// inverted kNotPositiveDefinite.
//
// Reentrant: no statics, and nothing in the iteration touches the heap (the
// message is formed only when a fit fails).
#include "fit/fit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "exact/cell_model.h"
#include "exact/normal.h"

namespace deruvive::fit {
namespace {

using exact::CellCounts;
using exact::CellModel;
using exact::Matrix;
using exact::ModelParameters;
using exact::Vector;

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Beyond these the estimate is running to the edge of the parameter space.
constexpr double kLargestB = 1.0e3;
constexpr double kLargestCorrelation = 0.999999;  // as the saved file's limit
// A cutoff at which both classes' latent deviates exceed this has a tail of
// less than 1E-15 of either class beyond it: no category bounded by it is
// reachable, though every category holds a case.
constexpr double kLargestDeviate = 8.0;
// A pivot of the unconstrained information below this fraction of its
// diagonal element: a direction along which the likelihood is flat to the
// precision of the fit.
constexpr double kSmallestPivotRatio = 1.0e-10;
// A converged step that still moves a parameter this far on the
// unconstrained scale moves along a direction in which the likelihood is
// flat: at the default tolerance, one whose standard error there exceeds 70.
constexpr double kFlatStep = 1.0e-2;
// An expected count below this, in a category where a class has no case,
// names the category that the fit is emptying.
constexpr double kVanishingCount = 1.0e-3;
constexpr int kMaxHalvings = 30;
// Fisher scoring converges only linearly where the expected information
// differs much from the observed (few cases, a correlation near 1): after
// this many steps the fit takes Newton steps, wherever the observed
// information is positive definite.
constexpr int kFisherIterations = 10;
constexpr double kDifferenceStep = 1.5e-8;  // about sqrt(eps)
// An expected count below kDriftCount that still falls, by kDriftRatio or
// more a step, for kDriftSteps steps once the fit has taken kDriftFrom is
// being driven to 0 (see Drifting). Newton's steps slow such a run to a few
// per cent a step.
constexpr double kDriftCount = 1.0e-5;
constexpr double kDriftRatio = 0.98;
constexpr int kDriftSteps = 5;
constexpr int kDriftFrom = 2 * kFisherIterations;
// A predicted gain below this fraction of the log-likelihood is below what
// the sum of the cells' terms resolves in double.
constexpr double kResolvableGain = 1.0e-13;
// Half a case added to every category of the margins for the starting values.
constexpr double kHalfCase = 0.5;
constexpr double kLargestStartCorrelation = 0.95;
// The absolute accuracy of a cell probability (cell_model.h: about 2E-15 times
// the larger of its margins on the sides it is formed from, at most 1). A
// case in a cell of probability p then makes the log-likelihood uncertain by
// up to kCellAccuracy / p.
constexpr double kCellAccuracy = 2.0e-15;
// A cell that holds a case, fitted below this, is known to no better than 2 %:
// the log-likelihood there is rounding, not the model, and so is its maximum.
constexpr double kSmallestResolvedCell = 1.0e-13;
// Where the cells' own accuracy leaves the log-likelihood uncertain by more
// than the tolerance, the fit has converged when the predicted gain is below
// that uncertainty, but not above this: the estimate is then within
// sqrt(2E-4) = 0.014 standard errors of the maximum.
constexpr double kNoiseLimitedGain = 1.0e-4;
// A category that a class does not use is running to 0 while its expected
// count falls by kDriftRatio or more at each of this many steps in a row.
constexpr int kRunningSteps = 2;
constexpr double kSmallestStartB = 0.1;
constexpr double kLargestStartB = 10.0;

int CutoffXStart() {
  return exact::CutoffXIndex(0);
}
int CutoffYStart(int kx) {
  return exact::CutoffYIndex(kx, 0);
}

// ---- checks of the counts --------------------------------------------------

struct Totals {
  double negative = 0, positive = 0;
};

bool CountsValid(const CellCounts& counts) {
  auto categoriesValid = [](int k) { return k >= kMinCategories && k <= kMaxCategories; };
  if (!categoriesValid(counts.categoriesX) || !categoriesValid(counts.categoriesY)) return false;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      const double n0 = counts.negative[I][J], n1 = counts.positive[I][J];
      if (!std::isfinite(n0) || !std::isfinite(n1) || n0 < 0.0 || n1 < 0.0) return false;
    }
  }
  return true;
}

Totals TotalsOf(const CellCounts& counts) {
  Totals t;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      t.negative += counts.negative[I][J];
      t.positive += counts.positive[I][J];
    }
  }
  return t;
}

// Both classes' counts in category `index` of X (byX) or of Y.
double CategoryTotal(const CellCounts& counts, bool byX, int index) {
  double sum = 0.0;
  const int other = byX ? counts.categoriesY : counts.categoriesX;
  for (int k = 0; k < other; ++k) {
    const int I = byX ? index : k, J = byX ? k : index;
    sum += counts.negative[I][J] + counts.positive[I][J];
  }
  return sum;
}

std::string EmptyCategoryMessage(const CellCounts& counts) {
  for (int byX = 1; byX >= 0; --byX) {
    const int k = byX != 0 ? counts.categoriesX : counts.categoriesY;
    for (int i = 0; i < k; ++i) {
      if (!(CategoryTotal(counts, byX != 0, i) > 0.0)) {
        return "category " + std::to_string(i + 1) + " of " + (byX != 0 ? "X" : "Y") +
               " holds no case: its cutoffs cannot be estimated; merge it with a neighbour";
      }
    }
  }
  return "";
}

// kConverged when the counts can be fitted, else the outcome and its message.
FitOutcome CheckCounts(const CellCounts& counts, const Totals& totals, std::string& message) {
  if (!CountsValid(counts)) {
    message = "the tables need 3 to 10 categories of X and Y and non-negative, finite counts";
    return FitOutcome::kInvalidCounts;
  }
  if (!(totals.negative > 0.0) || !(totals.positive > 0.0)) {
    message = std::string("no actually ") + (totals.negative > 0.0 ? "positive" : "negative") +
              " case: the model needs cases of both truth classes";
    return FitOutcome::kOneTruthClass;
  }
  message = EmptyCategoryMessage(counts);
  if (!message.empty()) return FitOutcome::kEmptyCategory;
  const int parameters = ParameterCount(counts.categoriesX, counts.categoriesY);
  if (totals.negative + totals.positive < parameters) {
    message = std::to_string(static_cast<long long>(totals.negative + totals.positive)) +
              " cases are fewer than the " + std::to_string(parameters) +
              " parameters of the model";
    return FitOutcome::kTooFewCases;
  }
  return FitOutcome::kConverged;
}

// ---- starting values -------------------------------------------------------

// The category margins of one class: [category] of X (byX) or Y.
std::array<double, kMaxCategories> Margin(const exact::CellCounts& counts, bool positive,
                                          bool byX) {
  std::array<double, kMaxCategories> margin{};
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      margin[byX ? I : J] += positive ? counts.positive[I][J] : counts.negative[I][J];
    }
  }
  return margin;
}

// The probits of the cumulative proportions below each of the K - 1 cutoffs,
// half a case added to every category.
std::array<double, exact::kMaxCutoffs> CumulativeProbits(
    const std::array<double, kMaxCategories>& margin, int categories) {
  double total = 0.0;
  for (int i = 0; i < categories; ++i) total += margin[i] + kHalfCase;
  std::array<double, exact::kMaxCutoffs> probits{};
  double below = 0.0;
  for (int m = 0; m + 1 < categories; ++m) {
    below += margin[m] + kHalfCase;
    probits[m] = exact::NormalLowerQuantile(below / total);
  }
  return probits;
}

// a and b of one condition: the least-squares line probit(F1) = b c - a.
void StartCurve(const std::array<double, exact::kMaxCutoffs>& cutoffs,
                const std::array<double, exact::kMaxCutoffs>& positiveProbits, int categories,
                double& a, double& b) {
  const int n = categories - 1;
  double meanC = 0.0, meanP = 0.0;
  for (int m = 0; m < n; ++m) {
    meanC += cutoffs[m] / n;
    meanP += positiveProbits[m] / n;
  }
  double sxx = 0.0, sxy = 0.0;
  for (int m = 0; m < n; ++m) {
    sxx += (cutoffs[m] - meanC) * (cutoffs[m] - meanC);
    sxy += (cutoffs[m] - meanC) * (positiveProbits[m] - meanP);
  }
  b = sxx > 0.0 ? sxy / sxx : 1.0;
  if (!(b >= kSmallestStartB)) b = kSmallestStartB;
  b = std::min(b, kLargestStartB);
  a = b * meanC - meanP;
}

// E[Z | cut(i - 1) < Z <= cut(i)] for every category of a standard normal Z.
std::array<double, kMaxCategories> LatentScores(
    const std::array<double, exact::kMaxCutoffs>& deviates, int categories) {
  std::array<double, kMaxCategories> scores{};
  for (int i = 0; i < categories; ++i) {
    const double lo = i == 0 ? -kInfinity : deviates[i - 1];
    const double hi = i + 1 == categories ? kInfinity : deviates[i];
    const double mass = exact::NormalLowerTail(hi) - exact::NormalLowerTail(lo);
    const double densityLo = std::isfinite(lo) ? exact::NormalDensity(lo) : 0.0;
    const double densityHi = std::isfinite(hi) ? exact::NormalDensity(hi) : 0.0;
    scores[i] = mass > 0.0 ? (densityLo - densityHi) / mass : 0.0;
  }
  return scores;
}

// The latent correlation of one table from its categories' scores.
double StartCorrelation(const exact::CellCounts& counts, bool positive,
                        const std::array<double, kMaxCategories>& scoreX,
                        const std::array<double, kMaxCategories>& scoreY) {
  double n = 0, sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      const double w = positive ? counts.positive[I][J] : counts.negative[I][J];
      n += w;
      sx += w * scoreX[I];
      sy += w * scoreY[J];
      sxx += w * scoreX[I] * scoreX[I];
      syy += w * scoreY[J] * scoreY[J];
      sxy += w * scoreX[I] * scoreY[J];
    }
  }
  const double vx = sxx / n - (sx / n) * (sx / n), vy = syy / n - (sy / n) * (sy / n);
  const double cov = sxy / n - (sx / n) * (sy / n);
  // corr(score, latent) = sd(score), so the latent correlation is about
  // corr(scores) / (sd sd) = cov / (var var).
  const double r = vx > 0.0 && vy > 0.0 ? cov / (vx * vy) : 0.0;
  return std::clamp(r, -kLargestStartCorrelation, kLargestStartCorrelation);
}

std::array<double, exact::kMaxCutoffs> PositiveDeviates(
    const std::array<double, exact::kMaxCutoffs>& cutoffs, int categories, double a, double b) {
  std::array<double, exact::kMaxCutoffs> deviates{};
  for (int m = 0; m + 1 < categories; ++m) deviates[m] = b * cutoffs[m] - a;
  return deviates;
}

ModelParameters StartingValues(const exact::CellCounts& counts) {
  ModelParameters m;
  const int kx = counts.categoriesX, ky = counts.categoriesY;
  m.categoriesX = kx;
  m.categoriesY = ky;
  m.cutoffX = CumulativeProbits(Margin(counts, false, true), kx);
  m.cutoffY = CumulativeProbits(Margin(counts, false, false), ky);
  StartCurve(m.cutoffX, CumulativeProbits(Margin(counts, true, true), kx), kx, m.aX, m.bX);
  StartCurve(m.cutoffY, CumulativeProbits(Margin(counts, true, false), ky), ky, m.aY, m.bY);
  m.rNegative =
      StartCorrelation(counts, false, LatentScores(m.cutoffX, kx), LatentScores(m.cutoffY, ky));
  m.rPositive =
      StartCorrelation(counts, true, LatentScores(PositiveDeviates(m.cutoffX, kx, m.aX, m.bX), kx),
                       LatentScores(PositiveDeviates(m.cutoffY, ky, m.aY, m.bY), ky));
  return m;
}

// The further start, for counts from which the first gives no fit: the same
// cutoffs (the empirical FPFs of the actually negative cases), B = 1 for both
// conditions with each A the mean distance between the two classes' probits,
// and no correlation. A correlation started high gives the cells off the
// diagonal probabilities too small to compute, and a case in one of them a
// log-likelihood of -inf or of rounding; from 0 the fit reaches a high
// correlation from below, where every cell that holds a case stays resolved.
ModelParameters UncorrelatedStart(const exact::CellCounts& counts) {
  ModelParameters m;
  const int kx = counts.categoriesX, ky = counts.categoriesY;
  m.categoriesX = kx;
  m.categoriesY = ky;
  m.cutoffX = CumulativeProbits(Margin(counts, false, true), kx);
  m.cutoffY = CumulativeProbits(Margin(counts, false, false), ky);
  const auto meanDistance = [](const std::array<double, exact::kMaxCutoffs>& cutoffs,
                               const std::array<double, exact::kMaxCutoffs>& positiveProbits,
                               int categories) {
    double sum = 0.0;
    for (int i = 0; i + 1 < categories; ++i) sum += cutoffs[i] - positiveProbits[i];
    return sum / (categories - 1);
  };
  m.aX = meanDistance(m.cutoffX, CumulativeProbits(Margin(counts, true, true), kx), kx);
  m.aY = meanDistance(m.cutoffY, CumulativeProbits(Margin(counts, true, false), ky), ky);
  return m;  // bX = bY = 1, rNegative = rPositive = 0 as ModelParameters starts them
}

// ---- the unconstrained scale -----------------------------------------------

void CutoffsToFree(const std::array<double, exact::kMaxCutoffs>& c, int categories, int start,
                   Vector& phi) {
  phi[start] = c[0];
  for (int m = 1; m + 1 < categories; ++m) phi[start + m] = std::log(c[m] - c[m - 1]);
}

void FreeToCutoffs(const Vector& phi, int categories, int start,
                   std::array<double, exact::kMaxCutoffs>& c) {
  c[0] = phi[start];
  for (int m = 1; m + 1 < categories; ++m) c[m] = c[m - 1] + std::exp(phi[start + m]);
}

// J(i, j) = d theta_i / d phi_j at the model.
void FillCutoffJacobian(const std::array<double, exact::kMaxCutoffs>& c, int categories, int start,
                        Matrix& jacobian) {
  for (int m = 0; m + 1 < categories; ++m) {
    jacobian(start + m, start) = 1.0;  // every cutoff moves with the first
    for (int k = 1; k <= m; ++k) jacobian(start + m, start + k) = c[k] - c[k - 1];
  }
}

Matrix Jacobian(const ModelParameters& m) {
  Matrix jacobian = exact::ZeroMatrix(ParameterCount(m.categoriesX, m.categoriesY));
  jacobian(exact::kIndexAX, exact::kIndexAX) = 1.0;
  jacobian(exact::kIndexBX, exact::kIndexBX) = m.bX;
  jacobian(exact::kIndexAY, exact::kIndexAY) = 1.0;
  jacobian(exact::kIndexBY, exact::kIndexBY) = m.bY;
  jacobian(exact::kIndexRNegative, exact::kIndexRNegative) = 1.0 - m.rNegative * m.rNegative;
  jacobian(exact::kIndexRPositive, exact::kIndexRPositive) = 1.0 - m.rPositive * m.rPositive;
  FillCutoffJacobian(m.cutoffX, m.categoriesX, CutoffXStart(), jacobian);
  FillCutoffJacobian(m.cutoffY, m.categoriesY, CutoffYStart(m.categoriesX), jacobian);
  return jacobian;
}

// The rows [first, last] of each column of J outside which it is exactly 0
// (J is block triangular: diagonal for the curves and correlations, lower
// triangular within each condition's cutoffs); first > last for a zero column.
struct RowSpan {
  int first = 0, last = -1;
};

std::array<RowSpan, kMaxParameters> NonzeroRows(const Matrix& jacobian) {
  std::array<RowSpan, kMaxParameters> spans{};
  for (int j = 0; j < jacobian.size; ++j) {
    for (int k = 0; k < jacobian.size; ++k) {
      if (jacobian(k, j) == 0.0) continue;
      if (spans[j].first > spans[j].last) spans[j].first = k;
      spans[j].last = k;
    }
  }
  return spans;
}

bool MatrixFinite(const Matrix& m) {
  for (int i = 0; i < m.size; ++i) {
    for (int j = 0; j < m.size; ++j) {
      if (!std::isfinite(m(i, j))) return false;
    }
  }
  return true;
}

// P Q over the rows k in span(j) of Q's column j, or over all k. A term left
// out is a finite number times an exact 0 of J, +-0, and adding +-0 to a sum
// that started at +0 leaves it as it was (such a sum is never -0): the
// product keeps its bits. An infinite or NaN factor would make such a term
// NaN, so a product with one is formed over every k.
double SpanProduct(const auto& left, const auto& right, int i, int j, int n, const RowSpan& span,
                   bool skipZeros) {
  const int first = skipZeros ? span.first : 0;
  const int last = skipZeros ? span.last : n - 1;
  double sum = 0.0;
  for (int k = first; k <= last; ++k) sum += left(i, k) * right(k, j);
  return sum;
}

// J' A J, by A J and then J' (A J), each sum over the rows where J's column
// is not 0 (see SpanProduct).
Matrix Congruence(const Matrix& jacobian, const Matrix& a) {
  const int n = a.size;
  const std::array<RowSpan, kMaxParameters> spans = NonzeroRows(jacobian);
  const auto jt = [&](int i, int k) { return jacobian(k, i); };
  Matrix aj = exact::ZeroMatrix(n);
  const bool aFinite = MatrixFinite(a);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) aj(i, j) = SpanProduct(a, jacobian, i, j, n, spans[j], aFinite);
  }
  const bool ajFinite = MatrixFinite(aj);
  Matrix result = exact::ZeroMatrix(n);
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j <= i; ++j) {
      const double sum = SpanProduct(jt, aj, i, j, n, spans[i], ajFinite);
      result(i, j) = sum;
      result(j, i) = sum;
    }
  }
  return result;
}

// J' s.
Vector TransposeTimes(const Matrix& jacobian, const Vector& s) {
  Vector result = exact::ZeroVector(s.size);
  for (int j = 0; j < s.size; ++j) {
    double sum = 0.0;
    for (int k = 0; k < s.size; ++k) sum += jacobian(k, j) * s[k];
    result[j] = sum;
  }
  return result;
}

// ---- the edge of the parameter space ---------------------------------------

// Where the iteration stands: the model, its cells and log-likelihood.
struct Iterate {
  Vector phi;
  ModelParameters model;
  CellModel cells;
  double logLikelihood = 0.0;
};

// Both classes' deviates at every cutoff within reach; "" when so, else
// which cutoff runs away.
bool CutoffsReachable(const std::array<double, exact::kMaxCutoffs>& c, int categories, double a,
                      double b) {
  for (int m = 0; m + 1 < categories; ++m) {
    if (std::fabs(c[m]) > kLargestDeviate && std::fabs(b * c[m] - a) > kLargestDeviate) {
      return false;
    }
  }
  return true;
}

// The fitted probability of category `index` of X (byX) or Y for one class.
double FittedMargin(const exact::CellModel& cells, bool positive, bool byX, int index) {
  double sum = 0.0;
  const int other = byX ? cells.categoriesY : cells.categoriesX;
  for (int k = 0; k < other; ++k) {
    const int I = byX ? index : k, J = byX ? k : index;
    sum += (positive ? cells.positive : cells.negative)[I][J].probability;
  }
  return sum;
}

// What runs to the edge at this iterate, or nullptr.
const char* RunawayParameter(const ModelParameters& m) {
  if (!(m.bX <= kLargestB)) return "B of X runs to infinity";
  if (!(m.bX >= 1.0 / kLargestB)) return "B of X runs to 0";
  if (!(m.bY <= kLargestB)) return "B of Y runs to infinity";
  if (!(m.bY >= 1.0 / kLargestB)) return "B of Y runs to 0";
  if (!(std::fabs(m.rNegative) < kLargestCorrelation)) {
    return m.rNegative > 0.0 ? "the correlation of the actually negative cases runs to +1"
                             : "the correlation of the actually negative cases runs to -1";
  }
  if (!(std::fabs(m.rPositive) < kLargestCorrelation)) {
    return m.rPositive > 0.0 ? "the correlation of the actually positive cases runs to +1"
                             : "the correlation of the actually positive cases runs to -1";
  }
  if (!CutoffsReachable(m.cutoffX, m.categoriesX, m.aX, m.bX)) {
    return "a cutoff of X runs beyond the reach of both classes";
  }
  if (!CutoffsReachable(m.cutoffY, m.categoriesY, m.aY, m.bY)) {
    return "a cutoff of Y runs beyond the reach of both classes";
  }
  return nullptr;
}

// The fitted expected count of every category of X and Y that a class does
// not use, [class][condition][category] (class 0 actually negative, condition
// 0 X), and infinity for the categories a class uses.
using CategoryExpectations = std::array<std::array<std::array<double, kMaxCategories>, 2>, 2>;

CategoryExpectations UnusedCategoryExpectations(const exact::CellModel& cells,
                                                const CellCounts& counts, const Totals& totals) {
  CategoryExpectations expected{};
  for (const bool positive : {false, true}) {
    for (const bool byX : {true, false}) {
      const auto observed = Margin(counts, positive, byX);
      const int k = byX ? counts.categoriesX : counts.categoriesY;
      auto& row = expected[positive ? 1 : 0][byX ? 0 : 1];
      row.fill(kInfinity);
      for (int i = 0; i < k; ++i) {
        if (observed[i] != 0.0) continue;
        row[i] =
            (positive ? totals.positive : totals.negative) * FittedMargin(cells, positive, byX, i);
      }
    }
  }
  return expected;
}

// Of the categories of X and Y in which a class has no case, the one whose
// fitted expected count of that class is the smallest.
struct EmptyingCategory {
  double expected = kInfinity;
  bool positive = false, byX = false;
  int index = -1;
};

EmptyingCategory SmallestOf(const CategoryExpectations& expected) {
  EmptyingCategory found;
  for (const bool positive : {false, true}) {
    for (const bool byX : {true, false}) {
      const auto& row = expected[positive ? 1 : 0][byX ? 0 : 1];
      for (int i = 0; i < kMaxCategories; ++i) {
        if (row[i] < found.expected) found = {row[i], positive, byX, i};
      }
    }
  }
  return found;
}

// "category 5" or "categories 4 and 5" or "categories 1, 2 and 3".
std::string CategoryList(unsigned bits) {
  std::array<int, kMaxCategories> numbers{};
  int count = 0;
  for (int i = 0; i < kMaxCategories; ++i) {
    if ((bits >> i & 1U) != 0) numbers[count++] = i + 1;
  }
  if (count == 1) return "category " + std::to_string(numbers[0]);
  std::string list = "categories " + std::to_string(numbers[0]);
  for (int k = 1; k < count; ++k) {
    list += (k + 1 == count ? " and " : ", ") + std::to_string(numbers[k]);
  }
  return list;
}

std::string EmptiedText(const EmptiedCategories& emptied) {
  std::string text;
  for (const int positive : {0, 1}) {
    for (const int condition : {0, 1}) {
      const unsigned bits = emptied.bits[positive][condition];
      if (bits == 0) continue;
      const bool several = (bits & (bits - 1)) != 0;
      if (!text.empty()) text += "; ";
      text += std::string("no actually ") + (positive != 0 ? "positive" : "negative") +
              " case is rated in " + CategoryList(bits) + " of " + (condition == 0 ? "X" : "Y") +
              (several ? ", and their fitted probabilities run to 0"
                       : ", and its fitted probability runs to 0");
    }
  }
  return text;
}

EmptiedCategories SingleCategory(const EmptyingCategory& e) {
  EmptiedCategories emptied;
  emptied.bits[e.positive ? 1 : 0][e.byX ? 0 : 1] = 1U << e.index;
  return emptied;
}

std::string NoInteriorMaximum(const std::string& what) {
  return "the likelihood has no maximum inside the parameter space: " + what +
         " (categories that separate the actually negative from the actually positive cases, "
         "or ratings of X and Y that agree too closely)";
}

// ---- the iteration ---------------------------------------------------------

// The log-likelihood at phi, or -inf where it is not a valid model.
bool EvaluateIterate(const Vector& phi, const CellCounts& counts, exact::QuadrantMethod quadrants,
                     Iterate& at) {
  at.phi = phi;
  at.model = FromFreeScale(phi, counts.categoriesX, counts.categoriesY);
  if (exact::CheckDomain(at.model) != exact::Status::kOk) return false;
  exact::FillCellModel(at.model, quadrants, at.cells);
  if (at.cells.status != exact::Status::kOk) return false;
  at.logLikelihood = exact::LogLikelihood(at.cells, counts);
  return std::isfinite(at.logLikelihood);
}

struct Step {
  exact::Status status = exact::Status::kOk;
  double smallestPivotRatio = 1.0;
  Vector modelScore;           // s, on the model's scale
  Vector score;                // J' s
  Vector delta;                // (J' I J)^-1 J' s
  double predictedGain = 0.0;  // s' I^-1 s / 2
};

Vector FreeScore(const Iterate& at, const CellCounts& counts) {
  return TransposeTimes(Jacobian(at.model), exact::Score(at.cells, counts));
}

Step ScoringStep(const Iterate& at, const CellCounts& counts, const Totals& totals) {
  const exact::InformationPair perCase = exact::ExpectedInformationPerCase(at.cells);
  const Matrix information = exact::StudyInformation(perCase, totals.negative, totals.positive);
  const Matrix jacobian = Jacobian(at.model);
  const exact::CholeskyFactor factor = exact::CholeskyFactorOf(Congruence(jacobian, information));
  Step step;
  step.status = factor.status;
  step.smallestPivotRatio = factor.smallestPivotRatio;
  if (factor.status != exact::Status::kOk) return step;
  step.modelScore = exact::Score(at.cells, counts);
  step.score = TransposeTimes(jacobian, step.modelScore);
  step.delta = exact::SolveFactored(factor, step.score);
  for (int k = 0; k < step.score.size; ++k) {
    step.predictedGain += step.score[k] * step.delta[k] / 2.0;
  }
  return step;
}

// The observed information on the unconstrained scale,
//   H = -d(J' s)/d phi = J' O J - sum_k s_k d2theta_k/dphi dphi',
// O = -d s/d theta the observed information of the model (likelihood.h).
// Each theta_k is a function of phi alone or of a condition's cutoff
// coordinates, and its second derivatives lie on the diagonal:
//   b = exp(phi):          d2b/dphi2 = b,
//   r = tanh(phi):         d2r/dphi2 = -2 r (1 - r^2),
//   c(m) = phi(0) + sum_{k=1..m} exp(phi(k)):  d2c(m)/dphi(k)2 = c(k) - c(k-1), k <= m.
Matrix FreeObservedInformation(const Iterate& at, const Step& step, const CellCounts& counts) {
  const ModelParameters& m = at.model;
  Matrix h = Congruence(Jacobian(m), exact::ObservedInformation(m, at.cells, counts));
  const Vector& s = step.modelScore;
  h(exact::kIndexBX, exact::kIndexBX) -= s[exact::kIndexBX] * m.bX;
  h(exact::kIndexBY, exact::kIndexBY) -= s[exact::kIndexBY] * m.bY;
  for (const int r : {exact::kIndexRNegative, exact::kIndexRPositive}) {
    const double rho = r == exact::kIndexRNegative ? m.rNegative : m.rPositive;
    h(r, r) -= s[r] * (-2.0 * rho * (1.0 - rho * rho));
  }
  const auto cutoffTerms = [&](const std::array<double, exact::kMaxCutoffs>& c, int categories,
                               int start) {
    double scoreAbove = 0.0;  // sum of the cutoffs' scores from m = K - 2 down to k
    for (int k = categories - 2; k >= 1; --k) {
      scoreAbove += s[start + k];
      h(start + k, start + k) -= scoreAbove * (c[k] - c[k - 1]);
    }
  };
  cutoffTerms(m.cutoffX, m.categoriesX, CutoffXStart());
  cutoffTerms(m.cutoffY, m.categoriesY, CutoffYStart(m.categoriesX));
  return h;
}

// The observed information on the unconstrained scale by forward differences
// of the analytic score (step sqrt(eps) relative, n evaluations: Dennis and
// Schnabel (1983), Numerical Methods for Unconstrained Optimization and
// Nonlinear Equations, sec. 5.6), symmetrised: the check of the closed form
// that FitOptions::observedInformationByDifferences asks for. False where a
// shifted model is not valid.
bool FreeObservedInformationByDifferences(const Iterate& at, const Step& step,
                                          const CellCounts& counts, exact::QuadrantMethod quadrants,
                                          Iterate& scratch, Matrix& observed) {
  const int n = at.phi.size;
  observed = exact::ZeroMatrix(n);
  for (int j = 0; j < n; ++j) {
    const double h = kDifferenceStep * std::max(1.0, std::fabs(at.phi[j]));
    Vector phi = at.phi;
    phi[j] = at.phi[j] + h;
    if (!EvaluateIterate(phi, counts, quadrants, scratch)) return false;
    const Vector above = FreeScore(scratch, counts);
    for (int i = 0; i < n; ++i) observed(i, j) = -(above[i] - step.score[i]) / h;
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < i; ++j) {
      observed(i, j) = observed(j, i) = (observed(i, j) + observed(j, i)) / 2.0;
    }
  }
  return true;
}

// The Newton direction H^-1 J' s with H the observed information on the
// unconstrained scale. False, and `direction` untouched, where H is not
// positive definite.
bool NewtonDirection(const Iterate& at, const Step& step, const CellCounts& counts,
                     const FitOptions& options, Iterate& scratch, Vector& direction) {
  Matrix observed;
  if (options.observedInformationByDifferences) {
    if (!FreeObservedInformationByDifferences(at, step, counts, options.quadrants, scratch,
                                              observed)) {
      return false;
    }
  } else {
    observed = FreeObservedInformation(at, step, counts);
  }
  const exact::CholeskyFactor factor = exact::CholeskyFactorOf(observed);
  if (factor.status != exact::Status::kOk) return false;
  direction = exact::SolveFactored(factor, step.score);
  return true;
}

// How far the log-likelihood at these cells can be trusted: the sum over
// the cells that hold cases of count * kCellAccuracy / p.
double LikelihoodUncertainty(const exact::CellModel& cells, const CellCounts& counts) {
  double sum = 0.0;
  for (int I = 0; I < counts.categoriesX; ++I) {
    for (int J = 0; J < counts.categoriesY; ++J) {
      const double n0 = counts.negative[I][J], n1 = counts.positive[I][J];
      if (n0 > 0.0) sum += n0 * kCellAccuracy / cells.negative[I][J].probability;
      if (n1 > 0.0) sum += n1 * kCellAccuracy / cells.positive[I][J].probability;
    }
  }
  return sum;
}

// Converged when the predicted gain is below the tolerance, below what the
// sum of the log-likelihood resolves, or below what the cells' own accuracy
// resolves (up to kNoiseLimitedGain): a case in a cell far smaller than its
// row and column makes the log-likelihood uncertain by more than the
// tolerance, and the fit could not tell a step up from rounding.
bool Converged(const Step& step, const Iterate& at, const CellCounts& counts,
               const FitOptions& options) {
  if (step.predictedGain < options.tolerance ||
      step.predictedGain < kResolvableGain * std::fabs(at.logLikelihood)) {
    return true;
  }
  return step.predictedGain < kNoiseLimitedGain &&
         step.predictedGain < LikelihoodUncertainty(at.cells, counts);
}

bool FlatStep(const Step& step) {
  for (int k = 0; k < step.delta.size; ++k) {
    if (!(std::fabs(step.delta[k]) <= kFlatStep)) return true;
  }
  return false;
}

// The current iterate and the trial, swapped by pointer when a step is taken.
struct Work {
  std::array<Iterate, 2> iterates;
  Iterate* at = &iterates[0];
  Iterate* trial = &iterates[1];
  exact::QuadrantMethod quadrants = exact::QuadrantMethod::kQuadrature;
  // The smallest expected count of an emptying category at the last step,
  // and for how many steps in a row it has shrunk below kDriftCount.
  double emptying = kInfinity;
  int shrinkingSteps = 0;
  // Every unused category's expected count at the last step, and for how
  // many steps in a row it has fallen by kDriftRatio or more.
  CategoryExpectations unused{};
  std::array<std::array<std::array<int, kMaxCategories>, 2>, 2> falling{};
};

// The unused categories' expected counts at the current iterate, and which
// of them keep falling.
void TrackUnusedCategories(Work& w, const CellCounts& counts, const Totals& totals) {
  const CategoryExpectations now = UnusedCategoryExpectations(w.at->cells, counts, totals);
  for (int c = 0; c < 2; ++c) {
    for (int x = 0; x < 2; ++x) {
      for (int i = 0; i < kMaxCategories; ++i) {
        const bool fell = now[c][x][i] < kDriftRatio * w.unused[c][x][i];
        w.falling[c][x][i] = fell ? w.falling[c][x][i] + 1 : 0;
      }
    }
  }
  w.unused = now;
}

// The unused categories whose expected count is below kVanishingCount and
// has kept falling: those the fit is emptying.
EmptiedCategories RunningToZero(const Work& w) {
  EmptiedCategories emptied;
  for (int c = 0; c < 2; ++c) {
    for (int x = 0; x < 2; ++x) {
      for (int i = 0; i < kMaxCategories; ++i) {
        if (w.unused[c][x][i] < kVanishingCount && w.falling[c][x][i] >= kRunningSteps) {
          emptied.bits[c][x] |= 1U << i;
        }
      }
    }
  }
  return emptied;
}

void Fail(FitResult& result, FitOutcome outcome, std::string message) {
  result.outcome = outcome;
  result.message = std::move(message);
}

// No interior maximum, said by what runs to the edge at this iterate, or
// else by `otherwise`; false, and nothing said, when `otherwise` is null and
// nothing runs to the edge.
bool FailAtEdge(const Work& w, FitResult& result, const char* otherwise) {
  if (const char* what = RunawayParameter(w.at->model)) {
    Fail(result, FitOutcome::kNoInteriorMaximum, NoInteriorMaximum(what));
    return true;
  }
  const EmptiedCategories emptied = RunningToZero(w);
  if (emptied.Any()) {
    result.emptied = emptied;
    Fail(result, FitOutcome::kNoInteriorMaximum, NoInteriorMaximum(EmptiedText(emptied)));
    return true;
  }
  if (otherwise == nullptr) return false;
  Fail(result, FitOutcome::kNoInteriorMaximum, NoInteriorMaximum(otherwise));
  return true;
}

// Moves the current iterate along the direction, halving the step until the
// log-likelihood does not fall; false when no fraction of it does.
bool LineSearch(const Vector& direction, const CellCounts& counts, Work& w) {
  double fraction = 1.0;
  for (int h = 0; h <= kMaxHalvings; ++h, fraction /= 2.0) {
    Vector phi = w.at->phi;
    for (int k = 0; k < phi.size; ++k) phi[k] += fraction * direction[k];
    if (EvaluateIterate(phi, counts, w.quadrants, *w.trial) &&
        w.trial->logLikelihood >= w.at->logLikelihood) {
      std::swap(w.at, w.trial);
      return true;
    }
  }
  return false;
}

// A cell that holds a case whose fitted probability is below
// kSmallestResolvedCell, as a message; "" when there is none.
std::string UnresolvedCell(const exact::CellModel& cells, const CellCounts& counts) {
  for (int positive = 0; positive < 2; ++positive) {
    const auto& n = positive != 0 ? counts.positive : counts.negative;
    const auto& p = positive != 0 ? cells.positive : cells.negative;
    for (int I = 0; I < counts.categoriesX; ++I) {
      for (int J = 0; J < counts.categoriesY; ++J) {
        if (n[I][J] > 0.0 && !(p[I][J].probability >= kSmallestResolvedCell)) {
          return std::string("the fit ends where an actually ") +
                 (positive != 0 ? "positive" : "negative") + " case rated in category " +
                 std::to_string(I + 1) + " of X and " + std::to_string(J + 1) +
                 " of Y has a probability too small to compute (below 1E-13): the "
                 "log-likelihood there is rounding";
        }
      }
    }
  }
  return "";
}

// The covariance of the converged estimate on the natural scale.
void Finish(FitResult& result, const Iterate& at, const CellCounts& counts, const Totals& totals) {
  if (std::string unresolved = UnresolvedCell(at.cells, counts); !unresolved.empty()) {
    Fail(result, FitOutcome::kNotConverged, std::move(unresolved));
    return;
  }
  const exact::InformationPair perCase = exact::ExpectedInformationPerCase(at.cells);
  const exact::InversionResult inverse = exact::InvertPositiveDefinite(
      exact::StudyInformation(perCase, totals.negative, totals.positive));
  if (inverse.status != exact::Status::kOk) {
    Fail(result, FitOutcome::kNotPositiveDefinite,
         "the information at the estimate cannot be inverted: the ratings do not determine every "
         "parameter");
    return;
  }
  result.outcome = FitOutcome::kConverged;
  result.estimates = at.model;
  result.covariance = inverse.inverse;
  result.logLikelihood = at.logLikelihood;
}

enum class Progress { kStepped, kConverged, kStopped };

// True, with the outcome, when a fit that has taken kDriftFrom steps is
// still shrinking the expected count of a category that a class does not use,
// below kDriftCount, at every one of the last kDriftSteps steps: it is running
// to the edge, and would take many more steps to say so by the other signs.
// (On the way to an interior maximum such a count may fall as steadily, to
// 1E-20 where a class barely reaches a category; but Newton's steps settle it
// well before kDriftFrom. A fit still shrinking it after so many steps is on
// a ridge so flat that its estimate means little.)
bool Drifting(Work& w, const CellCounts& counts, const Totals& totals, FitResult& result) {
  TrackUnusedCategories(w, counts, totals);
  const EmptyingCategory e = SmallestOf(w.unused);
  const bool shrinking = e.expected < kDriftCount && e.expected < kDriftRatio * w.emptying;
  w.shrinkingSteps = shrinking ? w.shrinkingSteps + 1 : 0;
  w.emptying = e.expected;
  if (w.shrinkingSteps < kDriftSteps || result.iterations < kDriftFrom + kDriftSteps) return false;
  EmptiedCategories emptied = RunningToZero(w);
  if (!emptied.Any()) emptied = SingleCategory(e);
  result.emptied = emptied;
  Fail(result, FitOutcome::kNoInteriorMaximum, NoInteriorMaximum(EmptiedText(emptied)));
  return true;
}

// What stops the iteration before a step: a singular information, or
// convergence (after the last step, unless that step runs along a flat line).
Progress BeforeStep(const Step& step, Work& w, const CellCounts& counts, const FitOptions& options,
                    FitResult& result) {
  if (step.status != exact::Status::kOk || step.smallestPivotRatio < kSmallestPivotRatio) {
    FailAtEdge(w, result, "the information becomes singular");
    return Progress::kStopped;
  }
  if (!Converged(step, *w.at, counts, options)) return Progress::kStepped;
  if (FlatStep(step)) {
    FailAtEdge(w, result, "the likelihood is flat along a line");
    return Progress::kStopped;
  }
  // The last step as well: one more evaluation, and the estimate is as
  // accurate as the square of its error before (where scoring converges
  // quadratically) rather than the tolerance's root.
  if (LineSearch(step.delta, counts, w)) ++result.iterations;
  return Progress::kConverged;
}

// One step of the fit: scoring, or Newton's once scoring has been slow.
Progress Iteration(Work& w, const CellCounts& counts, const Totals& totals,
                   const FitOptions& options, FitResult& result) {
  const Step step = ScoringStep(*w.at, counts, totals);
  if (const Progress p = BeforeStep(step, w, counts, options, result); p != Progress::kStepped) {
    return p;
  }
  Vector direction = step.delta;
  if (result.iterations >= kFisherIterations) {
    NewtonDirection(*w.at, step, counts, options, *w.trial, direction);
  }
  if (result.iterations >= options.maxIterations || !LineSearch(direction, counts, w)) {
    if (!FailAtEdge(w, result, nullptr)) {
      Fail(result, FitOutcome::kNotConverged,
           "no convergence within " + std::to_string(result.iterations) + " iterations");
    }
    return Progress::kStopped;
  }
  ++result.iterations;
  if (const char* what = RunawayParameter(w.at->model)) {
    Fail(result, FitOutcome::kNoInteriorMaximum, NoInteriorMaximum(what));
    return Progress::kStopped;
  }
  return Drifting(w, counts, totals, result) ? Progress::kStopped : Progress::kStepped;
}

// One fit from one start. `reached` is the log-likelihood where it stopped
// (-inf when the start gives no valid model).
FitResult FitFrom(const ModelParameters& start, const CellCounts& counts, const Totals& totals,
                  const FitOptions& options, double& reached) {
  FitResult result;
  result.negativeCases = totals.negative;
  result.positiveCases = totals.positive;
  reached = -kInfinity;
  Work w;
  w.quadrants = options.quadrants;
  if (!EvaluateIterate(ToFreeScale(start), counts, w.quadrants, *w.at)) {
    Fail(result, FitOutcome::kNotConverged, "the starting values give no valid model");
    return result;
  }
  w.unused = UnusedCategoryExpectations(w.at->cells, counts, totals);
  Progress progress = Progress::kStepped;
  while (progress == Progress::kStepped) progress = Iteration(w, counts, totals, options, result);
  reached = w.at->logLikelihood;
  if (progress == Progress::kConverged) Finish(result, *w.at, counts, totals);
  return result;
}

// Whether another start may find the maximum that this outcome missed.
bool WorthAnotherStart(FitOutcome outcome) {
  return outcome == FitOutcome::kNotConverged || outcome == FitOutcome::kNoInteriorMaximum ||
         outcome == FitOutcome::kNotPositiveDefinite;
}

}  // namespace

bool EmptiedCategories::Any() const {
  for (const auto& byClass : bits) {
    for (const unsigned b : byClass) {
      if (b != 0) return true;
    }
  }
  return false;
}

const char* Describe(FitOutcome outcome) {
  switch (outcome) {
    case FitOutcome::kConverged:
      return "converged";
    case FitOutcome::kNotConverged:
      return "not converged";
    case FitOutcome::kNoInteriorMaximum:
      return "no interior maximum";
    case FitOutcome::kEmptyCategory:
      return "empty category";
    case FitOutcome::kOneTruthClass:
      return "one truth class";
    case FitOutcome::kTooFewCases:
      return "too few cases";
    case FitOutcome::kNotPositiveDefinite:
      return "information not positive definite";
    case FitOutcome::kInvalidCounts:
      return "invalid counts";
  }
  return "unknown outcome";
}

exact::Vector ToFreeScale(const ModelParameters& m) {
  Vector phi = exact::ZeroVector(ParameterCount(m.categoriesX, m.categoriesY));
  phi[exact::kIndexAX] = m.aX;
  phi[exact::kIndexBX] = std::log(m.bX);
  phi[exact::kIndexAY] = m.aY;
  phi[exact::kIndexBY] = std::log(m.bY);
  phi[exact::kIndexRNegative] = std::atanh(m.rNegative);
  phi[exact::kIndexRPositive] = std::atanh(m.rPositive);
  CutoffsToFree(m.cutoffX, m.categoriesX, CutoffXStart(), phi);
  CutoffsToFree(m.cutoffY, m.categoriesY, CutoffYStart(m.categoriesX), phi);
  return phi;
}

exact::ModelParameters FromFreeScale(const exact::Vector& phi, int categoriesX, int categoriesY) {
  const int kx = categoriesX, ky = categoriesY;
  ModelParameters m;
  m.categoriesX = kx;
  m.categoriesY = ky;
  m.aX = phi[exact::kIndexAX];
  m.bX = std::exp(phi[exact::kIndexBX]);
  m.aY = phi[exact::kIndexAY];
  m.bY = std::exp(phi[exact::kIndexBY]);
  m.rNegative = std::tanh(phi[exact::kIndexRNegative]);
  m.rPositive = std::tanh(phi[exact::kIndexRPositive]);
  FreeToCutoffs(phi, kx, CutoffXStart(), m.cutoffX);
  FreeToCutoffs(phi, ky, CutoffYStart(kx), m.cutoffY);
  return m;
}

FitResult FitCellCounts(const exact::CellCounts& counts, const FitOptions& options) {
  FitResult result;
  const Totals totals = CountsValid(counts) ? TotalsOf(counts) : Totals{};
  result.negativeCases = totals.negative;
  result.positiveCases = totals.positive;
  if (const FitOutcome check = CheckCounts(counts, totals, result.message);
      check != FitOutcome::kConverged) {
    result.outcome = check;
    return result;
  }
  double reached = -kInfinity;
  result = FitFrom(StartingValues(counts), counts, totals, options, reached);
  if (!WorthAnotherStart(result.outcome)) return result;
  // The further start, only for counts that the first leaves unfitted, so
  // that the common fits take no longer. Its fit is taken unless the first
  // ran to the edge and had passed it there: a maximum that a path to the
  // edge rises above is no maximum.
  double reachedAgain = -kInfinity;
  FitResult again = FitFrom(UncorrelatedStart(counts), counts, totals, options, reachedAgain);
  const bool passed =
      result.outcome == FitOutcome::kNoInteriorMaximum && reached > again.logLikelihood;
  return again.outcome == FitOutcome::kConverged && !passed ? again : result;
}

}  // namespace deruvive::fit

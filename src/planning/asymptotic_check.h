// Whether the large-sample prediction of power holds at a study size: the
// power and size formulas take the maximum-likelihood estimates to be normal
// with the covariance of the expected information, which needs enough cases
// of each truth class in the categories. A verdict for one size of one
// model: values in, a verdict out, nothing printed, reentrant.
//
// Method. Two ways in which a small study falls short of the prediction are
// estimated from the cell probabilities p0 (actually negative) and p1
// (actually positive) at the study's N0 and N1 cases:
//
// 1. Studies that the fit cannot use. A simulated study that gives no fit
//    counts as not rejecting, so a fraction u of them lowers the power by
//    about u times the power. u is estimated as the sum of
//    - a short scale: on a condition with 3 categories, the chance that one
//      kind of case misses one of them, (1 - p)^N for each kind and
//      category; its two cutoffs then leave that kind's curve with no
//      interior maximum (an empty category of a longer scale is merged with
//      its neighbour and costs next to nothing: 10 x 10 categories at 35 +
//      35 cases, where 8 % of the studies have one, keep their power);
//    - a correlation at +-1: the chance that every case of one kind falls on
//      one chain of cells that X and Y order alike (no two cases that the two
//      conditions rank in opposite orders, or, for a negative correlation, in
//      the same order); the likelihood then rises all the way to r = +1 (-1),
//      as it did in every such simulated study. The chance is taken as m^N
//      for the heaviest such chain, of total cell probability m (a
//      longest-path recursion over the table): a lower bound, found within
//      15 % of the share of such studies (0.156 against 0.149 of the studies
//      not fitted for r = 0.98 on 5 x 5 categories at 100 + 100).
//    These two are the ways of failing that simulation shows to be inherent
//    in the data rather than in the fitting; their sum came within 0.01 of
//    the fraction of simulated studies not fitted where they were the cause
//    (3 x 3 at 50 + 50: 0.032 against 0.033; r = 0.99 at 250 + 250: 0.083
//    against 0.085).
// 2. Estimates far from normal. The estimate of B is the least normal of the
//    curve parameters at small sizes (a ratio of spreads, skewed when
//    imprecise), and the bivariate and TPF tests rest on it; its relative
//    standard error SE(B) / B, the standard error of log B, is taken from the
//    inverse expected information for the N0 and N1 cases.
//
// Accuracy and precision: u is an estimate, good to about 0.01 to 0.03 of
// the fraction where it matters; everything is double precision.
//
// Rule: the prediction may be optimistic when u is 0.03 or more (a power of
// .8 lowered by .025 or more) or when SE(B) / B exceeds 0.32 for X or Y.
// Calibrated on predicted against simulated power (deruvive-plan simulate,
// 2000 studies a size, seed 1, alpha .05, the approximate method) for 20
// studies of 3 to 10 categories, spread and thin FPFs, correlations up to
// 0.99 and ratios 0.3 to 3, at sizes of 12 to 400 negative cases with Y's
// curve set so that the bivariate test has a predicted power of .8 (and, for
// 9 of them, .5) there; then checked on 90 studies drawn at random. Among
// them (predicted / simulated power of the bivariate test, u, SE(B) / B):
//
//   study                              cases     power         u      SE/B  flagged
//   5 x 5, FPFs .05 .2 .4 .7           100+100   .800 / .781   0.000  0.18  no
//                                       35+35    .800 / .792   0.000  0.30  no
//                                       20+20    .800 / .733   0.002  0.40  yes
//   10 x 10, FPFs .05 to .8             35+35    .800 / .799   0.000  0.28  no
//                                       12+12    .800 / .642   0.019  0.49  yes
//   5 x 5, thin ends (FPFs .005 .05)   350+350   .800 / .801   0.000  0.10  no
//                                       35+35    .800 / .770   0.000  0.32  no
//                                       20+20    .800 / .665   0.001  0.42  yes
//   thin pilot (FPFs .004, .003; r      350+350   .999 / .997   0.000  0.09  no
//     .85 and .965)                     35+35    .808 / .551   0.25   0.29  yes
//   4 x 3 (examples/STUDY1.DAT)        100+100   .583 / .576   0.000  0.23  no
//                                       50+50    .311 / .225   0.002  0.33  yes
//   3 x 3, FPFs .2 .5                   75+75    .800 / .772   0.006  0.31  no
//                                       50+50    .800 / .718   0.032  0.37  yes
//   5 x 5, r .98                       150+150   .890 / .879   0.040  0.14  yes
//                                      100+100   .800 / .680   0.156  0.18  yes
//
// (examples/STUDY1.DAT from 10000 studies a size.) A size counts as short
// when simulation fell below the prediction of any of the three tests by
// more than .05, as sound when it came within .03. Of the structured
// studies' 76 short sizes the rule flagged 72 (it missed four, all at a
// power of .5, short by .05 to .08, with SE/B of .28 to .32 and u below
// .03), and 3 of their 119 sound ones (r = .98 at 150 + 150, whose 3.5 %
// of studies not fitted cost .016, run twice, and 10 x 10 at 25 + 25 at a
// power of .5).
//
// The check is a screen, not a proof. On 90 studies drawn at random (4 to
// 10 categories, FPFs from .001 to .9, curves, correlations up to .97 and
// ratios from 0.3 to 3) it flagged 62 of 115 short sizes and 6 of 116 sound
// ones. What it does not see: a curve whose slope rests on the few cases of
// one kind in a thin end category when the next cutoff is far from it (a
// top FPF below .01 with the next at .3 or more), where the estimates stay
// skewed up to several hundred cases (36 of the sizes missed, short by .05
// to .35); and studies that the fit gives up on for other reasons (17).
// There simulation can fall short of a prediction that the rule passes.
//
// Special values: a model that cannot be evaluated, or whose information at
// the size is not positive definite (its power is not computable either),
// gives a verdict with `checked` false and `optimistic` false.
#pragma once

#include <vector>

#include "exact/model.h"
#include "planning/planning.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::planning {

inline constexpr double kMostUnusableStudies = 0.03;
inline constexpr double kLargestBRelativeError = 0.32;

struct LargeSampleVerdict {
  bool checked = false;
  bool optimistic = false;  // the prediction may be optimistic at this size
  // The estimated fraction of studies the fit cannot use, and its parts.
  double unusable = 0;
  double shortScaleMiss = 0;
  double correlationAtBound = 0;
  // The category of a 3-category scale (0-based) most likely to be missed,
  // its condition, the kind of case that misses it, and the chance.
  Condition missCondition = Condition::kX;
  int missCategoryIndex = 0;
  CaseKind missKind = CaseKind::kNegative;
  double likeliestMiss = 0;
  // The kind of case whose correlation most likely runs to a bound, the
  // bound's sign and the chance.
  CaseKind correlationKind = CaseKind::kNegative;
  int correlationSign = 1;
  double likeliestCorrelation = 0;
  // The larger of SE(B) / B of X and of Y, and its condition.
  double bRelativeError = 0;
  Condition bCondition = Condition::kX;
};

// The verdict for a study of `negativeCases` and `positiveCases` cases from
// `model`.
LargeSampleVerdict CheckLargeSample(const exact::ModelParameters& model, int negativeCases,
                                    int positiveCases);

// The sizes among `negativeCases` (with the positive cases that `method`
// counts at the model's ratio) at which the prediction may be
// optimistic, in increasing order, and the verdict at the largest of them;
// sizes the model cannot describe (they get no power) are left out. Every
// part of the verdict falls as the cases grow (more cases of both kinds fill
// every category, and the information only grows), so the flagged sizes are
// those up to a limit, found by bisection over the sorted sizes.
struct OptimisticSizes {
  std::vector<int> negativeCases;
  int largestPositiveCases = 0;
  LargeSampleVerdict largest;
};

OptimisticSizes FindOptimisticSizes(const Model& model, Method method,
                                    const std::vector<int>& negativeCases);

}  // namespace deruvive::planning

// The model's values from the terms a study is planned in: the area under
// each ROC curve, the prevalence of the condition among the cases, the total
// number of cases, and a default placement of the cutoffs when only the
// number of categories is known.
//
// Method:
//   area       A = sqrt(1 + B^2) Phi^-1(AUC), the binormal area
//              AUC = Phi(A / sqrt(1 + B^2)) solved for A (Dorfman and Alf
//              1969; Swets 1986), in double precision with Boost.Math's
//              normal quantile; the model then holds A as a 32-bit float.
//   prevalence R = P / (1 - P), actually positive per actually negative case.
//   totals     the number of actually negative cases N0 whose study, with
//              the positive cases StudyOf counts for it, has the total asked
//              for; see NegativeCasesForTotal.
//   cutoffs    equal shares of all cases: the K - 1 cutoffs that split the
//              mixture (1 - P) N(0, 1) + P N(A/B, 1/B^2) of the latent
//              ratings into K parts of probability 1/K each, each found by
//              the TOMS 748 root finder (Alefeld, Potra and Shi 1995) in the
//              bracket the two component quantiles give.
//
// Accuracy: the area's A is exact in double to a few units in the last place;
// held as a float and read back as its typed decimal (as the exact method
// reads it), the area it gives differs from the AUC asked for by less than
// 3E-8 (at most 0.242 x 2^-23: phi(z) z is at most 0.242). The cutoffs are
// solved to the last bits of a double.
//
// Special values: an AUC of 0.5 gives A = 0; an AUC below 0.5 a negative A.
// No function here checks its arguments beyond its stated preconditions: the
// options that call them check the values first.
#pragma once

#include <vector>

#include "model/model.h"

namespace deruvive::model {

// 'A' of the binormal curve with area `area` (0 < area < 1) and 'B' `b` (> 0).
double BinormalAOfArea(double area, double b);

// The area under the curve as the exact method evaluates it: from the typed
// decimals of the curve's 32-bit 'A' and 'B'.
double AreaOf(const Curve& curve);

// Actually positive per actually negative case at prevalence `p` (0 < p < 1).
double RatioOfPrevalence(double p);
// The prevalence of the model's 32-bit ratio, R / (1 + R), in double from
// the ratio's typed decimal.
double PrevalenceOf(float ratio);

// The K - 1 FPFs (increasing) whose cutoffs split all cases, at prevalence
// `prevalence`, into `categories` parts of equal probability under the curve
// (`a`, `b`): the FPF of cutoff c is Phi(-c). Preconditions: b > 0,
// 0 <= prevalence <= 1, categories >= 2.
std::vector<double> EqualShareFpfs(double a, double b, double prevalence, int categories);

// The study of `total` cases in all: the number of actually negative cases
// N0 whose total N0 + N1, with N1 counted as StudyOf counts it by `method`,
// equals `total`; where no N0 gives that total (an odd total at a ratio of 1,
// say), the N0 whose total is nearest, the larger of two equally near. The
// counts step by at least one case per negative case, so every total in
// reach is met whenever some N0 meets it. N0 is at most kLargestSearchedSize;
// a `total` that needs more gives negativeCases 0.
StudySize StudyOfTotal(const Model& model, Method method, int total);

}  // namespace deruvive::model

// The parameters of the bivariate binormal rating model and their order.
//
// Conditions X and Y rate every case on KX and KY ordered categories (3 to
// 10). For an actually negative case the latent ratings (U, V) are standard
// bivariate normal with correlation rNegative; for an actually positive case
// (bX U - aX, bY V - aY) is standard bivariate normal with correlation
// rPositive. A case is in category I of X (0-based, I = 0..KX-1) when
// c(I-1) < U <= c(I), with c(-1) = -inf, c(KX-1) = +inf and c(0..KX-2) the
// finite cutoffs cutoffX[0..KX-2], increasing; likewise Y with cutoffY.
// The binormal ROC curve of X has TPF Phi(aX - bX c) at the cutoff c of
// FPF 1 - Phi(c), and area Phi(aX / sqrt(1 + bX^2)).
//
// Every index in this library is 0-based. The parameter vector, n = KX + KY + 4
// (10 to 24) entries:
//   0 aX, 1 bX, 2 aY, 3 bY, 4 rNegative, 5 rPositive,
//   6 + m           cutoff m of X, m = 0..KX-2,
//   5 + KX + n      cutoff n of Y, n = 0..KY-2.
#pragma once

#include <array>
#include <span>

#include "exact/linear_algebra.h"
#include "exact/status.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::exact {

inline constexpr int kMaxCutoffs = kMaxCategories - 1;

inline constexpr int kIndexAX = 0;
inline constexpr int kIndexBX = 1;
inline constexpr int kIndexAY = 2;
inline constexpr int kIndexBY = 3;
inline constexpr int kIndexRNegative = 4;
inline constexpr int kIndexRPositive = 5;

constexpr int CutoffXIndex(int m) {
  return 6 + m;
}
constexpr int CutoffYIndex(int categoriesX, int n) {
  return 5 + categoriesX + n;
}

// The binormal A and B of both conditions.
struct CurveParameters {
  double aX = 0, bX = 1, aY = 0, bY = 1;
};

struct ModelParameters {
  double aX = 0, bX = 1, aY = 0, bY = 1;
  double rNegative = 0, rPositive = 0;
  int categoriesX = kMinCategories, categoriesY = kMinCategories;
  std::array<double, kMaxCutoffs> cutoffX{};  // [0..KX-2], increasing
  std::array<double, kMaxCutoffs> cutoffY{};  // [0..KY-2], increasing
};

// The cutoffs from the operating points: K - 1 FPFs per condition, in
// increasing order; the FPF f gives the cutoff Phi^-1(1 - f), so the smallest
// FPF gives the largest cutoff. Unsuitable FPFs (outside (0, 1), not
// increasing, more than 9) give a model that CheckDomain rejects.
ModelParameters FromFpfs(const CurveParameters& curves, double rNegative, double rPositive,
                         std::span<const double> fpfX, std::span<const double> fpfY);

// The domain of this library's functions: kOk, or kInvalidParameters for
// categories outside 3..10, a value not finite, bX or bY not positive, |r|
// not below 1, cutoffs not strictly increasing. A precondition that every
// function here checks for itself, not the rules of the model: those are
// defined once, in evaluation/validation.h, and a model::Model holds to them
// (a 32-bit correlation below 0.999999, FPFs in (0, 1)); a fit's iterates
// need only stay where the probabilities can be computed.
Status CheckDomain(const ModelParameters& model);

CurveParameters CurvesOf(const ModelParameters& model);
Vector ToParameterVector(const ModelParameters& model);
ModelParameters FromParameterVector(const Vector& theta, int categoriesX, int categoriesY);

}  // namespace deruvive::exact

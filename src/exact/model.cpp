/*
 * Builds ModelParameters from operating points, checks them, and converts them to and from the
 * flat parameter vector. FromFpfs and FromParameterVector do not report bad input; they leave it
 * in the model, where CheckDomain finds it. The category counts fix the vector's layout, so both
 * directions need the same counts.
 */
#include "exact/model.h"

#include <cmath>
#include <cstddef>

#include "exact/normal.h"

namespace deruvive::exact {
namespace {

// cutoffs[K-2-i] = Phi^-1(1 - fpf[i]); more than kMaxCutoffs FPFs leave the
// cutoffs alone and make K too large to validate.
int CutoffsFromFpfs(std::span<const double> fpfs, std::array<double, kMaxCutoffs>& cutoffs) {
  const int count = static_cast<int>(fpfs.size());
  if (count > kMaxCutoffs) return count + 1;
  for (int i = 0; i < count; ++i) {
    // FPFs 0.1, 0.2, 0.5 fill slots 2, 1, 0 with about 1.28, 0.84, 0, so rising FPFs give rising
    // cutoffs.
    cutoffs[count - 1 - i] = NormalUpperQuantile(fpfs[i]);
  }
  return count + 1;
}

bool CutoffsValid(const std::array<double, kMaxCutoffs>& cutoffs, int categories) {
  for (int m = 0; m + 1 < categories; ++m) {
    const double c = cutoffs[m];
    if (!std::isfinite(c)) return false;
    // Equal cutoffs fail too, so a repeated FPF is rejected here.
    if (m > 0 && !(c > cutoffs[m - 1])) return false;
  }
  return true;
}

bool CategoriesValid(int categories) {
  return categories >= kMinCategories && categories <= kMaxCategories;
}

}  // namespace

ModelParameters FromFpfs(const CurveParameters& curves, double rNegative, double rPositive,
                         std::span<const double> fpfX, std::span<const double> fpfY) {
  ModelParameters model;
  model.aX = curves.aX;
  model.bX = curves.bX;
  model.aY = curves.aY;
  model.bY = curves.bY;
  model.rNegative = rNegative;
  model.rPositive = rPositive;
  model.categoriesX = CutoffsFromFpfs(fpfX, model.cutoffX);
  model.categoriesY = CutoffsFromFpfs(fpfY, model.cutoffY);
  return model;
}

Status CheckDomain(const ModelParameters& model) {
  // The category checks come first: && stops there, so CutoffsValid never indexes past the cutoff
  // arrays. A NaN correlation fails because its comparison with 1 is false.
  const bool valid = CategoriesValid(model.categoriesX) && CategoriesValid(model.categoriesY) &&
                     std::isfinite(model.aX) && std::isfinite(model.aY) &&
                     std::isfinite(model.bX) && std::isfinite(model.bY) && model.bX > 0.0 &&
                     model.bY > 0.0 && std::fabs(model.rNegative) < 1.0 &&
                     std::fabs(model.rPositive) < 1.0 &&
                     CutoffsValid(model.cutoffX, model.categoriesX) &&
                     CutoffsValid(model.cutoffY, model.categoriesY);
  return valid ? Status::kOk : Status::kInvalidParameters;
}

CurveParameters CurvesOf(const ModelParameters& model) {
  return {model.aX, model.bX, model.aY, model.bY};
}

Vector ToParameterVector(const ModelParameters& model) {
  const int kx = model.categoriesX;
  const int ky = model.categoriesY;
  Vector theta = ZeroVector(ParameterCount(kx, ky));
  theta[kIndexAX] = model.aX;
  theta[kIndexBX] = model.bX;
  theta[kIndexAY] = model.aY;
  theta[kIndexBY] = model.bY;
  theta[kIndexRNegative] = model.rNegative;
  theta[kIndexRPositive] = model.rPositive;
  for (int m = 0; m + 1 < kx; ++m) theta[CutoffXIndex(m)] = model.cutoffX[m];
  for (int n = 0; n + 1 < ky; ++n) {
    // For KX = 3 and KY = 4, X's cutoffs take entries 6 and 7, and Y's take 8 to 10.
    theta[CutoffYIndex(kx, n)] = model.cutoffY[n];
  }
  return theta;
}

ModelParameters FromParameterVector(const Vector& theta, int categoriesX, int categoriesY) {
  ModelParameters model;
  model.aX = theta[kIndexAX];
  model.bX = theta[kIndexBX];
  model.aY = theta[kIndexAY];
  model.bY = theta[kIndexBY];
  model.rNegative = theta[kIndexRNegative];
  model.rPositive = theta[kIndexRPositive];
  model.categoriesX = categoriesX;
  model.categoriesY = categoriesY;
  // The loops below would overrun the arrays with counts out of range. The counts are already
  // stored, so CheckDomain rejects the returned model.
  if (!CategoriesValid(categoriesX) || !CategoriesValid(categoriesY)) return model;
  for (int m = 0; m + 1 < categoriesX; ++m) {
    model.cutoffX[m] = theta[CutoffXIndex(m)];
  }
  for (int n = 0; n + 1 < categoriesY; ++n) {
    model.cutoffY[n] = theta[CutoffYIndex(categoriesX, n)];
  }
  return model;
}

}  // namespace deruvive::exact

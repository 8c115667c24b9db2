/*
 * Builds the parameter and cutoff records that tests hand to the code under test. Curves and
 * correlations are written straight into the fields, while the ratio and the category counts go
 * through the setters, which keep the dependent fields in step. One helper places FPFs and cutoffs
 * alike from slot 2 on, so both use the same boundary numbers.
 */
#include "support/parameters.h"

#include <cassert>
#include <cstddef>

namespace deruvive::support {
namespace {

// slots 2..K = the values in the order given, K - 1 of them; the borders are
// left as they are.
template <typename Values>
void FillFromSlotTwo(FpfArray& slots, const Values& values) {
  // K - 1 values end in slot K, just below the upper border at K + 1; a longer list would not fit
  // the largest category count.
  assert(values.size() <= kMaxCategories - 1);
  std::size_t slot = 2;
  for (const float value : values) slots[slot++] = value;
}

void SetCurves(RunParameters& p, float aX, float bX, float aY, float bY, float rNegative,
               float rPositive) {
  p.aX = aX;
  p.bX = bX;
  p.aY = aY;
  p.bY = bY;
  p.rNegative = rNegative;
  p.rPositive = rPositive;
}

}  // namespace

RunParameters MakeParameters(float aX, float bX, float aY, float bY, float rNegative,
                             float rPositive, float ratio, std::initializer_list<float> fpfX,
                             std::initializer_list<float> fpfY) {
  RunParameters p;
  SetCurves(p, aX, bX, aY, bY, rNegative, rPositive);
  SetRatio(p, ratio);
  // There is one category more than there are values: the FPFs 0.1, 0.3 and 0.6 give K = 4 and
  // fill slots 2 to 4.
  SetCategoriesX(p, static_cast<int32_t>(fpfX.size()) + 1);
  FillFromSlotTwo(p.fpfX, fpfX);
  SetCategoriesY(p, static_cast<int32_t>(fpfY.size()) + 1);
  FillFromSlotTwo(p.fpfY, fpfY);
  return p;
}

RunParameters ExampleParameters() {
  return MakeParameters(1.5f, 0.8f, 1.2f, 1.1f, 0.3f, 0.5f, 1.0f, {0.1f, 0.3f, 0.6f}, {0.2f, 0.5f});
}

RunParameters MakeCurveParameters(float aX, float bX, float aY, float bY, float rNegative,
                                  float rPositive, int32_t categoriesX, int32_t categoriesY) {
  RunParameters p;
  SetCurves(p, aX, bX, aY, bY, rNegative, rPositive);
  SetRatio(p, 1.0f);
  SetCategoriesX(p, categoriesX);
  SetCategoriesY(p, categoriesY);
  return p;
}

CutoffSet MakeCutoffs(const std::vector<float>& cutoffsX, const std::vector<float>& cutoffsY) {
  CutoffSet cutoffs;
  FillFromSlotTwo(cutoffs.cutoffX, cutoffsX);
  FillFromSlotTwo(cutoffs.cutoffY, cutoffsY);
  return cutoffs;
}

}  // namespace deruvive::support

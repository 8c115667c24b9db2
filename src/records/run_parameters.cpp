/*
 * Sets a chosen value together with the fields derived from it, so that the two cannot drift
 * apart.
 */
#include "records/run_parameters.h"

namespace deruvive {
namespace {

// With k = 5 this gives 4, 6 and 3, and fpf[6] = 1; slots 2..k stay untouched.
void SetCounts(int32_t k, int32_t& categories, int32_t& nCuts, int32_t& nBounds, int32_t& nGaps,
               FpfArray& fpf) {
  categories = k;
  nCuts = k - 1;
  nBounds = k + 1;
  nGaps = k - 2;
  fpf[1] = 0.0f;
  fpf[static_cast<std::size_t>(k + 1)] = 1.0f;
}

}  // namespace

void SetCategoriesX(RunParameters& p, int32_t k) {
  SetCounts(k, p.categoriesX, p.nCutsX, p.nBoundsX, p.nGapsX, p.fpfX);
}

void SetCategoriesY(RunParameters& p, int32_t k) {
  SetCounts(k, p.categoriesY, p.nCutsY, p.nBoundsY, p.nGapsY, p.fpfY);
}

void SetRatio(RunParameters& p, float ratio) {
  p.ratio = ratio;
  p.ratioNotOne = ratio == 1.0f ? 0 : 1;
}

}  // namespace deruvive

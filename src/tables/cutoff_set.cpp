// The cutoffs of both rating scales from the assumed operating points.
//
// A cutoff c on the negative-case axis has the false-positive fraction
// 1 - Phi(c), so c = -Phi^-1(FPF), with Phi^-1 the quantile approximation of
// Abramowitz and Stegun 26.2.23. The smallest FPF gives the largest cutoff:
// FPF slot I goes to cutoff slot K + 2 - I. The entry admits only FPFs strictly
// between 0 and 1, so the quantile always succeeds; the FPFs are not reordered.
#include <array>
#include <cstddef>

#include "numeric/normal.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// cutoff(K + 2 - I) = -Phi^-1(fpf(I)) for I = 2..K; the border slots 1 and K + 1
// keep their 0.
void DeriveScale(int32_t categories, const FpfArray& fpf,
                 std::array<float, kMaxCategories + 2>& cutoff) {
  for (int32_t i = 2; i <= categories; ++i) {
    const float x = NormalQuantile(fpf[static_cast<std::size_t>(i)]).x;
    cutoff[static_cast<std::size_t>(categories + 2 - i)] = -x;
  }
}

}  // namespace

CutoffSet DeriveCutoffsFromFpf(const RunParameters& parameters) {
  CutoffSet cutoffs;
  DeriveScale(parameters.categoriesX, parameters.fpfX, cutoffs.cutoffX);
  DeriveScale(parameters.categoriesY, parameters.fpfY, cutoffs.cutoffY);
  return cutoffs;
}

}  // namespace deruvive

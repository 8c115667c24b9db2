#include "fit/empty_categories.h"

#include <array>

#include "exact/model.h"

namespace deruvive::fit {
namespace {

// Whether category `index` of X (byX) or of Y holds a case of either class.
bool Used(const exact::CellCounts& counts, bool byX, int index) {
  const int other = byX ? counts.categoriesY : counts.categoriesX;
  for (int k = 0; k < other; ++k) {
    const int I = byX ? index : k, J = byX ? k : index;
    if (counts.negative[I][J] != 0.0 || counts.positive[I][J] != 0.0) return true;
  }
  return false;
}

// The used categories of one condition in order, and how many there are.
struct Kept {
  std::array<int, kMaxCategories> category{};
  int count = 0;
};

Kept UsedCategories(const exact::CellCounts& counts, bool byX) {
  Kept kept;
  const int k = byX ? counts.categoriesX : counts.categoriesY;
  for (int i = 0; i < k; ++i) {
    if (Used(counts, byX, i)) kept.category[kept.count++] = i;
  }
  return kept;
}

}  // namespace

MergedCounts MergeEmptyCategories(const exact::CellCounts& counts) {
  MergedCounts merged;
  merged.counts = counts;
  const auto valid = [](int k) { return k >= kMinCategories && k <= kMaxCategories; };
  if (!valid(counts.categoriesX) || !valid(counts.categoriesY)) return merged;
  const Kept x = UsedCategories(counts, true);
  const Kept y = UsedCategories(counts, false);
  if (x.count < kMinCategories || y.count < kMinCategories) return merged;
  if (x.count == counts.categoriesX && y.count == counts.categoriesY) return merged;
  // An empty category holds no case: leaving it out is merging it with
  // either neighbour.
  exact::CellCounts& m = merged.counts;
  m = exact::CellCounts{};
  m.categoriesX = x.count;
  m.categoriesY = y.count;
  for (int I = 0; I < x.count; ++I) {
    for (int J = 0; J < y.count; ++J) {
      m.negative[I][J] = counts.negative[x.category[I]][y.category[J]];
      m.positive[I][J] = counts.positive[x.category[I]][y.category[J]];
    }
  }
  merged.mergedX = counts.categoriesX - x.count;
  merged.mergedY = counts.categoriesY - y.count;
  return merged;
}

}  // namespace deruvive::fit

#include "fit/fit_advice.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "exact/model.h"

namespace deruvive::fit {
namespace {

struct ConditionScale {
  bool byX;
  const Scale& scale;
  const char* name;       // "X"
  const char* mergeFlag;  // "--merge-x"
};

ConditionScale ConditionOf(const RatingsTable& table, int condition) {
  return condition == 0 ? ConditionScale{true, table.scaleX, "X", "--merge-x"}
                        : ConditionScale{false, table.scaleY, "Y", "--merge-y"};
}

// The cases of one class in category `category` of a condition.
double ClassCount(const exact::CellCounts& counts, const ConditionScale& c, bool positive,
                  int category) {
  double sum = 0.0;
  const int other = c.byX ? counts.categoriesY : counts.categoriesX;
  for (int k = 0; k < other; ++k) {
    const int I = c.byX ? category : k, J = c.byX ? k : category;
    sum += positive ? counts.positive[I][J] : counts.negative[I][J];
  }
  return sum;
}

bool HoldsBothKinds(const exact::CellCounts& counts, const ConditionScale& c, int category) {
  return ClassCount(counts, c, false, category) > 0.0 &&
         ClassCount(counts, c, true, category) > 0.0;
}

// The ratings of categories [first, last] of a condition, lowest to highest.
std::pair<int, int> RatingSpan(const ConditionScale& c, int first, int last) {
  int low = 0, high = 0;
  for (int k = first; k <= last; ++k) {
    const auto [a, b] = RatingsOfCategory(c.scale, k);
    low = low == 0 ? a : std::min(low, a);
    high = std::max(high, b);
  }
  return {low, high};
}

// "rated 4 or 5 of Y", "rated 1 of X", "rated 1 to 3 of X" for the ratings
// of the categories in `bits`.
std::string RatedText(const ConditionScale& c, unsigned bits) {
  std::vector<int> ratings;
  for (int k = 0; k < c.scale.categories; ++k) {
    if ((bits >> k & 1U) == 0) continue;
    const auto [a, b] = RatingsOfCategory(c.scale, k);
    for (int r = a; r <= b; ++r) ratings.push_back(r);
  }
  std::sort(ratings.begin(), ratings.end());
  std::string text = "rated " + std::to_string(ratings.front());
  for (std::size_t i = 1; i < ratings.size(); ++i) {
    text += (i + 1 == ratings.size() ? " or " : ", ") + std::to_string(ratings[i]);
  }
  return text + " of " + c.name;
}

// Whether the two classes' categories of a condition meet in one category at
// most (every actually negative case at or below it, every actually positive
// case at or above it, or the other way): then every merge keeps them so,
// and the likelihood rises towards an area of 1 whatever is merged.
bool Separates(const exact::CellCounts& counts, const ConditionScale& c) {
  int lowest[2] = {c.scale.categories, c.scale.categories}, highest[2] = {-1, -1};
  for (int k = 0; k < c.scale.categories; ++k) {
    for (int positive = 0; positive < 2; ++positive) {
      if (!(ClassCount(counts, c, positive != 0, k) > 0.0)) continue;
      lowest[positive] = std::min(lowest[positive], k);
      highest[positive] = std::max(highest[positive], k);
    }
  }
  return highest[0] <= lowest[1] || highest[1] <= lowest[0];
}

// Categories [first, last] of a condition, merged into one.
struct Span {
  int first = 0, last = -1;
};

// A run of consecutive categories that a class does not use, joined with
// the nearest neighbour that holds cases of both kinds (and what lies
// between); an empty span when there is none.
Span MergeFor(const exact::CellCounts& counts, const ConditionScale& c, int first, int last) {
  Span best;
  for (int below = first - 1; below >= 0; --below) {
    if (HoldsBothKinds(counts, c, below)) {
      best = {below, last};
      break;
    }
  }
  for (int above = last + 1; above < c.scale.categories; ++above) {
    if (!HoldsBothKinds(counts, c, above)) continue;
    if (best.first > best.last || above - first < best.last - best.first) best = {first, above};
    break;
  }
  return best;
}

// The merges of one condition that join every run of `bits` (categories
// that a class does not use) with a neighbour holding both kinds, spans that
// share a category joined into one, as the merge option reads them; "" when
// a run has no such neighbour or the merges leave fewer than 3 categories.
std::string MergesFor(const exact::CellCounts& counts, const ConditionScale& c, unsigned bits) {
  std::vector<Span> spans;
  for (int first = 0; first < c.scale.categories; ++first) {
    if ((bits >> first & 1U) == 0) continue;
    int last = first;
    while (last + 1 < c.scale.categories && (bits >> (last + 1) & 1U) != 0) ++last;
    const Span span = MergeFor(counts, c, first, last);
    if (span.first > span.last) return "";
    spans.push_back(span);
    first = last;
  }
  std::sort(spans.begin(), spans.end(), [](Span a, Span b) { return a.first < b.first; });
  std::vector<Span> joined;
  for (const Span& span : spans) {
    if (!joined.empty() && span.first <= joined.back().last) {
      joined.back().last = std::max(joined.back().last, span.last);
    } else {
      joined.push_back(span);
    }
  }
  int left = c.scale.categories;
  std::string text;
  for (const Span& span : joined) {
    left -= span.last - span.first;
    const auto [low, high] = RatingSpan(c, span.first, span.last);
    text += (text.empty() ? "" : " ") + std::string(c.mergeFlag) + " " + std::to_string(low) +
            (high == low + 1 ? "," : "-") + std::to_string(high);
  }
  return left < kMinCategories ? "" : text;
}

}  // namespace

std::string EmptiedCategoriesAdvice(const RatingsTable& table, const EmptiedCategories& emptied) {
  std::string what, merges;
  bool separated = false;
  for (int condition = 0; condition < 2; ++condition) {
    const ConditionScale c = ConditionOf(table, condition);
    const unsigned bits = emptied.bits[0][condition] | emptied.bits[1][condition];
    if (bits == 0) continue;
    for (int positive = 0; positive < 2; ++positive) {
      const unsigned own = emptied.bits[positive][condition];
      if (own == 0) continue;
      what += std::string(what.empty() ? "" : "; ") + "no actually " +
              (positive != 0 ? "positive" : "negative") + " case is " + RatedText(c, own);
    }
    const std::string conditionMerges =
        Separates(table.counts, c) ? "" : MergesFor(table.counts, c, bits);
    if (conditionMerges.empty()) separated = true;
    merges += (merges.empty() ? "" : " ") + conditionMerges;
  }
  const std::string text =
      "the likelihood has no maximum inside the parameter space: the fit drives to 0 the "
      "probability of ratings that a class never uses (" +
      what + ").\n";
  if (separated) {
    return text +
           "The ratings separate the actually negative from the actually positive cases almost "
           "perfectly (an area near 1): no merge of categories gives a fit. Rating more cases, or "
           "planning from assumed values, may help.";
  }
  return text +
         "Merging them with a neighbour that holds cases of both kinds may give a fit: " + merges +
         ".";
}

}  // namespace deruvive::fit

/*
 * Checks one parameter set from its curves through its correlations and ratio to the category data
 * of X and then Y, stopping at the first broken rule. The result pairs the item at fault with the
 * rule it breaks, and the Describe functions turn each half into words. The one-value predicates
 * carry the numeric limits, so the check of a whole set and a check of a single value cannot drift
 * apart. Within a condition the category count is settled first, because the later checks use it
 * as an index.
 */
#include "evaluation/validation.h"

#include <cmath>
#include <cstddef>

namespace deruvive {
namespace {

ParameterProblem Problem(ParameterField field, ParameterRule rule) {
  return {CoreStatus::kInvalidParameter, field, rule};
}

// For k = 5 the set must hold 4 cuts, 6 bounds and 3 gaps, with fpf[1] = 0 and fpf[6] = 1 as the
// borders around the interior fractions fpf(2..5). The borders are compared exactly. k must
// already be in range, since k + 1 indexes fpf.
bool CountsAgree(int32_t k, int32_t nCuts, int32_t nBounds, int32_t nGaps, const FpfArray& fpf) {
  return nCuts == k - 1 && nBounds == k + 1 && nGaps == k - 2 && fpf[1] == 0.0f &&
         fpf[static_cast<std::size_t>(k + 1)] == 1.0f;
}

// The FPFs fpf(2..K): each in (0, 1), then strictly increasing.
ParameterRule FpfRule(const FpfArray& fpf, int32_t k) {
  // The range pass finishes before the order pass starts, so 0.3, 0.2, 1.5 is reported as
  // kFractionRange although its first fault in sequence is one of order.
  for (int32_t i = 2; i <= k; ++i) {
    if (!IsValidFpf(fpf[static_cast<std::size_t>(i)])) return ParameterRule::kFractionRange;
  }
  // Starts at 3 because fpf(2) has only the border before it. Equal neighbours fail as well.
  for (int32_t i = 3; i <= k; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (!(fpf[at - 1] < fpf[at])) return ParameterRule::kIncreasing;
  }
  return ParameterRule::kNone;
}

ParameterProblem CheckCondition(int32_t k, int32_t nCuts, int32_t nBounds, int32_t nGaps,
                                const FpfArray& fpf, ParameterField categoriesField,
                                ParameterField fpfField) {
  if (!IsValidCategoryCount(k)) return Problem(categoriesField, ParameterRule::kCategoryCount);
  if (!CountsAgree(k, nCuts, nBounds, nGaps, fpf)) {
    return Problem(categoriesField, ParameterRule::kDerivedCounts);
  }
  const ParameterRule rule = FpfRule(fpf, k);
  if (rule != ParameterRule::kNone) return Problem(fpfField, rule);
  return {};
}

}  // namespace

int DataFileLine(ParameterField field) {
  // Relies on the enumerators standing in line order from kNone = 0, so that kRatio gives 4.
  // Inserting or moving one changes the reported line numbers.
  return static_cast<int>(field);
}

const char* Describe(ParameterField field) {
  switch (field) {
    case ParameterField::kNone:
      return "no value";
    case ParameterField::kCurveX:
      return "the 'A' and 'B' values of condition X";
    case ParameterField::kCurveY:
      return "the 'A' and 'B' values of condition Y";
    case ParameterField::kCorrelations:
      return "the correlations of the actually negative and positive cases";
    case ParameterField::kRatio:
      return "the ratio of actually positive to actually negative cases";
    case ParameterField::kCategoriesX:
      return "the number of categories of condition X";
    case ParameterField::kFpfX:
      return "the false positive fractions of condition X";
    case ParameterField::kCategoriesY:
      return "the number of categories of condition Y";
    case ParameterField::kFpfY:
      return "the false positive fractions of condition Y";
  }
  // Reached only by a value that is no enumerator, such as a cast integer.
  return "unknown value";
}

const char* Describe(ParameterRule rule) {
  // Each text is a predicate that reads on from the text of a field. The limits are spelled out in
  // the words, so a change to kCorrelationLimit or to the category limits has to be made here too.
  switch (rule) {
    case ParameterRule::kNone:
      return "is valid";
    case ParameterRule::kFinite:
      return "must be finite numbers";
    case ParameterRule::kPositiveB:
      return "must have a 'B' value greater than 0 ('B' is a ratio of standard deviations)";
    case ParameterRule::kCorrelationRange:
      return "must be greater than -1 and less than +1 (of magnitude below 0.999999)";
    case ParameterRule::kPositive:
      return "must be greater than 0";
    case ParameterRule::kCategoryCount:
      return "must be a whole number from 3 to 10";
    case ParameterRule::kFractionRange:
      return "must each be greater than 0 and less than 1";
    case ParameterRule::kIncreasing:
      return "must be in strictly increasing order";
    case ParameterRule::kDerivedCounts:
      return "disagrees with the counts derived from it";
  }
  return "breaks an unknown rule";
}

bool IsValidCurveValue(float value) {
  return std::isfinite(value);
}

bool IsValidCurveB(float value) {
  return value > 0.0f && std::isfinite(value);
}

bool IsValidCorrelation(float value) {
  // The last test is the strictest: 0.9999995 lies below 1 but is refused. NaN fails the
  // comparisons and is refused as well.
  return value > -1.0f && value < 1.0f && std::fabs(value) < kCorrelationLimit;
}

bool IsValidRatio(float value) {
  return value > 0.0f && std::isfinite(value);
}

bool IsValidCategoryCount(int value) {
  return value >= kMinCategories && value <= kMaxCategories;
}

bool IsValidFpf(float value) {
  return value > 0.0f && value < 1.0f;
}

ParameterProblem ValidateRunParameters(const RunParameters& p) {
  // Finiteness of bX is tested before its sign, so an infinite bX is reported as kFinite and bX =
  // -1 as kPositiveB.
  if (!IsValidCurveValue(p.aX) || !IsValidCurveValue(p.bX)) {
    return Problem(ParameterField::kCurveX, ParameterRule::kFinite);
  }
  if (!IsValidCurveB(p.bX)) return Problem(ParameterField::kCurveX, ParameterRule::kPositiveB);
  if (!IsValidCurveValue(p.aY) || !IsValidCurveValue(p.bY)) {
    return Problem(ParameterField::kCurveY, ParameterRule::kFinite);
  }
  if (!IsValidCurveB(p.bY)) return Problem(ParameterField::kCurveY, ParameterRule::kPositiveB);
  if (!IsValidCorrelation(p.rNegative) || !IsValidCorrelation(p.rPositive)) {
    return Problem(ParameterField::kCorrelations, ParameterRule::kCorrelationRange);
  }
  if (!IsValidRatio(p.ratio)) return Problem(ParameterField::kRatio, ParameterRule::kPositive);
  // The flag must be exactly 0 for a ratio of 1 and exactly 1 for another ratio; a flag of 2 is
  // refused in both cases.
  if (p.ratioNotOne != (p.ratio == 1.0f ? 0 : 1)) {
    return Problem(ParameterField::kRatio, ParameterRule::kDerivedCounts);
  }
  const ParameterProblem x = CheckCondition(p.categoriesX, p.nCutsX, p.nBoundsX, p.nGapsX, p.fpfX,
                                            ParameterField::kCategoriesX, ParameterField::kFpfX);
  // A problem in X hides those in Y; once X passes, the result for Y is the result for the set.
  if (!x.ok()) return x;
  return CheckCondition(p.categoriesY, p.nCutsY, p.nBoundsY, p.nGapsY, p.fpfY,
                        ParameterField::kCategoriesY, ParameterField::kFpfY);
}

}  // namespace deruvive

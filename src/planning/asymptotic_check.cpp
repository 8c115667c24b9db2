#include "planning/asymptotic_check.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "exact/cell_model.h"
#include "exact/likelihood.h"
#include "exact/linear_algebra.h"
#include "planning/planning.h"

namespace deruvive::planning {
namespace {

using CategoryProbabilities = std::array<double, kMaxCategories>;

// The category probabilities of X and of Y for each kind of case.
struct Margins {
  CategoryProbabilities negativeX{}, positiveX{}, negativeY{}, positiveY{};
};

Margins MarginsOf(const exact::CellModel& cells) {
  Margins m;
  for (int i = 0; i < cells.categoriesX; ++i) {
    for (int j = 0; j < cells.categoriesY; ++j) {
      const double p0 = cells.negative[i][j].probability;
      const double p1 = cells.positive[i][j].probability;
      m.negativeX[i] += p0;
      m.negativeY[j] += p0;
      m.positiveX[i] += p1;
      m.positiveY[j] += p1;
    }
  }
  return m;
}

// (1 - p)^n, the chance that none of n cases falls where each falls with p.
double NoneIn(double p, int n) {
  return std::pow(std::max(0.0, 1.0 - p), n);
}

// The short-scale part of one condition: on 3 categories, the chance that
// one kind of case misses one of them.
void AddShortScaleMisses(const CategoryProbabilities& negative,
                         const CategoryProbabilities& positive, int categories, Condition condition,
                         int n0, int n1, LargeSampleVerdict& v) {
  if (categories != kMinCategories) return;
  for (int k = 0; k < categories; ++k) {
    for (const CaseKind kind : {CaseKind::kNegative, CaseKind::kPositive}) {
      const double miss =
          kind == CaseKind::kNegative ? NoneIn(negative[k], n0) : NoneIn(positive[k], n1);
      v.shortScaleMiss += miss;
      if (miss > v.likeliestMiss) {
        v.likeliestMiss = miss;
        v.missCondition = condition;
        v.missCategoryIndex = k;
        v.missKind = kind;
      }
    }
  }
}

// The total probability of the heaviest chain of cells that X and Y order
// alike (sign +1: I <= I' with J <= J'; sign -1: with J >= J'), by the
// recursion best(I, J) = p(I, J) + the heaviest chain ending at or before
// (I - 1, J) or (I, J - 1).
double HeaviestChain(const exact::CellGrid& grid, int categoriesX, int categoriesY, int sign) {
  std::array<std::array<double, kMaxCategories>, kMaxCategories> upTo{};
  for (int i = 0; i < categoriesX; ++i) {
    for (int j = 0; j < categoriesY; ++j) {
      const int column = sign > 0 ? j : categoriesY - 1 - j;
      const double before = std::max(i > 0 ? upTo[i - 1][j] : 0.0, j > 0 ? upTo[i][j - 1] : 0.0);
      upTo[i][j] = std::max(before, grid[i][column].probability + before);
    }
  }
  return upTo[categoriesX - 1][categoriesY - 1];
}

using ChainTable = std::array<std::array<double, 2>, 2>;

// [kind][sign]: kind 0 negative, 1 positive; sign 0 for +1, 1 for -1.
ChainTable HeaviestChains(const exact::CellModel& cells) {
  ChainTable chain{};
  for (const int kind : {0, 1}) {
    const exact::CellGrid& grid = kind == 0 ? cells.negative : cells.positive;
    for (const int sign : {0, 1}) {
      chain[kind][sign] =
          HeaviestChain(grid, cells.categoriesX, cells.categoriesY, sign == 0 ? 1 : -1);
    }
  }
  return chain;
}

// The information per case, or the cells' failure.
exact::InformationPair InformationOf(const exact::CellModel& cells) {
  if (cells.status != exact::Status::kOk) return {cells.status, {}, {}};
  return exact::ExpectedInformationPerCase(cells);
}

// What every size of one model shares: its cells, margins, heaviest chains
// and information per case, formed once. Each member is built where it lies:
// the cells and the information are some 33 KB, which clearing first and
// copying in afterwards cost over half as much as the arithmetic of a one-size
// check. Nothing past the cells is formed when they failed.
struct ModelTables {
  explicit ModelTables(const exact::ModelParameters& parameters)
      : model(parameters),
        cells(exact::ComputeCellModel(parameters)),
        margins(cells.status == exact::Status::kOk ? MarginsOf(cells) : Margins{}),
        chain(cells.status == exact::Status::kOk ? HeaviestChains(cells) : ChainTable{}),
        perCase(InformationOf(cells)) {}

  // Whether the cells and the information per case could be formed.
  bool usable() const {
    return cells.status == exact::Status::kOk && perCase.status == exact::Status::kOk;
  }

  exact::ModelParameters model;
  exact::CellModel cells;
  Margins margins;
  ChainTable chain;
  exact::InformationPair perCase;
};

void AddCorrelationAtBound(const ModelTables& t, CaseKind kind, int cases, LargeSampleVerdict& v) {
  const int k = kind == CaseKind::kNegative ? 0 : 1;
  for (const int sign : {0, 1}) {
    const double chance = std::pow(t.chain[k][sign], cases);
    v.correlationAtBound += chance;
    if (chance > v.likeliestCorrelation) {
      v.likeliestCorrelation = chance;
      v.correlationKind = kind;
      v.correlationSign = sign == 0 ? 1 : -1;
    }
  }
}

// SE(B) / B of X and Y from the study's information; false when it is not
// positive definite.
bool AddBRelativeErrors(const ModelTables& t, int n0, int n1, LargeSampleVerdict& v) {
  const exact::CholeskyFactor factor =
      exact::CholeskyFactorOf(exact::StudyInformation(t.perCase, n0, n1));
  if (factor.status != exact::Status::kOk) return false;
  for (const Condition condition : {Condition::kX, Condition::kY}) {
    const int index = condition == Condition::kX ? exact::kIndexBX : exact::kIndexBY;
    exact::Vector unit = exact::ZeroVector(t.cells.parameterCount);
    unit[index] = 1.0;
    const double variance = exact::SolveFactored(factor, unit)[index];
    const double b = condition == Condition::kX ? t.model.bX : t.model.bY;
    const double relative = std::sqrt(variance) / b;
    if (!std::isfinite(relative)) return false;
    if (relative > v.bRelativeError) {
      v.bRelativeError = relative;
      v.bCondition = condition;
    }
  }
  return true;
}

LargeSampleVerdict VerdictAt(const ModelTables& t, int negativeCases, int positiveCases) {
  LargeSampleVerdict v;
  if (negativeCases < 1 || positiveCases < 1) return v;
  const Margins& m = t.margins;
  AddShortScaleMisses(m.negativeX, m.positiveX, t.cells.categoriesX, Condition::kX, negativeCases,
                      positiveCases, v);
  AddShortScaleMisses(m.negativeY, m.positiveY, t.cells.categoriesY, Condition::kY, negativeCases,
                      positiveCases, v);
  AddCorrelationAtBound(t, CaseKind::kNegative, negativeCases, v);
  AddCorrelationAtBound(t, CaseKind::kPositive, positiveCases, v);
  if (!AddBRelativeErrors(t, negativeCases, positiveCases, v)) return LargeSampleVerdict{};
  v.checked = true;
  v.unusable = v.shortScaleMiss + v.correlationAtBound;
  v.optimistic = v.unusable >= kMostUnusableStudies || v.bRelativeError > kLargestBRelativeError;
  return v;
}

}  // namespace

LargeSampleVerdict CheckLargeSample(const exact::ModelParameters& model, int negativeCases,
                                    int positiveCases) {
  const ModelTables t(model);
  if (!t.usable()) return LargeSampleVerdict{};
  return VerdictAt(t, negativeCases, positiveCases);
}

OptimisticSizes FindOptimisticSizes(const Model& model, Method method,
                                    const std::vector<int>& negativeCases) {
  // The distinct sizes the model can describe, in increasing order: the
  // others get no power at all.
  std::vector<StudySize> sizes;
  for (const int n : negativeCases) {
    const StudySize study = StudyOf(model, method, n);
    if (study.fault == StudyFault::kNone) sizes.push_back(study);
  }
  const auto byNegatives = [](const StudySize& a, const StudySize& b) {
    return a.negativeCases < b.negativeCases;
  };
  std::sort(sizes.begin(), sizes.end(), byNegatives);
  sizes.erase(std::unique(sizes.begin(), sizes.end(),
                          [](const StudySize& a, const StudySize& b) {
                            return a.negativeCases == b.negativeCases;
                          }),
              sizes.end());
  OptimisticSizes result;
  if (sizes.empty()) return result;
  const ModelTables t(ToExact(model));
  if (!t.usable()) return result;
  // sizes[0, flagged) are flagged, sizes[trusted, end) are not.
  std::size_t flagged = 0;
  std::size_t trusted = sizes.size();
  while (flagged < trusted) {
    const std::size_t middle = flagged + (trusted - flagged) / 2;
    const StudySize& study = sizes[middle];
    const LargeSampleVerdict v = VerdictAt(t, study.negativeCases, study.positiveCases);
    if (v.optimistic) {
      flagged = middle + 1;
      result.largest = v;
      result.largestPositiveCases = study.positiveCases;
    } else {
      trusted = middle;
    }
  }
  // The last flagged middle was sizes[trusted - 1], the largest flagged size.
  for (std::size_t i = 0; i < trusted; ++i) result.negativeCases.push_back(sizes[i].negativeCases);
  return result;
}

}  // namespace deruvive::planning

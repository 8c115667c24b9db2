#include "planning/planning.h"

#include <cmath>
#include <vector>

namespace deruvive::planning {
namespace {

bool Reaches(double power, double target) {
  return power >= target;  // false for NaN
}

// Why no size up to the limit reaches the target, from the power there: no
// power at all (a covariance that gives none, or a ratio so small that even
// the largest study has too few positive cases) is not computable.
SizeResult::Outcome NotReachedOutcome(const PowerModel& model, Method method, const Test& test,
                                      Alternative alternative, double largestPower, double margin) {
  if (std::isnan(largestPower)) return SizeResult::Outcome::kNotComputable;
  return model.DiffersInTestedDirection(method, test, alternative, margin)
             ? SizeResult::Outcome::kBeyondLimit
             : SizeResult::Outcome::kNoEffect;
}

// The powers of one test at one alpha by one method, each size evaluated once
// however many searches ask for it: the searches for several targets follow
// their own steps, and share every size their steps have in common (all of
// the doubling up to the smaller answer, and the bisection's first steps
// where the answers are near). Each study, and the exact method's covariance
// in it, comes from `cache`, which the searches of every test and alpha share.
class SearchedPowers {
 public:
  SearchedPowers(const PowerModel& model, Method method, const Test& test, Alternative alternative,
                 double alpha, double margin, StudyCache& cache)
      : model_(model),
        method_(method),
        query_(model, method, {test}, alternative, {alpha}, margin),
        cache_(cache) {}

  // The study of a size, as the query formed it for its power.
  StudySize Study(int negativeCases) {
    return CachedStudyOf(model_.model(), method_, negativeCases, cache_);
  }

  // A search evaluates a few dozen sizes at most (two per doubling of the
  // answer), so they are looked up in a plain list: an approximate power
  // takes no longer to compute than a tree would take to find it.
  double At(int negativeCases) {
    for (const Evaluated& e : powers_) {
      if (e.negativeCases == negativeCases) return e.power;
    }
    const double power = query_.At(negativeCases, cache_).front();
    powers_.push_back({negativeCases, power});
    return power;
  }

 private:
  struct Evaluated {
    int negativeCases = 0;
    double power = 0.0;
  };
  const PowerModel& model_;
  Method method_;
  PowerQuery query_;
  StudyCache& cache_;
  std::vector<Evaluated> powers_;
};

SizeResult SearchSize(const PowerModel& model, Method method, const Test& test,
                      Alternative alternative, double target, double margin,
                      SearchedPowers& powers) {
  const auto power = [&](int n) { return powers.At(n); };
  SizeResult result;
  int low = 0;  // the largest size known not to reach the target (0: none tried)
  int high = 1;
  double highPower = power(high);
  while (!Reaches(highPower, target)) {
    if (high >= ::deruvive::model::kLargestSearchedSize) {
      result.outcome = NotReachedOutcome(model, method, test, alternative, highPower, margin);
      result.power = highPower;
      return result;
    }
    low = high;
    high = high * 2 > ::deruvive::model::kLargestSearchedSize
               ? ::deruvive::model::kLargestSearchedSize
               : high * 2;
    highPower = power(high);
  }
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    const double middlePower = power(middle);
    if (Reaches(middlePower, target)) {
      high = middle;
      highPower = middlePower;
    } else {
      low = middle;
    }
  }
  result.outcome = SizeResult::Outcome::kFound;
  result.negativeCases = high;
  result.positiveCases = powers.Study(high).positiveCases;
  result.power = highPower;
  return result;
}

// SmallestSize for each of `targets` in turn, sharing one query's powers.
std::vector<SizeResult> SmallestSizes(const PowerModel& model, Method method, const Test& test,
                                      Alternative alternative, double alpha,
                                      const std::vector<double>& targets, double margin,
                                      StudyCache& cache) {
  SearchedPowers powers(model, method, test, alternative, alpha, margin, cache);
  std::vector<SizeResult> results;
  results.reserve(targets.size());
  for (const double target : targets) {
    results.push_back(SearchSize(model, method, test, alternative, target, margin, powers));
  }
  return results;
}

}  // namespace

SizeResult SmallestSize(const PowerModel& model, Method method, const Test& test,
                        Alternative alternative, double alpha, double target, double margin) {
  StudyCache cache;
  SearchedPowers powers(model, method, test, alternative, alpha, margin, cache);
  return SearchSize(model, method, test, alternative, target, margin, powers);
}

std::vector<PowerRow> PowerGrid(const PowerModel& model, const Design& design) {
  const std::size_t tests = design.tests.size();
  const std::size_t alphas = design.alphas.size();
  const std::size_t sizes = design.negativeCases.size();
  const std::size_t methods = design.methods.size();
  std::vector<PowerRow> rows(tests * methods * alphas * sizes);
  // Computed size by size, so that the exact method inverts each study's
  // information once; stored in the order test, method, alpha, size.
  for (std::size_t m = 0; m < methods; ++m) {
    const PowerQuery query(model, design.methods[m], design.tests, design.alternative,
                           design.alphas, design.margin);
    for (std::size_t s = 0; s < sizes; ++s) {
      const int n = design.negativeCases[s];
      const std::vector<double> powers = query.At(n);
      const StudySize study = StudyOf(model.model(), design.methods[m], n);
      for (std::size_t t = 0; t < tests; ++t) {
        const Test& test = design.tests[t];
        for (std::size_t a = 0; a < alphas; ++a) {
          rows[((t * methods + m) * alphas + a) * sizes + s] = {
              test,
              AlternativeOf(test, design.alternative),
              design.methods[m],
              design.alphas[a],
              n,
              study.positiveCases,
              study.fault,
              powers[t * alphas + a]};
        }
      }
    }
  }
  return rows;
}

std::vector<SizeRow> SizeGrid(const PowerModel& model, const Design& design) {
  std::vector<SizeRow> rows;
  StudyCache cache;  // the studies, and the exact method's covariances in them
  for (const Test& test : design.tests) {
    const Alternative alternative = AlternativeOf(test, design.alternative);
    for (const Method method : design.methods) {
      for (const double alpha : design.alphas) {
        const std::vector<SizeResult> found = SmallestSizes(model, method, test, alternative, alpha,
                                                            design.targets, design.margin, cache);
        for (std::size_t t = 0; t < design.targets.size(); ++t) {
          rows.push_back({test, alternative, method, alpha, design.targets[t], found[t]});
        }
      }
    }
  }
  return rows;
}

}  // namespace deruvive::planning

#include "planning/planning.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "exact/exact_plan.h"
#include "exact/model.h"
#include "planning/exact_parameters.h"

namespace deruvive::planning {

std::vector<float> ReportFpfs() {
  const RunControl& c = ReportTestConstants();
  return {c.tpfFpf.begin() + 1, c.tpfFpf.end()};
}

std::vector<int> ReportNegativeCases() {
  const RunControl& c = ReportTestConstants();
  std::vector<int> sizes;
  for (int i = 1; i <= kTableRows; ++i) sizes.push_back(static_cast<int>(c.negativeCases[i]));
  return sizes;
}

std::vector<double> ReportAlphas() {
  // Written as decimals, so that the exact method uses 0.05 and the
  // approximate one the float nearest to it, the report's own.
  return {0.01, 0.05, 0.10};
}

std::vector<Test> AllTests() {
  std::vector<Test> tests{{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float fpf : ReportFpfs()) tests.push_back({TestKind::kTpf, fpf});
  return tests;
}

namespace {

// The report's count: the whole part of n x ratio + 0.5, formed in 64-bit
// from the stored 32-bit ratio (MatchingCases, here without its rounding to
// float, which changes nothing below 2^24 cases); -1 beyond an int.
int ReportPositiveCases(int negativeCases, float ratio) {
  const double cases =
      std::floor(static_cast<double>(negativeCases) * static_cast<double>(ratio) + 0.5);
  if (!(cases >= 0.0 && cases <= static_cast<double>(std::numeric_limits<int>::max()))) return -1;
  return static_cast<int>(cases);
}

StudyFault FaultOf(const RunParameters& parameters, int negatives, int positives) {
  if (positives < 0) return StudyFault::kTooManyCases;
  if (negatives < 1) return StudyFault::kNoNegativeCase;
  if (positives < 1) return StudyFault::kNoPositiveCase;
  if (static_cast<std::int64_t>(negatives) + positives < ParameterCount(parameters)) {
    return StudyFault::kFewerCasesThanParameters;
  }
  return StudyFault::kNone;
}

bool Reaches(double power, double target) {
  return power >= target;  // false for NaN
}

}  // namespace

StudySize StudyOf(const RunParameters& parameters, Method method, int negativeCases) {
  const int positives = method == Method::kApprox
                            ? ReportPositiveCases(negativeCases, parameters.ratio)
                            : exact::PositiveCases(negativeCases, TypedValue(parameters.ratio));
  const StudyFault fault = FaultOf(parameters, negativeCases, positives);
  return {negativeCases, fault == StudyFault::kTooManyCases ? 0 : positives, fault};
}

int ParameterCount(const RunParameters& parameters) {
  return deruvive::ParameterCount(parameters.categoriesX, parameters.categoriesY);
}

namespace {

// Why no size up to the limit reaches the target, from the power there: no
// power at all (a covariance that gives none, or a ratio so small that even
// the largest study has too few positive cases) is not computable.
SizeResult::Outcome NotReachedOutcome(const PowerModel& model, Method method, const Test& test,
                                      Alternative alternative, double largestPower) {
  if (std::isnan(largestPower)) return SizeResult::Outcome::kNotComputable;
  return model.DiffersInTestedDirection(method, test, alternative)
             ? SizeResult::Outcome::kBeyondLimit
             : SizeResult::Outcome::kNoEffect;
}

}  // namespace

SizeResult SmallestSize(const PowerModel& model, Method method, const Test& test,
                        Alternative alternative, double alpha, double target) {
  const auto power = [&](int n) { return model.Power(method, test, alternative, n, alpha); };
  SizeResult result;
  int low = 0;  // the largest size known not to reach the target (0: none tried)
  int high = 1;
  double highPower = power(high);
  while (!Reaches(highPower, target)) {
    if (high >= kLargestSearchedSize) {
      result.outcome = NotReachedOutcome(model, method, test, alternative, highPower);
      result.power = highPower;
      return result;
    }
    low = high;
    high = high * 2 > kLargestSearchedSize ? kLargestSearchedSize : high * 2;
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
  result.positiveCases = StudyOf(model.evaluation().parameters, method, high).positiveCases;
  result.power = highPower;
  return result;
}

std::vector<PowerRow> PowerGrid(const PowerModel& model, const PlanRequest& request) {
  const RunParameters& p = model.evaluation().parameters;
  const std::size_t tests = request.tests.size();
  const std::size_t alphas = request.alphas.size();
  const std::size_t sizes = request.negativeCases.size();
  const std::size_t methods = request.methods.size();
  std::vector<PowerRow> rows(tests * methods * alphas * sizes);
  // Computed size by size, so that the exact method inverts each study's
  // information once; stored in the order test, method, alpha, size.
  for (std::size_t m = 0; m < methods; ++m) {
    for (std::size_t s = 0; s < sizes; ++s) {
      const int n = request.negativeCases[s];
      const std::vector<double> powers =
          model.PowersAt(request.methods[m], request.tests, request.alternative, n, request.alphas);
      const StudySize study = StudyOf(p, request.methods[m], n);
      for (std::size_t t = 0; t < tests; ++t) {
        const Test& test = request.tests[t];
        for (std::size_t a = 0; a < alphas; ++a) {
          rows[((t * methods + m) * alphas + a) * sizes + s] = {
              test,
              AlternativeOf(test, request.alternative),
              request.methods[m],
              request.alphas[a],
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

std::vector<SizeRow> SizeGrid(const PowerModel& model, const PlanRequest& request) {
  std::vector<SizeRow> rows;
  for (const Test& test : request.tests) {
    const Alternative alternative = AlternativeOf(test, request.alternative);
    for (const Method method : request.methods) {
      for (const double alpha : request.alphas) {
        for (const double target : request.targets) {
          rows.push_back({test, alternative, method, alpha, target,
                          SmallestSize(model, method, test, alternative, alpha, target)});
        }
      }
    }
  }
  return rows;
}

}  // namespace deruvive::planning

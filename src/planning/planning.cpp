#include "planning/planning.h"

#include <cmath>

namespace deruvive::planning {

const char* Name(TestKind kind) {
  switch (kind) {
    case TestKind::kBivariate:
      return "bivariate";
    case TestKind::kArea:
      return "area";
    case TestKind::kTpf:
      return "tpf";
  }
  return "?";
}

const char* Name(Method method) {
  return method == Method::kApprox ? "approx" : "exact";
}

const char* Name(Sidedness sidedness) {
  switch (sidedness) {
    case Sidedness::kTwoSided:
      return "two-sided";
    case Sidedness::kYGreater:
      return "y-greater";
    case Sidedness::kYLess:
      return "y-less";
  }
  return "?";
}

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

std::vector<TestChoice> AllTests() {
  std::vector<TestChoice> tests{{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float fpf : ReportFpfs()) tests.push_back({TestKind::kTpf, fpf});
  return tests;
}

int PositiveCases(const RunParameters& parameters, int negativeCases) {
  return static_cast<int>(MatchingCases(static_cast<float>(negativeCases), parameters.ratio));
}

namespace {

bool Reaches(double power, double target) {
  return power >= target;  // false for NaN
}

}  // namespace

SizeResult SmallestSize(const PowerModel& model, Method method, const TestChoice& test,
                        Sidedness sidedness, double alpha, double target) {
  const auto power = [&](int n) { return model.Power(method, test, sidedness, n, alpha); };
  SizeResult result;
  int low = 0;  // the largest size known not to reach the target (0: none tried)
  int high = 1;
  double highPower = power(high);
  while (!Reaches(highPower, target)) {
    if (high >= kLargestSearchedSize) {
      result.outcome = std::isnan(highPower) ? SizeResult::Outcome::kNotComputable
                                             : SizeResult::Outcome::kUnreachable;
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
  result.positiveCases = PositiveCases(model.evaluation().parameters, high);
  result.power = highPower;
  return result;
}

Sidedness SidednessOf(const TestChoice& test, Sidedness requested) {
  return test.kind == TestKind::kBivariate ? Sidedness::kTwoSided : requested;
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
          model.PowersAt(request.methods[m], request.tests, request.sidedness, n, request.alphas);
      for (std::size_t t = 0; t < tests; ++t) {
        const TestChoice& test = request.tests[t];
        for (std::size_t a = 0; a < alphas; ++a) {
          rows[((t * methods + m) * alphas + a) * sizes + s] = {
              test,
              SidednessOf(test, request.sidedness),
              request.methods[m],
              request.alphas[a],
              n,
              PositiveCases(p, n),
              powers[t * alphas + a]};
        }
      }
    }
  }
  return rows;
}

std::vector<SizeRow> SizeGrid(const PowerModel& model, const PlanRequest& request) {
  std::vector<SizeRow> rows;
  for (const TestChoice& test : request.tests) {
    const Sidedness sidedness = SidednessOf(test, request.sidedness);
    for (const Method method : request.methods) {
      for (const double alpha : request.alphas) {
        for (const double target : request.targets) {
          rows.push_back({test, sidedness, method, alpha, target,
                          SmallestSize(model, method, test, sidedness, alpha, target)});
        }
      }
    }
  }
  return rows;
}

}  // namespace deruvive::planning

/*
 * Turns a model, a list of tests and a list of levels into rows of exact power, one block of rows
 * per study size. Preparation comes first and happens once: the information per case, the critical
 * values and the curve differences do not depend on the size. Each size then weights the two
 * information matrices by its case counts, inverts the sum into a covariance, and runs every test
 * on it. Vectors indexed by test or by alpha run parallel to the request's lists, so their order
 * and length must stay in step. Failures travel as a status on the result or its rows.
 */
#include "exact/exact_plan.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "exact/cell_model.h"
#include "exact/margin_tests.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::exact {
namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

// One row per alpha, power from the critical value at that alpha.
void AddRows(std::vector<PlanRow>& rows, const PlanRow& base, const PreparedTests& tests,
             const std::vector<double>& critical, const auto& powerBeyond) {
  // The critical vector is read at the same index as the alphas, so it must hold one entry for
  // each of them.
  for (std::size_t a = 0; a < tests.alphas.size(); ++a) {
    PlanRow row = base;
    row.alpha = tests.alphas[a];
    // The power function is called only for a kOk status; a failed test still gets its row, with
    // its effect and a NaN power.
    row.power = row.status == Status::kOk ? powerBeyond(critical[a]) : kNotComputable;
    rows.push_back(row);
  }
}

// The base row is taken by value, so this test's status and effect do not leak into the caller's
// row for the next test.
void AddNormalRows(std::vector<PlanRow>& rows, PlanRow base, const NormalStatistic& statistic,
                   const PreparedTests& tests) {
  base.status = statistic.status;
  base.effect = statistic.z;
  if (HasMargin(tests.alternative)) {
    // Dividing by the standard error puts the margin on the same scale as z. With a failed
    // statistic the quotient is never used, because AddRows then skips the lambda.
    const double marginDeviate = tests.margin / statistic.standardError;
    AddRows(rows, base, tests, tests.normalCritical, [&](double critical) {
      return MarginTestPowerBeyond(statistic.z, marginDeviate, critical, tests.alternative);
    });
    return;
  }
  AddRows(rows, base, tests, tests.normalCritical, [&](double critical) {
    return NormalTestPowerBeyond(statistic.z, critical, tests.alternative);
  });
}

void AddBivariateRows(std::vector<PlanRow>& rows, PlanRow base, const BivariateStatistic& statistic,
                      const PreparedTests& tests) {
  base.status = statistic.status;
  base.effect = statistic.chiSquare;
  AddRows(rows, base, tests, tests.bivariateCritical,
          [&](double critical) { return BivariatePowerBeyond(statistic.chiSquare, critical); });
}

// The decimal digits of `digits` x `factor`, by long multiplication.
std::string TimesWhole(const std::string& digits, int factor) {
  // Works from the last digit, keeping the product as long as the input and prepending what is
  // left of the carry. For "36" times 375: 6 gives 2250, digit 0 and carry 225; 3 gives 1350,
  // digit 0 and carry 135; the carry is prepended as 5, 3, 1, giving "13500".
  std::string product(digits.size(), '0');
  std::int64_t carry = 0;
  for (std::size_t i = digits.size(); i-- > 0;) {
    const std::int64_t term = static_cast<std::int64_t>(digits[i] - '0') * factor + carry;
    product[i] = static_cast<char>('0' + term % 10);
    carry = term / 10;
  }
  while (carry > 0) {
    product.insert(product.begin(), static_cast<char>('0' + carry % 10));
    carry /= 10;
  }
  return product;
}

// StudyInformation on and below the diagonal, each element by its
// operations, and zero above: all of it that the factorisation reads.
Matrix LowerStudyInformation(const InformationPair& information, double negativeCases,
                             double positiveCases) {
  // Both matrices are read at the size of the negative one, so they must be equally large.
  const int n = information.negative.size;
  Matrix study = ZeroMatrix(n);
  for (int k = 0; k < n; ++k) {
    for (int l = 0; l <= k; ++l) {
      study(k, l) =
          negativeCases * information.negative(k, l) + positiveCases * information.positive(k, l);
    }
  }
  return study;
}

}  // namespace

// Splits the exact decimal product at its point and rounds on the first fractional digit. With
// digits "36", exponent -3 and 375 negatives, the product "13500" splits into "13" and "500"; the
// 5 rounds 13 up to 14.
int PositiveCases(int negativeCases, double ratio) {
  // Written as a negated comparison so that a NaN ratio is rejected too.
  if (negativeCases < 0 || !(ratio >= 0.0) || !std::isfinite(ratio)) return -1;
  const ShortestDecimal r = ShortestDecimalOf(ratio);
  std::string product = TimesWhole(r.digits, negativeCases);
  // product x 10^exponent: the whole part, and the first digit after the point.
  int firstFraction = 0;
  if (r.exponent >= 0) {
    product.append(static_cast<std::size_t>(r.exponent), '0');
  } else {
    const auto fractionDigits = static_cast<std::size_t>(-r.exponent);
    // Leading zeros give a small product enough digits to split: "5" with exponent -3 becomes
    // "005", whose whole part is empty and counts as 0.
    if (product.size() < fractionDigits) product.insert(0, fractionDigits - product.size(), '0');
    const std::size_t wholeDigits = product.size() - fractionDigits;
    // One digit settles the rounding, since later digits cannot move the fraction across one half.
    firstFraction = product[wholeDigits] - '0';
    product.resize(wholeDigits);
  }
  std::int64_t cases = 0;
  for (const char digit : product) {
    cases = cases * 10 + (digit - '0');
    // Checking at every digit keeps the accumulator far below the 64-bit limit, however many zeros
    // a large exponent appended.
    if (cases > std::numeric_limits<int>::max()) return -1;
  }
  if (firstFraction >= 5) ++cases;  // the half rounds up
  // Needed again because rounding up can carry INT_MAX itself one past the range.
  if (cases > std::numeric_limits<int>::max()) return -1;
  return static_cast<int>(cases);
}

PreparedModel PrepareModel(const ModelParameters& model) {
  PreparedModel prepared;
  prepared.curves = CurvesOf(model);
  prepared.information = ExpectedInformationPerCase(ComputeCellModel(model));
  prepared.status = prepared.information.status;
  return prepared;
}

// The critical values and the tests' constants are those that every size
// would form from the same arguments, formed once: the rows keep their bits.
// BivariatePower and NormalTestPower give NaN for an invalid alpha before
// anything else, and so do their Beyond forms at its NaN critical value.
PreparedTests PrepareTests(const CurveParameters& curves, const std::vector<Test>& tests,
                           const std::vector<double>& alphas, Alternative alternative,
                           double margin) {
  PreparedTests prepared;
  prepared.tests = tests;
  prepared.alphas = alphas;
  prepared.alternative = alternative;
  prepared.margin = margin;
  for (const double alpha : alphas) {
    prepared.bivariateCritical.push_back(BivariateCriticalValue(alpha));
    prepared.normalCritical.push_back(NormalCriticalValue(alpha, alternative));
  }
  for (const Test& test : tests) {
    const double fpf = test.kind == TestKind::kTpf ? TypedValue(test.fpf) : kNotComputable;
    prepared.fpfs.push_back(fpf);
    if (HasMargin(alternative)) {
      // Every test gets an entry, the bivariate one included, so that differences[t] belongs to
      // tests[t]; PowerAtSize does not read the bivariate entry.
      prepared.differences.push_back(MarginDifference(curves, test.kind, fpf));
      continue;
    }
    prepared.differences.push_back(test.kind == TestKind::kTpf
                                       ? LinearisedTpfDifference(curves, fpf)
                                       : LinearisedAreaDifference(curves));
  }
  return prepared;
}

PreparedPlan PreparePlan(const PlanRequest& request) {
  PreparedPlan plan;
  plan.model = PrepareModel(request.model);
  // Reads the curves that the line above stored, so the model must be prepared first.
  plan.tests = PrepareTests(plan.model.curves, request.tests, request.alphas, request.alternative,
                            request.margin);
  plan.ratio = request.ratio;
  return plan;
}

CovarianceResult StudyCovariance(const PreparedModel& model, int negativeCases, int positiveCases) {
  return CurveCovarianceOf(LowerStudyInformation(
      model.information, static_cast<double>(negativeCases), static_cast<double>(positiveCases)));
}

std::vector<PlanRow> PowerAtSize(const PreparedModel& model, const PreparedTests& tests,
                                 int negativeCases, int positiveCases) {
  return PowerAtSize(model, tests, negativeCases, positiveCases,
                     StudyCovariance(model, negativeCases, positiveCases));
}

std::vector<PlanRow> PowerAtSize(const PreparedModel& model, const PreparedTests& tests,
                                 int negativeCases, int positiveCases,
                                 const CovarianceResult& covariance) {
  PlanRow base;
  base.negativeCases = negativeCases;
  base.positiveCases = positiveCases;
  const CurveCovariance& s = covariance.covariance;
  std::vector<PlanRow> rows;
  rows.reserve(tests.tests.size() * tests.alphas.size());
  for (std::size_t t = 0; t < tests.tests.size(); ++t) {
    base.test = tests.tests[t].kind;
    base.fpf = tests.fpfs[t];
    if (base.test == TestKind::kBivariate) {
      AddBivariateRows(rows, base, BivariateTest(model.curves, s), tests);
    } else {
      AddNormalRows(rows, base, NormalTestAt(tests.differences[t], s), tests);
    }
  }
  // A model or a study that gives no covariance overrides every test's
  // status; so does a count of positive cases that is not an int.
  Status shared = model.status != Status::kOk ? model.status : covariance.status;
  // Assigned last, so an invalid count takes precedence over a model or covariance failure.
  if (positiveCases < 0) shared = Status::kInvalidParameters;
  if (shared != Status::kOk) {
    for (PlanRow& row : rows) row.status = shared;
  }
  return rows;
}

std::vector<PlanRow> PowerAtSize(const PreparedPlan& plan, int negativeCases) {
  return PowerAtSize(plan.model, plan.tests, negativeCases,
                     PositiveCases(negativeCases, plan.ratio));
}

PlanResult ExactPlan(const PlanRequest& request) {
  PlanResult result;
  const PreparedPlan plan = PreparePlan(request);
  result.status = plan.model.status;
  // Returns before the areas and TPFs are formed, leaving the areas at 0 and the vectors empty.
  if (result.status != Status::kOk) return result;
  const CurveParameters& c = plan.model.curves;
  result.areaX = BinormalArea(c.aX, c.bX);
  result.areaY = BinormalArea(c.aY, c.bY);
  for (std::size_t t = 0; t < request.tests.size(); ++t) {
    // Skipping other tests makes tpfX and tpfY count TPF tests only: for an area test followed by
    // a TPF test, tpfX[0] belongs to tests[1].
    if (request.tests[t].kind != TestKind::kTpf) continue;
    result.tpfX.push_back(BinormalTpf(c.aX, c.bX, plan.tests.fpfs[t]));
    result.tpfY.push_back(BinormalTpf(c.aY, c.bY, plan.tests.fpfs[t]));
  }
  for (const int negatives : request.negativeCases) {
    const std::vector<PlanRow> rows = PowerAtSize(plan, negatives);
    result.rows.insert(result.rows.end(), rows.begin(), rows.end());
  }
  return result;
}

}  // namespace deruvive::exact

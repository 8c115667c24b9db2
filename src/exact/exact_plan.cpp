#include "exact/exact_plan.h"

#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "exact/cell_model.h"

namespace deruvive::exact {
namespace {

// One row per alpha, power from the critical value at that alpha.
void AddRows(std::vector<PlanRow>& rows, const PlanRow& base, const PreparedPlan& plan,
             const std::vector<double>& critical, const auto& powerBeyond) {
  for (std::size_t a = 0; a < plan.request.alphas.size(); ++a) {
    PlanRow row = base;
    row.alpha = plan.request.alphas[a];
    row.power = row.status == Status::kOk ? powerBeyond(critical[a]) : std::nan("");
    rows.push_back(row);
  }
}

void AddNormalRows(std::vector<PlanRow>& rows, PlanRow base, const NormalStatistic& statistic,
                   const PreparedPlan& plan) {
  base.status = statistic.status;
  base.effect = statistic.z;
  AddRows(rows, base, plan, plan.normalCritical, [&](double critical) {
    return NormalTestPowerBeyond(statistic.z, critical, plan.request.alternative);
  });
}

void AddBivariateRows(std::vector<PlanRow>& rows, PlanRow base, const BivariateStatistic& statistic,
                      const PreparedPlan& plan) {
  base.test = TestKind::kBivariate;
  base.status = statistic.status;
  base.effect = statistic.chiSquare;
  AddRows(rows, base, plan, plan.bivariateCritical,
          [&](double critical) { return BivariatePowerBeyond(statistic.chiSquare, critical); });
}

// BivariatePower and NormalTestPower give NaN for an invalid alpha before
// anything else, and so do their Beyond forms at its NaN critical value.
void PrepareCriticalValues(PreparedPlan& plan) {
  for (const double alpha : plan.request.alphas) {
    plan.bivariateCritical.push_back(BivariateCriticalValue(alpha));
    plan.normalCritical.push_back(NormalCriticalValue(alpha, plan.request.alternative));
  }
}

// A decimal digits x 10^exponent, the digits without leading zeros.
struct ScaledDecimal {
  std::string digits;
  int exponent = 0;
};

// The shortest decimal that reads back as `value` (finite, >= 0), from its
// scientific form "d.ddde+xx".
ScaledDecimal ShortestDecimal(double value) {
  char text[64];
  const auto end =
      std::to_chars(text, text + sizeof text, value, std::chars_format::scientific).ptr;
  const std::string_view form(text, static_cast<std::size_t>(end - text));
  const std::size_t e = form.find('e');
  ScaledDecimal decimal;
  for (const char c : form.substr(0, e)) {
    if (c != '.') decimal.digits += c;
  }
  int power = 0;
  const std::string_view exponent = form.substr(e + 1);
  std::from_chars(exponent.data() + (exponent.front() == '+' ? 1 : 0),
                  exponent.data() + exponent.size(), power);
  decimal.exponent = power - static_cast<int>(decimal.digits.size() - 1);
  return decimal;
}

// The decimal digits of `digits` x `factor`, by long multiplication.
std::string TimesWhole(const std::string& digits, int factor) {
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

}  // namespace

int PositiveCases(int negativeCases, double ratio) {
  if (negativeCases < 0 || !(ratio >= 0.0) || !std::isfinite(ratio)) return -1;
  const ScaledDecimal r = ShortestDecimal(ratio);
  std::string product = TimesWhole(r.digits, negativeCases);
  // product x 10^exponent: the whole part, and the first digit after the point.
  int firstFraction = 0;
  if (r.exponent >= 0) {
    product.append(static_cast<std::size_t>(r.exponent), '0');
  } else {
    const auto fractionDigits = static_cast<std::size_t>(-r.exponent);
    if (product.size() < fractionDigits) product.insert(0, fractionDigits - product.size(), '0');
    const std::size_t wholeDigits = product.size() - fractionDigits;
    firstFraction = product[wholeDigits] - '0';
    product.resize(wholeDigits);
  }
  std::int64_t cases = 0;
  for (const char digit : product) {
    cases = cases * 10 + (digit - '0');
    if (cases > std::numeric_limits<int>::max()) return -1;
  }
  if (firstFraction >= 5) ++cases;  // the half rounds up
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
PreparedPlan PreparePlan(const PlanRequest& request) {
  PreparedPlan plan;
  plan.model = PrepareModel(request.model);
  plan.request = request;
  PrepareCriticalValues(plan);
  plan.area = AreaDifference(plan.model.curves);
  for (const double fpf : request.tpfFpfs)
    plan.tpf.push_back(TpfDifference(plan.model.curves, fpf));
  return plan;
}

std::vector<PlanRow> PowerAtSize(const PreparedPlan& plan, int negativeCases) {
  PlanRow base;
  base.negativeCases = negativeCases;
  base.positiveCases = PositiveCases(negativeCases, plan.request.ratio);
  base.fpf = std::nan("");
  const CovarianceResult covariance =
      CurveCovarianceOf(StudyInformation(plan.model.information, static_cast<double>(negativeCases),
                                         static_cast<double>(base.positiveCases)));
  const CurveCovariance& s = covariance.covariance;
  std::vector<PlanRow> rows;
  AddBivariateRows(rows, base, BivariateTest(plan.model.curves, s), plan);
  base.test = TestKind::kArea;
  AddNormalRows(rows, base, NormalTestAt(plan.area, s), plan);
  base.test = TestKind::kTpf;
  for (std::size_t f = 0; f < plan.tpf.size(); ++f) {
    base.fpf = plan.request.tpfFpfs[f];
    AddNormalRows(rows, base, NormalTestAt(plan.tpf[f], s), plan);
  }
  // A model or a study that gives no covariance overrides every test's
  // status; so does a count of positive cases that is not an int.
  Status shared = plan.model.status != Status::kOk ? plan.model.status : covariance.status;
  if (base.positiveCases < 0) shared = Status::kInvalidParameters;
  if (shared != Status::kOk) {
    for (PlanRow& row : rows) row.status = shared;
  }
  return rows;
}

PlanResult ExactPlan(const PlanRequest& request) {
  PlanResult result;
  const PreparedPlan plan = PreparePlan(request);
  result.status = plan.model.status;
  if (result.status != Status::kOk) return result;
  result.areaX = BinormalArea(plan.model.curves.aX, plan.model.curves.bX);
  result.areaY = BinormalArea(plan.model.curves.aY, plan.model.curves.bY);
  for (const double fpf : request.tpfFpfs) {
    result.tpfX.push_back(BinormalTpf(plan.model.curves.aX, plan.model.curves.bX, fpf));
    result.tpfY.push_back(BinormalTpf(plan.model.curves.aY, plan.model.curves.bY, fpf));
  }
  for (const int negatives : request.negativeCases) {
    const std::vector<PlanRow> rows = PowerAtSize(plan, negatives);
    result.rows.insert(result.rows.end(), rows.begin(), rows.end());
  }
  return result;
}

}  // namespace deruvive::exact

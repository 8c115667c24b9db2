#include "exact/exact_plan.h"

#include <cmath>
#include <cstddef>
#include <limits>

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
  base.test = PlanTest::kBivariate;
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

}  // namespace

int PositiveCases(int negativeCases, double ratio) {
  const double cases = std::floor(negativeCases * ratio + 0.5);
  // Outside int (a NaN, negative or huge ratio) the conversion is undefined.
  if (!(cases >= 0.0 && cases <= static_cast<double>(std::numeric_limits<int>::max()))) return 0;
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
  base.test = PlanTest::kArea;
  AddNormalRows(rows, base, NormalTestAt(plan.area, s), plan);
  base.test = PlanTest::kTpf;
  for (std::size_t f = 0; f < plan.tpf.size(); ++f) {
    base.fpf = plan.request.tpfFpfs[f];
    AddNormalRows(rows, base, NormalTestAt(plan.tpf[f], s), plan);
  }
  // A model or a study that gives no covariance overrides every test's status.
  const Status shared = plan.model.status != Status::kOk ? plan.model.status : covariance.status;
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

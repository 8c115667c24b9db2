#include "exact/exact_plan.h"

#include <cmath>
#include <limits>

#include "exact/cell_model.h"

namespace deruvive::exact {
namespace {

void AddRows(std::vector<PlanRow>& rows, const PlanRow& base, const PlanRequest& request,
             const auto& powerAt) {
  for (const double alpha : request.alphas) {
    PlanRow row = base;
    row.alpha = alpha;
    row.power = row.status == Status::kOk ? powerAt(alpha) : std::nan("");
    rows.push_back(row);
  }
}

void AddNormalRows(std::vector<PlanRow>& rows, PlanRow base, const NormalStatistic& statistic,
                   const PlanRequest& request) {
  base.status = statistic.status;
  base.effect = statistic.z;
  AddRows(rows, base, request,
          [&](double alpha) { return NormalTestPower(statistic.z, alpha, request.alternative); });
}

void AddBivariateRows(std::vector<PlanRow>& rows, PlanRow base, const BivariateStatistic& statistic,
                      const PlanRequest& request) {
  base.test = PlanTest::kBivariate;
  base.status = statistic.status;
  base.effect = statistic.chiSquare;
  AddRows(rows, base, request,
          [&](double alpha) { return BivariatePower(statistic.chiSquare, alpha); });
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

std::vector<PlanRow> PowerAtSize(const PreparedModel& prepared, const PlanRequest& request,
                                 int negativeCases) {
  PlanRow base;
  base.negativeCases = negativeCases;
  base.positiveCases = PositiveCases(negativeCases, request.ratio);
  base.fpf = std::nan("");
  const CovarianceResult covariance =
      CurveCovarianceOf(StudyInformation(prepared.information, static_cast<double>(negativeCases),
                                         static_cast<double>(base.positiveCases)));
  const CurveCovariance& s = covariance.covariance;
  std::vector<PlanRow> rows;
  AddBivariateRows(rows, base, BivariateTest(prepared.curves, s), request);
  base.test = PlanTest::kArea;
  AddNormalRows(rows, base, AreaTest(prepared.curves, s), request);
  base.test = PlanTest::kTpf;
  for (const double fpf : request.tpfFpfs) {
    base.fpf = fpf;
    AddNormalRows(rows, base, TpfTest(prepared.curves, s, fpf), request);
  }
  // A model or a study that gives no covariance overrides every test's status.
  const Status shared = prepared.status != Status::kOk ? prepared.status : covariance.status;
  if (shared != Status::kOk) {
    for (PlanRow& row : rows) row.status = shared;
  }
  return rows;
}

PlanResult ExactPlan(const PlanRequest& request) {
  PlanResult result;
  const PreparedModel prepared = PrepareModel(request.model);
  result.status = prepared.status;
  if (result.status != Status::kOk) return result;
  result.areaX = BinormalArea(prepared.curves.aX, prepared.curves.bX);
  result.areaY = BinormalArea(prepared.curves.aY, prepared.curves.bY);
  for (const double fpf : request.tpfFpfs) {
    result.tpfX.push_back(BinormalTpf(prepared.curves.aX, prepared.curves.bX, fpf));
    result.tpfY.push_back(BinormalTpf(prepared.curves.aY, prepared.curves.bY, fpf));
  }
  for (const int negatives : request.negativeCases) {
    const std::vector<PlanRow> rows = PowerAtSize(prepared, request, negatives);
    result.rows.insert(result.rows.end(), rows.begin(), rows.end());
  }
  return result;
}

}  // namespace deruvive::exact

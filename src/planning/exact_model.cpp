#include "planning/exact_model.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <vector>

#include "exact/cell_model.h"

namespace deruvive::planning {
namespace {

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

std::vector<double> TypedFpfs(const FpfArray& fpf, int categories) {
  std::vector<double> values;
  for (int i = 2; i <= categories; ++i)
    values.push_back(TypedValue(fpf[static_cast<std::size_t>(i)]));
  return values;
}

exact::Alternative ExactAlternative(Sidedness sidedness) {
  switch (sidedness) {
    case Sidedness::kYGreater:
      return exact::Alternative::kYGreaterThanX;
    case Sidedness::kYLess:
      return exact::Alternative::kYLessThanX;
    case Sidedness::kTwoSided:
      break;
  }
  return exact::Alternative::kTwoSided;
}

}  // namespace

double TypedValue(float value) {
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  *end = '\0';
  return std::strtod(text, nullptr);
}

exact::ModelParameters ExactParameters(const RunParameters& p) {
  const exact::CurveParameters curves{TypedValue(p.aX), TypedValue(p.bX), TypedValue(p.aY),
                                      TypedValue(p.bY)};
  const std::vector<double> fpfX = TypedFpfs(p.fpfX, p.categoriesX);
  const std::vector<double> fpfY = TypedFpfs(p.fpfY, p.categoriesY);
  return exact::FromFpfs(curves, TypedValue(p.rNegative), TypedValue(p.rPositive), fpfX, fpfY);
}

PowerModel::ExactModel::ExactModel(const RunParameters& parameters) {
  const exact::ModelParameters model = ExactParameters(parameters);
  curves = exact::CurvesOf(model);
  const exact::CellModel cells = exact::ComputeCellModel(model);
  status = cells.status;
  if (status != exact::Status::kOk) return;
  information = exact::ExpectedInformationPerCase(cells);
  status = information.status;
}

exact::CovarianceResult PowerModel::ExactModel::Covariance(int negativeCases,
                                                           int positiveCases) const {
  if (status != exact::Status::kOk) return {status, {}};
  return exact::CurveCovarianceOf(exact::StudyInformation(
      information, static_cast<double>(negativeCases), static_cast<double>(positiveCases)));
}

double PowerModel::ExactModel::Power(const TestChoice& test, Sidedness sidedness, int negativeCases,
                                     int positiveCases, double alpha) const {
  return PowerFrom(Covariance(negativeCases, positiveCases), test, sidedness, alpha);
}

double PowerModel::ExactModel::PowerFrom(const exact::CovarianceResult& covariance,
                                         const TestChoice& test, Sidedness sidedness,
                                         double alpha) const {
  if (covariance.status != exact::Status::kOk) return kNotComputable;
  switch (test.kind) {
    case TestKind::kBivariate: {
      const exact::BivariateStatistic s = exact::BivariateTest(curves, covariance.covariance);
      return s.status == exact::Status::kOk ? exact::BivariatePower(s.chiSquare, alpha)
                                            : kNotComputable;
    }
    case TestKind::kArea: {
      const exact::NormalStatistic s = exact::AreaTest(curves, covariance.covariance);
      return s.status == exact::Status::kOk
                 ? exact::NormalTestPower(s.z, alpha, ExactAlternative(sidedness))
                 : kNotComputable;
    }
    case TestKind::kTpf: {
      const exact::NormalStatistic s =
          exact::TpfTest(curves, covariance.covariance, TypedValue(test.fpf));
      return s.status == exact::Status::kOk
                 ? exact::NormalTestPower(s.z, alpha, ExactAlternative(sidedness))
                 : kNotComputable;
    }
  }
  return kNotComputable;
}

}  // namespace deruvive::planning

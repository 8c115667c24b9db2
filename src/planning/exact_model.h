// The bridge from a parameter set of the float evaluation to the
// double-precision model of src/exact. Internal to src/planning.
#pragma once

#include <vector>

#include "exact/curve_tests.h"
#include "exact/likelihood.h"
#include "exact/model.h"
#include "planning/exact_parameters.h"
#include "planning/planning.h"
#include "records/run_parameters.h"

namespace deruvive::planning {

struct PowerModel::ExactModel {
  explicit ExactModel(const RunParameters& parameters);
  // The exact power of `test` for a study of `negativeCases` and `positiveCases`.
  double Power(const Test& test, Alternative alternative, int negativeCases, int positiveCases,
               double alpha) const;
  // The covariance of the curve parameters for the study, or a status.
  exact::CovarianceResult Covariance(int negativeCases, int positiveCases) const;
  // The power of `test` from a covariance already formed for the study.
  double PowerFrom(const exact::CovarianceResult& covariance, const Test& test,
                   Alternative alternative, double alpha) const;
  // PowerFrom for every test (with AlternativeOf(test, alternative)) at every
  // alpha, test-major: each test's statistic and each alpha's critical values
  // formed once for all the pairs that share them.
  std::vector<double> PowersFrom(const exact::CovarianceResult& covariance,
                                 const std::vector<Test>& tests, Alternative alternative,
                                 const std::vector<double>& alphas) const;

  exact::Status status = exact::Status::kOk;
  exact::CurveParameters curves;
  exact::InformationPair information;
};

}  // namespace deruvive::planning

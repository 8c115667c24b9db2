// The expected Fisher information of the bivariate binormal rating model per
// case, the information of a study, and the multinomial log-likelihood and
// score of observed rating tables.
//
// Method: for one case rated into a cell of a multinomial table with
// probabilities p(theta), the expected information is
//   I(k, l) = sum over cells (dp/dtheta_k) (dp/dtheta_l) / p
// (e.g. Agresti (2013), Categorical Data Analysis, 3rd ed., sec. 16.1); the
// derivatives are those of cell_model.h. A study of N0 actually negative and
// N1 actually positive cases has information N0 I0 + N1 I1.
// The log-likelihood of tables of counts n0, n1 is
//   sum n0 log p0 + sum n1 log p1
// (the multinomial coefficients, free of theta, left out), and its score
//   sum (n0 / p0) dp0/dtheta + sum (n1 / p1) dp1/dtheta.
//
// The observed information, minus the Hessian of the log-likelihood (Efron
// and Hinkley (1978), Biometrika 65, 457-487), differentiates the score once
// more, with g = dp/dtheta and H = d2p/dtheta dtheta' (cell_model.h):
//   J(theta) = sum n0 (g0 g0' / p0^2 - H0 / p0) + sum n1 (g1 g1' / p1^2 - H1 / p1),
// over the cells that hold cases. At the expected counts n = N p it is the
// expected information, since sum H = d2(sum p) = 0 over each table.
//
// Special values: a cell whose probability underflowed to 0 adds nothing to
// the information (its derivatives vanish with it) and nothing to the
// likelihood and score when its count is 0; a positive count in such a cell
// gives a log-likelihood of -inf (its score is then not defined: NaN). A cell
// model with a status other than kOk gives that status, NaN matrices, and a
// NaN log-likelihood and score; so do counts whose numbers of categories are
// not the cell model's.
#pragma once

#include <array>

#include "exact/cell_model.h"
#include "exact/linear_algebra.h"
#include "exact/status.h"

namespace deruvive::exact {

struct InformationPair {
  Status status = Status::kOk;
  Matrix negative;  // I0, per actually negative case
  Matrix positive;  // I1, per actually positive case
};

InformationPair ExpectedInformationPerCase(const CellModel& cells);
// N0 I0 + N1 I1.
Matrix StudyInformation(const InformationPair& information, double negativeCases,
                        double positiveCases);

// Counts of the rated cases, [I][J] as in the cell model; real, so that
// expected counts N p can be used as well as observed ones.
struct CellCounts {
  int categoriesX = 0;
  int categoriesY = 0;
  std::array<std::array<double, kMaxCategories>, kMaxCategories> negative{};
  std::array<std::array<double, kMaxCategories>, kMaxCategories> positive{};
};

double LogLikelihood(const CellModel& cells, const CellCounts& counts);
Vector Score(const CellModel& cells, const CellCounts& counts);
// Minus the Hessian of LogLikelihood at `model`, whose cell model `cells` is.
Matrix ObservedInformation(const ModelParameters& model, const CellModel& cells,
                           const CellCounts& counts);

}  // namespace deruvive::exact

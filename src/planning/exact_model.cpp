/*
 * Turns a float parameter set into the double-precision model and computes the power of the tests
 * from it. Floats first pass through their shortest decimal text; the constructor then derives the
 * curves and the information per case, which depend on no study size. For each size, Covariance
 * scales that information by the case counts, and PowerFrom or PowersFrom turns the covariance
 * into powers. A failure at any stage travels on as a status and ends as NaN in place of a power.
 */
#include "planning/exact_model.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <vector>

#include "exact/cell_model.h"

namespace deruvive::planning {
namespace {

// Any comparison of NaN with a target by >= is false, so a power that could not be computed never
// counts as reaching it.
constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();

// Entries 0 and 1 of the array are skipped: with 5 categories the result holds fpf[2] to fpf[5],
// four values. Fewer than 2 categories give an empty vector.
std::vector<double> TypedFpfs(const FpfArray& fpf, int categories) {
  std::vector<double> values;
  for (int i = 2; i <= categories; ++i)
    values.push_back(TypedValue(fpf[static_cast<std::size_t>(i)]));
  return values;
}

// The critical values at each alpha: of the bivariate test, and of the
// normal tests for their alternative.
struct CriticalValues {
  std::vector<double> bivariate, normal;
};

// Both lists follow the order of `alphas`, so position i in either belongs to alphas[i]. The
// alternative affects the normal values alone.
CriticalValues CriticalValuesAt(const std::vector<double>& alphas, Alternative alternative) {
  CriticalValues critical;
  for (const double alpha : alphas) {
    critical.bivariate.push_back(exact::BivariateCriticalValue(alpha));
    critical.normal.push_back(exact::NormalCriticalValue(alpha, alternative));
  }
  return critical;
}

// The powers of one normal statistic at each alpha.
void AppendNormalPowers(const exact::NormalStatistic& s, const std::vector<double>& critical,
                        Alternative alternative, std::vector<double>& powers) {
  // A failed statistic still appends one NaN per alpha; skipping it would shift the powers of all
  // later tests.
  for (const double zc : critical) {
    powers.push_back(s.status == exact::Status::kOk
                         ? exact::NormalTestPowerBeyond(s.z, zc, alternative)
                         : kNotComputable);
  }
}

}  // namespace

double TypedValue(float value) {
  // The shortest form of a float, sign and exponent included, takes well under 32 characters,
  // which leaves room for the terminator.
  char text[32];
  // to_chars writes no terminating zero, and strtod needs one to know where the text ends.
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

// The curves are set before the first status check, so they are filled in even when the cells
// fail; `information` then keeps its default and must not be used.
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
  // The information is per case, so a new size needs this scaling and inversion but not another
  // cell model.
  return exact::CurveCovarianceOf(exact::StudyInformation(
      information, static_cast<double>(negativeCases), static_cast<double>(positiveCases)));
}

double PowerModel::ExactModel::Power(const Test& test, Alternative alternative, int negativeCases,
                                     int positiveCases, double alpha) const {
  return PowerFrom(Covariance(negativeCases, positiveCases), test, alternative, alpha);
}

// The alternative plays no part in the bivariate branch, whose chi-square statistic has no
// direction.
double PowerModel::ExactModel::PowerFrom(const exact::CovarianceResult& covariance,
                                         const Test& test, Alternative alternative,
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
      return s.status == exact::Status::kOk ? exact::NormalTestPower(s.z, alpha, alternative)
                                            : kNotComputable;
    }
    case TestKind::kTpf: {
      const exact::NormalStatistic s =
          exact::TpfTest(curves, covariance.covariance, TypedValue(test.fpf));
      return s.status == exact::Status::kOk ? exact::NormalTestPower(s.z, alpha, alternative)
                                            : kNotComputable;
    }
  }
  // Reached only if `kind` holds none of the enumerators, since every case above returns.
  return kNotComputable;
}

// BivariatePower(x, alpha) is BivariatePowerBeyond(x, BivariateCriticalValue(alpha)) and
// NormalTestPower(z, alpha, a) is NormalTestPowerBeyond(z, NormalCriticalValue(alpha, a), a),
// and a test's statistic is the same at every alpha: each power keeps the bits
// PowerFrom gives it.
std::vector<double> PowerModel::ExactModel::PowersFrom(const exact::CovarianceResult& covariance,
                                                       const std::vector<Test>& tests,
                                                       Alternative alternative,
                                                       const std::vector<double>& alphas) const {
  // The power of test t at alpha a sits at t * alphas.size() + a: with 3 alphas, the second test
  // at the third alpha is element 1 * 3 + 2 = 5. Callers index by this rule, so every path must
  // fill all the places.
  std::vector<double> powers;
  powers.reserve(tests.size() * alphas.size());
  if (covariance.status != exact::Status::kOk) {
    // Full length even without a covariance, so that indexing by test and alpha stays in bounds.
    powers.assign(tests.size() * alphas.size(), kNotComputable);
    return powers;
  }
  const CriticalValues critical = CriticalValuesAt(alphas, alternative);
  const exact::CurveCovariance& s = covariance.covariance;
  for (const Test& test : tests) {
    // Handled apart because its statistic is compared with the bivariate critical values, while
    // the area and TPF tests share the normal ones.
    if (test.kind == TestKind::kBivariate) {
      const exact::BivariateStatistic b = exact::BivariateTest(curves, s);
      for (const double c : critical.bivariate) {
        powers.push_back(b.status == exact::Status::kOk
                             ? exact::BivariatePowerBeyond(b.chiSquare, c)
                             : kNotComputable);
      }
      continue;
    }
    const exact::NormalStatistic n = test.kind == TestKind::kArea
                                         ? exact::AreaTest(curves, s)
                                         : exact::TpfTest(curves, s, TypedValue(test.fpf));
    AppendNormalPowers(n, critical.normal, alternative, powers);
  }
  return powers;
}

}  // namespace deruvive::planning

/*
 * Turns the uncertainty of a fitted model into a spread of planned powers and sizes.
 * DistributionOf first puts the estimates and their covariance on the drawing scale. AssurePower
 * and AssureSize then factor that covariance once and hand OverDraws a function that plans one
 * drawn model; OverDraws takes each draw index through DrawPoint, FromDrawingScale and DrawnModel.
 * The outcomes sit in a vector indexed by draw, an empty slot marking a draw without a result, and
 * are summarised in that order once the workers have finished.
 */
#include "simulation/assurance.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstddef>

#include "exact/normal.h"
#include "fit/fit.h"
#include "simulation/random_stream.h"
#include "simulation/worker_pool.h"

namespace deruvive::simulation {
namespace {

using exact::Matrix;
using exact::ModelParameters;
using exact::Vector;

// The derivatives of the drawing scale's values by the model's parameters:
// d ln b / db = 1 / b, d atanh r / dr = 1 / (1 - r^2), and for the gap
// g = c(k) - c(k-1) of a cutoff, d ln g / dc(k) = 1 / g = -d ln g / dc(k-1).
Matrix ScaleDerivatives(const ModelParameters& e) {
  const int kx = e.categoriesX;
  const int ky = e.categoriesY;
  Matrix j = exact::ZeroMatrix(ParameterCount(kx, ky));
  j(exact::kIndexAX, exact::kIndexAX) = 1.0;
  j(exact::kIndexBX, exact::kIndexBX) = 1.0 / e.bX;
  j(exact::kIndexAY, exact::kIndexAY) = 1.0;
  j(exact::kIndexBY, exact::kIndexBY) = 1.0 / e.bY;
  // Both correlations must lie strictly inside (-1, 1), or the division is by zero. For r = 0.5
  // the entry is 1 / 0.75 = 1.333.
  j(exact::kIndexRNegative, exact::kIndexRNegative) = 1.0 / (1.0 - e.rNegative * e.rNegative);
  j(exact::kIndexRPositive, exact::kIndexRPositive) = 1.0 / (1.0 - e.rPositive * e.rPositive);
  const auto cutoffs = [&j](const std::array<double, exact::kMaxCutoffs>& c, int count,
                            auto index) {
    // The scale keeps the lowest cutoff as it is, so its row holds a single 1 and no gap.
    j(index(0), index(0)) = 1.0;
    for (int m = 1; m < count; ++m) {
      // Each later row has two entries, because a gap moves with both of its ends. Cutoffs 0.5 and
      // 1.3 have the gap 0.8 and give 1.25 and -1.25. Equal neighbours would divide by zero, so
      // the cutoffs must strictly increase.
      const double gap = c[m] - c[m - 1];
      j(index(m), index(m)) = 1.0 / gap;
      j(index(m), index(m - 1)) = -1.0 / gap;
    }
  };
  cutoffs(e.cutoffX, kx - 1, [](int m) { return exact::CutoffXIndex(m); });
  // The Y cutoffs come after those of X in the parameter order, so their index needs the number of
  // X categories as well.
  cutoffs(e.cutoffY, ky - 1, [kx](int n) { return exact::CutoffYIndex(kx, n); });
  return j;
}

// The FPFs 1 - Phi(c) of the cutoffs, in increasing order, as 32-bit values.
std::vector<float> FpfsOf(const std::array<double, exact::kMaxCutoffs>& c, int categories) {
  std::vector<float> fpfs;
  // There is one cutoff fewer than categories, so the last index is categories - 2. Going down
  // from the highest cutoff gives increasing FPFs, since the upper tail shrinks as the cutoff
  // rises.
  for (int m = categories - 2; m >= 0; --m) {
    fpfs.push_back(static_cast<float>(exact::NormalTailsAt(c[m]).upper));
  }
  return fpfs;
}

// The draws' models, each from its own stream, on `threads` workers: one
// slot per draw, so that the result does not depend on which worker drew it.
template <class Outcome, class Evaluate>
std::vector<std::optional<Outcome>> OverDraws(const DrawingDistribution& d,
                                              const Matrix& lowerFactor, float ratio,
                                              const AssuranceOptions& options,
                                              const Evaluate& evaluate) {
  std::vector<std::optional<Outcome>> outcomes(static_cast<std::size_t>(options.draws));
  std::atomic<int> next{0};
  const auto work = [&](std::size_t) {
    // The atomic counter gives each index to one worker, and each worker writes only to the slots
    // of its own indices, so the vector needs no lock. A worker stops at the first index past the
    // end.
    for (int i = next++; i < options.draws; i = next++) {
      const Vector point = DrawPoint(d, lowerFactor, options.seed, i);
      const std::optional<model::Model> drawn =
          DrawnModel(FromDrawingScale(point, d.categoriesX, d.categoriesY), ratio);
      // A refused draw leaves its slot empty. The evaluation may also return nothing, with the
      // same effect.
      if (drawn) outcomes[static_cast<std::size_t>(i)] = evaluate(*drawn);
    }
  };
  // There are no more workers than draws, and at least one even when threads or draws is 0: 8
  // threads with 3 draws give 3 workers.
  const int workers = std::max(1, std::min(options.threads, options.draws));
  RunWorkers(static_cast<std::size_t>(workers), work);
  return outcomes;
}

bool WithExact(const model::Design& design) {
  return std::find(design.methods.begin(), design.methods.end(), Method::kExact) !=
         design.methods.end();
}

// Mean and standard error of the finite powers at index `row` of each draw.
AssuranceCell MeanOver(const std::vector<std::optional<std::vector<double>>>& powers,
                       std::size_t row) {
  double sum = 0.0;
  int n = 0;
  for (const auto& p : powers) {
    // An empty slot and a power that is not finite are both left out, so n can differ from row to
    // row within one run. The second pass must use the same condition, or the squares would not
    // belong to this mean and n.
    if (p && std::isfinite((*p)[row])) {
      sum += (*p)[row];
      ++n;
    }
  }
  AssuranceCell cell;
  cell.draws = n;
  if (n == 0) {
    cell.assurance = cell.standardError = std::nan("");
    return cell;
  }
  const double mean = sum / n;
  double squares = 0.0;
  for (const auto& p : powers) {
    if (p && std::isfinite((*p)[row])) squares += ((*p)[row] - mean) * ((*p)[row] - mean);
  }
  cell.assurance = mean;
  // The variance is squares / (n - 1), divided by n again for the mean. Powers 0.7, 0.8 and 0.9
  // give squares 0.02, variance 0.01 and a standard error of sqrt(0.01 / 3) = 0.058. A single
  // power shows no spread, hence NaN.
  cell.standardError = n > 1 ? std::sqrt(squares / (n - 1) / n) : std::nan("");
  return cell;
}

// Counts the empty slots, which join two cases: draws refused by DrawnModel and draws whose model
// PowerModel::Make could not use.
int CountInvalid(const auto& outcomes) {
  return static_cast<int>(std::count_if(outcomes.begin(), outcomes.end(),
                                        [](const auto& o) { return !o.has_value(); }));
}

// The Cholesky factor of the covariance, or why there is none.
model::Result<Matrix> FactorOf(const DrawingDistribution& d) {
  const exact::CholeskyFactor factor = exact::CholeskyFactorOf(d.covariance);
  if (factor.status != exact::Status::kOk) {
    return model::NoResult("the covariance of the fit's estimates is not positive definite");
  }
  return factor.lower;
}

}  // namespace

std::vector<std::string> DrawingScaleNames(int categoriesX, int categoriesY) {
  std::vector<std::string> names = {"aX",     "log_bX",          "aY",
                                    "log_bY", "atanh_rNegative", "atanh_rPositive"};
  const auto cutoffs = [&names](const char* condition, int count) {
    // The names must keep the order of the drawing scale's values. Three X categories have two
    // cutoffs and give cutoffX1 and log_gap_cutoffX2.
    for (int m = 0; m < count; ++m) {
      names.push_back((m == 0 ? std::string("cutoff") : std::string("log_gap_cutoff")) + condition +
                      std::to_string(m + 1));
    }
  };
  cutoffs("X", categoriesX - 1);
  cutoffs("Y", categoriesY - 1);
  return names;
}

// The covariance must be in the same parameter order and of the same size as the estimates,
// because its rows and columns are matched to the derivatives by index alone.
DrawingDistribution DistributionOf(const ModelParameters& e, const Matrix& covariance) {
  DrawingDistribution d;
  d.categoriesX = e.categoriesX;
  d.categoriesY = e.categoriesY;
  const int n = ParameterCount(e.categoriesX, e.categoriesY);
  // The drawing scale is the fit's own unconstrained scale.
  d.mean = fit::ToFreeScale(e);
  // J C J', summed in a fixed order over the lower triangle and mirrored,
  // so that the matrix is exactly symmetric.
  const Matrix j = ScaleDerivatives(e);
  d.covariance = exact::ZeroMatrix(n);
  for (int r = 0; r < n; ++r) {
    for (int c = 0; c <= r; ++c) {
      double sum = 0.0;
      for (int k = 0; k < n; ++k) {
        // The full double sum is taken for every entry, so the work grows with the fourth power of
        // n. That is affordable because it is done once per fit and not once per draw.
        for (int l = 0; l < n; ++l) sum += j(r, k) * covariance(k, l) * j(c, l);
      }
      d.covariance(r, c) = d.covariance(c, r) = sum;
    }
  }
  return d;
}

// Undoes the transformation that DistributionOf applied to the estimates. Both directions come
// from the fit's code, so a change of scale there must also be carried into ScaleDerivatives and
// DrawingScaleNames.
ModelParameters FromDrawingScale(const Vector& point, int categoriesX, int categoriesY) {
  return fit::FromFreeScale(point, categoriesX, categoriesY);
}

// The values are narrowed to 32 bits before MakeModel sees them, so its rules judge the numbers
// the model will really hold and not the doubles that were drawn.
std::optional<model::Model> DrawnModel(const ModelParameters& drawn, float ratio) {
  model::ModelValues values;
  values.x = {static_cast<float>(drawn.aX), static_cast<float>(drawn.bX)};
  values.y = {static_cast<float>(drawn.aY), static_cast<float>(drawn.bY)};
  values.rNegative = static_cast<float>(drawn.rNegative);
  values.rPositive = static_cast<float>(drawn.rPositive);
  values.ratio = ratio;
  values.fpfX = FpfsOf(drawn.cutoffX, drawn.categoriesX);
  values.fpfY = FpfsOf(drawn.cutoffY, drawn.categoriesY);
  model::Result<model::Model> made = model::MakeModel(values);
  if (!made.ok()) return std::nullopt;
  return std::move(made).value();
}

Vector DrawPoint(const DrawingDistribution& d, const Matrix& lowerFactor, std::uint64_t seed,
                 int draw) {
  // Keyed as the simulation keys a study, with -1 for its size: no study of
  // the simulation has that key.
  RandomStream stream(StreamKey(seed, -1, draw));
  const int n = d.mean.size;
  Vector z = exact::ZeroVector(n);
  // Deviates come in pairs. With an odd n the second of the last pair is dropped: 13 parameters
  // use 7 pairs and leave one deviate unused.
  for (int i = 0; i < n; i += 2) {
    const NormalPair pair = stream.Normals();
    z[i] = pair.first;
    if (i + 1 < n) z[i + 1] = pair.second;
  }
  Vector point = d.mean;
  for (int r = 0; r < n; ++r) {
    double sum = 0.0;
    // Only columns up to the diagonal count, as the factor is lower triangular. The sums then have
    // covariance L L', which is the matrix that was factored.
    for (int c = 0; c <= r; ++c) sum += lowerFactor(r, c) * z[c];
    point[r] += sum;
  }
  return point;
}

int Quantile(const std::vector<int>& sorted, double q) {
  const auto n = static_cast<double>(sorted.size());
  // The rank counts from 1 and the index from 0. For 5 sizes, q = 0.5 gives ceil(2.5) = 3 and so
  // index 2, and q = 0.9 gives ceil(4.5) = 5 and index 4. The lower bound of 1 keeps the
  // subtraction from wrapping around at rank 0.
  const auto rank = static_cast<std::size_t>(std::ceil(q * n));
  return sorted[std::max<std::size_t>(rank, 1) - 1];
}

model::Result<PowerAssurance> AssurePower(const DrawingDistribution& d, float ratio,
                                          const model::Design& design,
                                          const AssuranceOptions& options) {
  // Factoring comes before any draw, so a covariance that has no factor ends here with its error
  // and no worker is started.
  const model::Result<Matrix> factor = FactorOf(d);
  if (!factor.ok()) return factor.error();
  const bool exactToo = WithExact(design);
  const auto powers = OverDraws<std::vector<double>>(
      d, factor.value(), ratio, options,
      [&design, exactToo](const model::Model& m) -> std::optional<std::vector<double>> {
        const model::Result<planning::PowerModel> made = planning::PowerModel::Make(m, exactToo);
        if (!made.ok()) return std::nullopt;
        std::vector<double> p;
        for (const planning::PowerRow& row : planning::PowerGrid(made.value(), design)) {
          p.push_back(row.power);
        }
        return p;
      });
  PowerAssurance a;
  a.draws = options.draws;
  a.invalidDraws = CountInvalid(powers);
  // The row count is taken from the design because every draw may be invalid, leaving no power
  // vector to measure. It must equal the number of rows PowerGrid returns, since MeanOver reads
  // each draw's vector at these indices: 3 tests, 2 methods, 2 alphas and 4 case counts make 48.
  const std::size_t rows = design.tests.size() * design.methods.size() * design.alphas.size() *
                           design.negativeCases.size();
  for (std::size_t r = 0; r < rows; ++r) a.rows.push_back(MeanOver(powers, r));
  return a;
}

namespace {

// What one valid draw contributes to AssureSize. Both vectors are read at the index of a point
// row, so the point rows must come from the same design, in the order SizeGrid gives them.
struct SizeDraw {
  std::vector<double> power;  // at the point model's size found, NaN where none
  std::vector<planning::SizeRow> rows;
};

}  // namespace

model::Result<SizeAssurance> AssureSize(const DrawingDistribution& d, float ratio,
                                        const model::Design& design,
                                        const std::vector<planning::SizeRow>& pointRows,
                                        const AssuranceOptions& options) {
  const model::Result<Matrix> factor = FactorOf(d);
  if (!factor.ok()) return factor.error();
  const bool exactToo = WithExact(design);
  const auto outcomes = OverDraws<SizeDraw>(
      d, factor.value(), ratio, options, [&](const model::Model& m) -> std::optional<SizeDraw> {
        const model::Result<planning::PowerModel> made = planning::PowerModel::Make(m, exactToo);
        if (!made.ok()) return std::nullopt;
        SizeDraw draw;
        for (const planning::SizeRow& row : pointRows) {
          // This asks how the study planned from the point model would fare if the drawn model
          // were true. A row without a size has no such study; its NaN is skipped by MeanOver, so
          // its assurance is NaN with 0 draws.
          const bool found = row.result.outcome == planning::SizeResult::Outcome::kFound;
          draw.power.push_back(found ? made.value().Power(row.method, row.test, row.alternative,
                                                          row.result.negativeCases, row.alpha,
                                                          design.margin)
                                     : std::nan(""));
        }
        // The second question is which size the drawn model itself would need, whatever the point
        // model's size was.
        draw.rows = planning::SizeGrid(made.value(), design);
        return draw;
      });
  SizeAssurance a;
  a.draws = options.draws;
  a.invalidDraws = CountInvalid(outcomes);
  std::vector<std::optional<std::vector<double>>> powers;
  powers.reserve(outcomes.size());
  for (const auto& o : outcomes) {
    // MeanOver expects one optional vector per draw, so the powers are copied out with the empty
    // slots kept in place.
    powers.push_back(o ? std::optional<std::vector<double>>(o->power) : std::nullopt);
  }
  for (std::size_t r = 0; r < pointRows.size(); ++r) {
    a.power.push_back(MeanOver(powers, r));
    std::vector<int> sizes;
    SizeDistributionCell cell;
    for (const auto& o : outcomes) {
      // Invalid draws are already in invalidDraws, so for each row found + notFound = draws -
      // invalidDraws.
      if (!o) continue;
      const planning::SizeResult& result = o->rows[r].result;
      if (result.outcome == planning::SizeResult::Outcome::kFound) {
        sizes.push_back(result.negativeCases);
      } else {
        ++cell.notFound;
      }
    }
    std::sort(sizes.begin(), sizes.end());
    cell.found = static_cast<int>(sizes.size());
    // Quantile needs at least one size. The quantiles describe only the draws that found one and
    // must be read beside notFound: of 1000 draws with 40 invalid and 60 not found, the median is
    // the 450th of 900 sizes.
    if (!sizes.empty()) {
      cell.median = Quantile(sizes, 0.5);
      cell.p80 = Quantile(sizes, 0.8);
      cell.p90 = Quantile(sizes, 0.9);
    }
    a.sizes.push_back(cell);
  }
  return a;
}

}  // namespace deruvive::simulation

// Assurance: the expected power of a planned study over the uncertainty of
// the pilot whose fit gives its model, and the distribution of the required
// size over that uncertainty.
//
// Method: the model's parameters are drawn from the fit's large-sample normal
// distribution on the scale on which each estimate is closest to normal and
// unbounded: a as it is, ln b, Fisher's atanh r (Fisher 1921), and for each
// condition's cutoffs the first cutoff and the logarithms of the gaps between
// neighbours, so that every draw orders its cutoffs. The covariance on that
// scale is J C J' (the delta method), C the inverse of the expected
// information at the estimate and J the derivatives of the scale's values by
// the parameters. A draw is mean + L z, L the Cholesky factor of that
// covariance (Golub and Van Loan, Algorithm 4.2.1) and z independent standard
// normal deviates of the draw's own random stream (random_stream.h), keyed by
// the seed and the draw's index alone, so that a draw is the same on any
// number of threads. A draw is transformed back and made a model by
// MakeModel (the model's one set of rules); a draw that the rules refuse is
// counted, not redrawn. Each valid draw's power is planned as the point
// model's is; the assurance is the mean of those powers, with the Monte Carlo
// standard error sd / sqrt(n): the assurance of O'Hagan, Stevens and
// Campbell (2005), "Assurance in clinical trial design", Pharmaceutical
// Statistics 4, 187-201.
//
// This is an average under a flat prior on the transformed scale with the
// large-sample approximation to the likelihood: not a posterior of the
// model, and no better than the normal approximation for a small pilot.
//
// Precision: the draws are double; each is rounded to the model's 32-bit
// values as an input data file's values are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "exact/linear_algebra.h"
#include "exact/model.h"
#include "model/design.h"
#include "model/model.h"
#include "planning/planning.h"

namespace deruvive::simulation {

// The fit's estimates and covariance on the drawing scale, in the model's
// parameter order (aX, bX, aY, bY, rNegative, rPositive, the cutoffs of X
// from the lowest, then those of Y).
struct DrawingDistribution {
  int categoriesX = 0, categoriesY = 0;
  exact::Vector mean;
  exact::Matrix covariance;
};

// The drawing scale's name of each parameter: "aX", "log_bX", "atanh_rNegative",
// "cutoffX1", "log_gap_cutoffX2", ...
std::vector<std::string> DrawingScaleNames(int categoriesX, int categoriesY);

DrawingDistribution DistributionOf(const exact::ModelParameters& estimates,
                                   const exact::Matrix& covariance);

// The parameters of a point of the drawing scale.
exact::ModelParameters FromDrawingScale(const exact::Vector& point, int categoriesX,
                                        int categoriesY);

// The model of drawn parameters with the point model's ratio, or none when
// the model's rules refuse it.
std::optional<model::Model> DrawnModel(const exact::ModelParameters& drawn, float ratio);

// Draw `draw`'s point of the drawing scale, from the factor of the
// distribution's covariance.
exact::Vector DrawPoint(const DrawingDistribution& d, const exact::Matrix& lowerFactor,
                        std::uint64_t seed, int draw);

struct AssuranceOptions {
  int draws = 1000;
  std::uint64_t seed = 1;
  int threads = 1;
};

// The mean power of one result row over the draws.
struct AssuranceCell {
  double assurance = 0.0;  // NaN when no draw had a power
  double standardError = 0.0;
  int draws = 0;  // draws whose power was computed
};

// The required size of one size row over the draws.
struct SizeDistributionCell {
  int median = 0, p80 = 0, p90 = 0;  // of the negative cases; 0 when no draw's size was found
  int found = 0;                     // draws whose size was found
  int notFound = 0;                  // valid draws whose size was not found
};

struct PowerAssurance {
  std::vector<AssuranceCell> rows;  // one per row of PowerGrid
  int draws = 0;
  int invalidDraws = 0;  // refused by the model's rules
};

struct SizeAssurance {
  std::vector<AssuranceCell> power;  // the power at each row's size found at the point model
  std::vector<SizeDistributionCell> sizes;
  int draws = 0;
  int invalidDraws = 0;
};

// The powers of the design's grid over the draws, for the point model's
// ratio; an error when the covariance cannot be factored.
model::Result<PowerAssurance> AssurePower(const DrawingDistribution& d, float ratio,
                                          const model::Design& design,
                                          const AssuranceOptions& options);

// The sizes of the design's size grid over the draws; `pointRows` the point
// model's size rows, at whose sizes found the assurance of the power is also
// given.
model::Result<SizeAssurance> AssureSize(const DrawingDistribution& d, float ratio,
                                        const model::Design& design,
                                        const std::vector<planning::SizeRow>& pointRows,
                                        const AssuranceOptions& options);

// The q-quantile (0 < q < 1) of sorted sizes, not empty: the smallest size
// that at least a fraction q of them do not exceed (the inverse of the
// empirical distribution function, type 1 of Hyndman and Fan 1996), so that
// it is always a size that some draw needed.
int Quantile(const std::vector<int>& sorted, double q);

}  // namespace deruvive::simulation

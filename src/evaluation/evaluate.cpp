// The one evaluation call: the stages of the method chained in their order,
// each taking what it reads and returning what it computes.
//
//   1. the checks of the entry (ValidateRunParameters);
//   2. the test constants and case numbers (MakeRunControl);
//   3. the cutoffs from the FPFs, the category tables, the information matrix;
//   4. packed storage and the inversion with its loss-of-significance test;
//   5. the covariance block of aX, bX, aY, bY, and the power of the three
//      tests at the twelve rows and three alpha levels, summed and averaged.
#include <cmath>

#include "evaluation/evaluation.h"
#include "information/information.h"
#include "power/matrix_inversion.h"
#include "power/matrix_storage.h"
#include "power/test_power.h"
#include "tables/tables.h"

namespace deruvive {
namespace {

// The tolerance of the loss-of-significance test of the inversion.
constexpr float kInversionTolerance = 0.001f;

RunControl BuildTestConstants() {
  RunControl control;
  for (int k = 1; k <= kAlphaLevels; ++k) {
    control.chiSquareCritical[k] = ChiSquareCritical(control.alpha[k]);
    control.zCritical[k] = TwoSidedNormalCritical(control.alpha[k]);
  }
  for (int j = 1; j <= kTpfFpfs; ++j) control.tpfCutoff[j] = TpfCutoffAt(control.tpfFpf[j]);
  return control;
}

// The ten distinct elements of the covariance block of (aX, bX, aY, bY) in
// the inverse, in the order e1..e10.
CovarianceBlock CopyCovarianceBlock(const InformationMatrix& info) {
  static constexpr int kRows[11] = {0, 1, 2, 3, 4, 1, 2, 1, 3, 1, 2};
  static constexpr int kColumns[11] = {0, 1, 2, 3, 4, 3, 4, 2, 4, 4, 3};
  CovarianceBlock block{};
  for (int e = 1; e <= 10; ++e) block[e] = Element(info.inverse, kRows[e], kColumns[e]);
  return block;
}

// Packs the leading NPAR x NPAR block, inverts it in place and unpacks the
// inverse. Beyond the block the matrix is 0, so packing and unpacking the
// whole 24 x 24 arrays would write there the 0 they already hold.
InversionOutcome InvertInformation(InformationMatrix& info) {
  const int32_t npar = info.parameterCount;
  PackLeadingBlock(info.matrix.data(), info.packed.data(), kMaxParameters, npar);
  const InversionOutcome outcome = InvertSymmetric(info.packed.data(), npar, kInversionTolerance);
  if (outcome.status == CoreStatus::kNoInverse) return outcome;
  UnpackLeadingBlock(info.packed.data(), info.inverse.data(), kMaxParameters, npar);
  return outcome;
}

// The power of the three tests from the covariance block, into the sums.
void ComputeTestPower(const RunParameters& p, const RunControl& control, PowerAccumulators& acc) {
  AddPower(acc.bivariateSum, BivariateTestPower(p, control, acc.covariance));
  const AreaMoments area = AreaDifference(p, acc.covariance);
  acc.areaX = area.areaX;
  acc.areaY = area.areaY;
  AddPower(acc.areaSum, AreaTestPower(control, area));
  const auto tpf = TpfTestPower(p, control, acc.covariance);
  for (int j = 1; j <= kTpfFpfs; ++j) AddPower(acc.tpfSum[j], tpf[j]);
}

}  // namespace

const RunControl& ReportTestConstants() {
  static const RunControl constants = BuildTestConstants();
  return constants;
}

float MatchingCases(float cases, float ratio) {
  // Formed in 64-bit from the stored 32-bit ratio: a ratio typed as 0.7 is
  // stored just below 0.7 and gives 17, not 18, positive cases for 25
  // negative ones.
  return static_cast<float>(
      std::floor(static_cast<double>(cases) * static_cast<double>(ratio) + 0.5));
}

RunControl MakeRunControl(const RunParameters& parameters) {
  RunControl control = ReportTestConstants();
  for (int r = 1; r <= kTableRows; ++r) {
    control.positiveCases[r] = MatchingCases(control.negativeCases[r], parameters.ratio);
  }
  control.refNegatives = parameters.ratioNotOne == 0 ? 100.0f : 1000.0f;
  control.refPositives = MatchingCases(control.refNegatives, parameters.ratio);
  return control;
}

namespace {

// Stages 1 to 4 and the covariance block: what every use of the evaluation
// reads. Filled in place, so that the large record is neither copied nor
// cleared twice.
void EvaluateCovarianceInto(const RunParameters& parameters, Evaluation& e) {
  e.parameters = parameters;
  e.problem = ValidateRunParameters(parameters);
  if (!e.problem.ok()) {
    e.status = CoreStatus::kInvalidParameter;
    return;
  }
  e.control = MakeRunControl(parameters);
  ResetPowerAccumulators(e.powerAccumulators);
  e.cutoffSet = DeriveCutoffsFromFpf(parameters);
  // The record's tables and matrix are new (every entry 0): filled in place.
  ComputeCategoryTablesInPlace(parameters, e.cutoffSet, e.categoryTables);
  AssembleInformationMatrixInPlace(parameters, e.control, e.cutoffSet, e.categoryTables,
                                   e.informationMatrix);
  e.inversion = InvertInformation(e.informationMatrix);
  if (e.inversion.status == CoreStatus::kNoInverse) return;
  e.powerAccumulators.covariance = CopyCovarianceBlock(e.informationMatrix);
}

}  // namespace

Evaluation Evaluate(const RunParameters& parameters) {
  Evaluation e;
  EvaluateCovarianceInto(parameters, e);
  if (!e.HasPower()) return e;
  ComputeTestPower(parameters, e.control, e.powerAccumulators);
  AveragePower(e.powerAccumulators);
  return e;
}

Evaluation EvaluateCovariance(const RunParameters& parameters) {
  Evaluation e;
  EvaluateCovarianceInto(parameters, e);
  if (!e.HasPower()) return e;
  // The areas as ComputeTestPower forms them, from the same block.
  const AreaMoments area = AreaDifference(parameters, e.powerAccumulators.covariance);
  e.powerAccumulators.areaX = area.areaX;
  e.powerAccumulators.areaY = area.areaY;
  return e;
}

}  // namespace deruvive

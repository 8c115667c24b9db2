// The results of a parameter set: clearing the power sums before the cutoff
// set is evaluated, adding its power, and turning the sums into the printed
// power values afterwards.
//
// Each printed value is the mean of its sum over the cutoff sets evaluated
// in the run. A run evaluates exactly one set, the one its assumed FPFs
// define, so the mean equals the sum; the division is kept so that the
// printed value stays "sum over sets / number of sets" should a run ever
// evaluate more than one. A power that could not be computed (NaN) stays NaN
// and is printed as asterisks by the report.
#include "records/power_accumulators.h"

namespace deruvive {
namespace {

// Cutoff sets evaluated per run: the one defined by the assumed FPFs.
constexpr int kEvaluatedCutoffSets = 1;

void Clear(PowerTable& table) {
  for (auto& row : table) row.fill(0.0f);
}

// printed(k, i) = sum(k, i) / n, for k = 1..3 and i = 1..12.
void Divide(const PowerTable& sum, float n, PowerTable& printed) {
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) printed[k][i] = sum[k][i] / n;
  }
}

}  // namespace

void ResetPowerAccumulators(PowerAccumulators& acc) {
  Clear(acc.bivariateSum);
  Clear(acc.areaSum);
  for (auto& table : acc.tpfSum) Clear(table);
}

void AddPower(PowerTable& sum, const PowerTable& power) {
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) sum[k][i] = sum[k][i] + power[k][i];
  }
}

void AveragePower(PowerAccumulators& acc) {
  const float n = static_cast<float>(kEvaluatedCutoffSets);
  Divide(acc.bivariateSum, n, acc.bivariatePower);
  Divide(acc.areaSum, n, acc.areaPower);
  for (int j = 1; j <= kTpfFpfs; ++j) Divide(acc.tpfSum[j], n, acc.tpfPower[j]);
}

}  // namespace deruvive

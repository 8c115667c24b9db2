// The results of a parameter set: clearing the power sums before the cutoff
// set is evaluated, adding its power, and turning the sums into the printed
// power values afterwards.
//
// Each printed value is the mean of its sum over the cutoff sets evaluated
// in the run. A run evaluates exactly one set, the one its assumed FPFs
// define, so the mean is the sum itself (a division by 1 would give the same
// bits): the printed tables are the sums. A power that could not be computed
// (NaN) stays NaN and is printed as asterisks by the report.
#include "records/power_accumulators.h"

namespace deruvive {
namespace {

void Clear(PowerTable& table) {
  for (auto& row : table) row.fill(0.0f);
}

// printed(k, i) = sum(k, i), for k = 1..3 and i = 1..12.
void Copy(const PowerTable& sum, PowerTable& printed) {
  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) printed[k][i] = sum[k][i];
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
  Copy(acc.bivariateSum, acc.bivariatePower);
  Copy(acc.areaSum, acc.areaPower);
  for (int j = 1; j <= kTpfFpfs; ++j) Copy(acc.tpfSum[j], acc.tpfPower[j]);
}

}  // namespace deruvive

#include "run/run_driver.h"

#include <cmath>
#include <ctime>
#include <string>

#include "information/information_matrix.h"
#include "numeric/console.h"
#include "numeric/fixed_field.h"
#include "power/matrix_inversion.h"
#include "power/matrix_storage.h"
#include "power/test_power.h"
#include "report/power_accumulators.h"
#include "report/report.h"
#include "run/input_source_dialog.h"
#include "run/parameter_entry.h"
#include "run/run_records.h"
#include "run/test_constants.h"
#include "tables/category_tables.h"
#include "tables/cutoff_set.h"

namespace deruvive {
namespace {

constexpr float kInversionTolerance = 0.001f;
constexpr int32_t kGeneralStorage = 0;
constexpr int32_t kPackedStorage = 1;

int32_t dataBlock = 0;
int32_t inversionStatus = 0;

void ReadStartDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  startDateTime = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                   local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The whole part of cases x ratio + 0.5, formed in 64-bit from the stored
// 32-bit ratio: a ratio typed as 0.7 is stored just below 0.7 and gives 17,
// not 18, positive cases for 25 negative ones.
float MatchingCases(float cases, float ratio) {
  return static_cast<float>(
      std::floor(static_cast<double>(cases) * static_cast<double>(ratio) + 0.5));
}

void WriteInversionProblem() {
  Console& console = TheConsole();
  console.WriteLine("MATRIX INVERSION PROBLEM WITH CUT-OFF SET IN DATA BLOCK " +
                    FormatI(dataBlock, 4));
  console.WriteLine("");
  console.WriteLine("");
}

void WriteLossOfSignificance() {
  Console& console = TheConsole();
  console.WriteLine("LOSS OF SIGNIFICANCE. STEP " + FormatI(inversionStatus, 5) +
                    "+1   ---   IN THE " + FormatI(categoryTables.cutoffSetCounter, 3) +
                    "TH CUT-OFF SET");
  console.WriteLine("IN DATA BLOCK " + FormatI(dataBlock, 4));
  console.WriteLine("");
  console.WriteLine("");
}

void CopyCovarianceBlock() {
  static constexpr int kRows[11] = {0, 1, 2, 3, 4, 1, 2, 1, 3, 1, 2};
  static constexpr int kColumns[11] = {0, 1, 2, 3, 4, 3, 4, 2, 4, 4, 3};
  for (int e = 1; e <= 10; ++e) {
    powerAccumulators.covariance[static_cast<std::size_t>(e)] =
        Element(informationMatrix.inverse, kRows[e], kColumns[e]);
  }
}

void WriteEnding(const std::string& message) {
  TheConsole().WriteLine(message);
  TheConsole().Flush();
}

}  // namespace

void ComputeCaseNumbers() {
  const float ratio = runParameters.ratio;
  for (int r = 1; r <= kTableRows; ++r) {
    const auto row = static_cast<std::size_t>(r);
    runControl.positiveCases[row] = MatchingCases(runControl.negativeCases[row], ratio);
  }
  runControl.refNegatives = runParameters.ratioNotOne == 0 ? 100.0f : 1000.0f;
  runControl.refPositives = MatchingCases(runControl.refNegatives, ratio);
}

bool EvaluateCutoffSet() {
  ++dataBlock;
  DeriveCutoffsFromFpf();
  const RunParameters& p = runParameters;
  categoryTables.cutoffSetCounter = 0;
  cutoffSet.cutoffX[1] = 0.0f;
  cutoffSet.cutoffX[static_cast<std::size_t>(p.categoriesX + 1)] = 0.0f;
  cutoffSet.cutoffY[1] = 0.0f;
  cutoffSet.cutoffY[static_cast<std::size_t>(p.categoriesY + 1)] = 0.0f;
  AssembleInformationMatrix();
  InformationMatrix& info = informationMatrix;
  ConvertStorage(info.matrix.data(), info.packed.data(), kMaxParameters, kGeneralStorage,
                 kPackedStorage);
  InvertSymmetric(info.packed.data(), info.parameterCount, kInversionTolerance, inversionStatus);
  if (inversionStatus == -1) {
    WriteInversionProblem();
    return false;
  }
  if (inversionStatus > 0) WriteLossOfSignificance();
  ConvertStorage(info.packed.data(), info.inverse.data(), kMaxParameters, kPackedStorage,
                 kGeneralStorage);
  CopyCovarianceBlock();
  BivariateTestPower();
  AreaTestPower();
  TpfTestPower();
  return true;
}

int32_t LastInversionStatus() {
  return inversionStatus;
}

void EvaluateRun() {
  ComputeCaseNumbers();
  ResetPowerAccumulators();
  if (!EvaluateCutoffSet()) return;  // the same FPFs would fail again: no report
  AveragePower();
  WriteReport();
}

int RunProgram() {
  int32_t quitFlag = 0;
  ReadStartDateTime();
  ComputeTestConstants();
  for (;;) {
    dataBlock = 0;
    InputStatus status = ChooseInputSource(quitFlag);
    if (!status.ok()) {
      WriteEnding(status.message);
      return 1;
    }
    if (quitFlag != 0) {
      WriteEnding("Stop - Program terminated.");
      return 0;
    }
    status = EnterRunParameters();
    if (!status.ok()) {
      WriteEnding(status.message);
      return 1;
    }
    TheConsole().WriteLine("--- program is running; please wait ---");
    EvaluateRun();
  }
}

}  // namespace deruvive

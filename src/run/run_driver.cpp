// The dialog program's run loop. It alone keeps program-lifetime state: the
// date and time of its start and the number of the current data block; the
// console binding and the input source are kept by the dialog's own layer.
#include "run/run_driver.h"

#include <ctime>
#include <string>

#include "evaluation/evaluation.h"
#include "numeric/bivariate_normal.h"
#include "numeric/fixed_field.h"
#include "report/report.h"
#include "run/input_source_dialog.h"
#include "run/parameter_entry.h"
#include "run/run_records.h"
#include "run/the_console.h"

namespace deruvive {
namespace {

StartDateTime ReadStartDateTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

void WriteInversionProblem(Console& console, int32_t dataBlock) {
  console.WriteLine("MATRIX INVERSION PROBLEM WITH CUT-OFF SET IN DATA BLOCK " +
                    FormatI(dataBlock, 4));
  console.WriteLine("");
  console.WriteLine("");
}

void WriteLossOfSignificance(Console& console, const Evaluation& e, int32_t dataBlock) {
  console.WriteLine("LOSS OF SIGNIFICANCE. STEP " + FormatI(e.inversion.step, 5) +
                    "+1   ---   IN THE " + FormatI(e.categoryTables.cutoffSetCounter, 3) +
                    "TH CUT-OFF SET");
  console.WriteLine("IN DATA BLOCK " + FormatI(dataBlock, 4));
  console.WriteLine("");
  console.WriteLine("");
}

// What the evaluation of the run has to say, in the order the stages raise
// it, then the report; no report after a failed inversion (the same FPFs
// would fail again).
void WriteRunResults(Console& console, const StartDateTime& start, const Evaluation& e,
                     int32_t dataBlock) {
  // The entry admits only sets that pass the same checks, so this is never
  // taken; a set that failed them has nothing to report.
  if (e.status != CoreStatus::kOk) return;
  for (int32_t failure = 0; failure < e.categoryTables.bivariateNormalFailures; ++failure) {
    console.WriteRecord(UERTST(kMdbnorCorrelationLimitIer, "MDBNOR"));
  }
  if (e.inversion.status == CoreStatus::kNoInverse) {
    WriteInversionProblem(console, dataBlock);
    return;
  }
  if (e.inversion.status == CoreStatus::kLossOfSignificance) {
    WriteLossOfSignificance(console, e, dataBlock);
  }
  WriteReport(console, start, e.parameters, e.control, e.powerAccumulators);
}

void WriteEnding(const std::string& message) {
  TheConsole().WriteLine(message);
  TheConsole().Flush();
}

}  // namespace

ProgramEnd RunProgram() {
  const StartDateTime start = ReadStartDateTime();
  for (;;) {
    // Counts the cutoff sets evaluated in the run, for the inversion messages.
    int32_t dataBlock = 0;
    int32_t quitFlag = 0;
    InputStatus status = ChooseInputSource(quitFlag);
    if (!status.ok()) {
      WriteEnding(status.message);
      return ProgramEnd::kStopped;
    }
    if (quitFlag != 0) {
      WriteEnding("Stop - Program terminated.");
      return ProgramEnd::kQuit;
    }
    RunParameters parameters;
    status = EnterRunParameters(parameters);
    if (!status.ok()) {
      WriteEnding(status.message);
      return ProgramEnd::kStopped;
    }
    TheConsole().WriteLine("--- program is running; please wait ---");
    ++dataBlock;  // the run's one cutoff set
    WriteRunResults(TheConsole(), start, Evaluate(parameters), dataBlock);
  }
}

int ExitStatus(ProgramEnd end, bool outputWritten) {
  return end == ProgramEnd::kQuit && outputWritten ? 0 : 1;
}

}  // namespace deruvive

// Whole runs through the real program: evaluation, report, and the next run.
#include <gtest/gtest.h>

#include <string>

#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::string kRunning = "--- program is running; please wait ---\n";
const std::string kNextRun =
    "\f\nDo you want to use data from a previously created input file for the next run?\n";

// What the program printed between the running line of the `index`-th run
// (0-based) and the dialog of the run after it.
std::string RunOutput(const std::string& output, int index) {
  std::size_t start = 0;
  for (int run = 0; run <= index; ++run) {
    start = output.find(kRunning, start);
    if (start == std::string::npos) return {};
    start += kRunning.size();
  }
  const std::size_t end = output.find(kNextRun, start);
  return end == std::string::npos ? std::string() : output.substr(start, end - start);
}

const std::string kTyped = "1.5 0.8\n1.2 1.1\n0.3 0.5\n1\n4\n0.1 0.3 0.6\n3\n0.2 0.5\n";

TEST(RunEndToEnd, StoredRunReadsBackToTheSameReport) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("N\nY\nSTUDY.DAT\n" + kTyped + "Y\nSTUDY.DAT\nQ\n");
  ASSERT_EQ(outcome.status, 0);
  const std::string typedRun = RunOutput(outcome.output, 0);
  const std::string readRun = RunOutput(outcome.output, 1);

  // Five pages, the first with the date and time of program start.
  EXPECT_EQ(Count(typedRun, "\f"), 5);
  EXPECT_EQ(
      typedRun.rfind("\f                                                            DATE - ", 0),
      0u);
  EXPECT_NE(typedRun.find("      AX=1.500    AND  BX= .800 ,  WITH  4 CATEGORIES\n"),
            std::string::npos);
  EXPECT_NE(typedRun.find("      AREA(X)=  .8793 ,  AREA(Y)=  .7902\n"), std::string::npos);
  EXPECT_EQ(Count(typedRun, "TABLE OF POWER\n"), 8);
  // The last line of the report is the last study size of the sixth TPF table.
  EXPECT_NE(typedRun.find("FPF= .25,"), std::string::npos);
  const std::size_t lastLine = typedRun.rfind('\n', typedRun.size() - 2) + 1;
  EXPECT_EQ(typedRun.substr(lastLine, 20), "    500         500 ");
  EXPECT_EQ(typedRun.find("nan"), std::string::npos);
  EXPECT_EQ(typedRun.find("***"), std::string::npos);

  // The run read from the file prints exactly the same report, date and time included.
  EXPECT_EQ(readRun, typedRun);
  EXPECT_EQ(outcome.output.substr(outcome.output.size() - 27), "Stop - Program terminated.\n");
}

TEST(RunEndToEnd, SingularMatrixEndsTheRunAndTheDialogFollows) {
  Workspace workspace;
  // A ratio this small leaves no actually positive reference cases, so the
  // information matrix cannot be inverted.
  const std::string typed = "N\nN\n1.5 0.8\n1.2 1.1\n0.3 0.5\n0.0001\n4\n0.1 0.3 0.6\n3\n0.2 0.5\n";
  const Outcome outcome = workspace.Run(typed + "N\nN\n" + kTyped + "Q\n");
  ASSERT_EQ(outcome.status, 0);
  EXPECT_EQ(RunOutput(outcome.output, 0),
            "MATRIX INVERSION PROBLEM WITH CUT-OFF SET IN DATA BLOCK    1\n\n\n");
  // The next run is data block 2 and gets its report.
  EXPECT_EQ(Count(RunOutput(outcome.output, 1), "TABLE OF POWER\n"), 8);
}

}  // namespace
}  // namespace deruvive::e2e

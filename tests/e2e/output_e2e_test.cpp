// A standard output that fails: the program says so on standard error and
// ends with status 1, as cat does, instead of reporting success.
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include "support/parameters.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::string kSaved = support::kExampleInputFile;
const std::string kTyped = "1.5 0.8\n1.2 1.1\n0.3 0.5\n1\n4\n0.1 0.3 0.6\n3\n0.2 0.5\n";

std::string Lost(int error) {
  return std::string("deruvive: cannot write to standard output: ") + std::strerror(error) + "\n";
}

TEST(OutputEndToEnd, FailedScreenIsReportedWithAnErrorStatus) {
  struct Row {
    BrokenScreen screen;
    const char* name;
    int error;
  };
  const std::array<Row, 3> rows{{
      {BrokenScreen::kDeviceFull, "/dev/full", ENOSPC},
      {BrokenScreen::kClosed, "closed", EBADF},
      {BrokenScreen::kReaderGone, "reader gone", EPIPE},
  }};
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kSaved);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // A whole run read from the file, then Q: status 0 if the screen took it.
    const Outcome outcome = workspace.RunOn(row.screen, "y\nSTUDY1.DAT\nQ\n");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors, Lost(row.error));
  }
}

TEST(OutputEndToEnd, ReportCutByTheFileLimitIsAnError) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kSaved);
  const Outcome outcome = workspace.RunOn(BrokenScreen::kFileLimit, "y\nSTUDY1.DAT\nQ\n");
  // The dialog and the start of the report went out; the rest could not.
  EXPECT_EQ(outcome.output.size(), 4096u);
  EXPECT_NE(outcome.output.find("--- program is running; please wait ---"), std::string::npos);
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, Lost(EFBIG));
}

TEST(OutputEndToEnd, NoQuestionIsAnsweredBlind) {
  Workspace workspace;
  const Outcome outcome =
      workspace.RunOn(BrokenScreen::kDeviceFull, "N\nY\nNEW.DAT\n" + kTyped + "Q\n");
  EXPECT_EQ(outcome.status, 1);
  EXPECT_EQ(outcome.errors, Lost(ENOSPC));
  // The program stopped at its first question, before a file was named.
  EXPECT_FALSE(workspace.Exists("NEW.DAT"));
}

TEST(OutputEndToEnd, WorkingScreenGetsNothingOnStandardError) {
  Workspace workspace;
  workspace.Write("STUDY1.DAT", kSaved);
  const Outcome outcome = workspace.Run("y\nSTUDY1.DAT\nQ\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.errors, "");
  EXPECT_EQ(Count(outcome.output, "TABLE OF POWER\n"), 8);
}

}  // namespace
}  // namespace deruvive::e2e

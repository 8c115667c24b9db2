// The dialog, the entry and the input data file, through the real program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>

#include "support/parameters.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::string kFirstQuestion =
    "Do you want to use data from a previously created input file for the next run?\n"
    "(Y/N, or Q to quit)\n";
const std::string kStoreQuestion =
    "Do you want to create a file to store the data you will input?\n"
    "(Y/N, or R to restart)\n";
const std::string kNewName =
    "Assign a name for this input data file:\n"
    " (Filename must take the form FILENAME.EXTENSION, where FILENAME is 1 to 8\n"
    " characters, EXTENSION is 1 to 3 characters, and all characters must be\n"
    " alphanumeric. No blanks are allowed in the filename.)\n";
const std::string kNoData = "   --- no data entered ---\n";
const std::string kInvalid = "   --- invalid input ---\n";
const std::string kStop = "Stop - Program terminated.\n";

// The eight lines of a valid set, typed, and the file that stores them.
const std::string kTyped = "1.5 0.8\n1.2 1.1\n0.3 0.5\n1\n4\n0.1 0.3 0.6\n3\n0.2 0.5\n";
const std::string kSaved = support::kExampleInputFile;

// The report with its DATE and TIME lines masked, so that two runs compare.
std::string MaskTime(const std::string& output) {
  static const std::regex kTime("(\n\f? +(?:DATE|TIME) - )[^\n]*");
  return std::regex_replace(output, kTime, "$1(masked)");
}

TEST(DialogEndToEnd, QuitAtOnce) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("Q\n");
  EXPECT_EQ(outcome.output, "\f\n" + kFirstQuestion + kStop);
  EXPECT_EQ(outcome.status, 0);
}

TEST(DialogEndToEnd, AnswerForms) {
  Workspace workspace;
  // Blank line, R where not offered, Q where not offered, blank, R (restart), then quit.
  const Outcome outcome = workspace.Run("\nR\n   no\nq\n\nr\n  Quit\n");
  const std::string expected = "\f\n" + kFirstQuestion + kNoData + kFirstQuestion + kInvalid +
                               kFirstQuestion + kStoreQuestion + kInvalid + kStoreQuestion +
                               kNoData + kStoreQuestion + "\f\n" + kFirstQuestion + kStop;
  EXPECT_EQ(outcome.output, expected);
  EXPECT_EQ(outcome.status, 0);
}

TEST(DialogEndToEnd, MissingInputFileIsAskedForAgain) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("  yes\nNOFILE.DAT\n\n");
  const std::string expected =
      "\f\n" + kFirstQuestion + "enter INPUT file name:\n" +
      "The input file (NOFILE.DAT  ) CANNOT be found in your current subdirectory!\n" +
      "enter INPUT file name:\n" +
      "The input file (            ) CANNOT be found in your current subdirectory!\n" +
      "enter INPUT file name:\n";
  EXPECT_EQ(outcome.output.substr(0, expected.size()), expected);
  EXPECT_NE(outcome.status, 0);  // the keyboard input ended
  EXPECT_NE(outcome.output.find("End of keyboard input"), std::string::npos);
}

TEST(DialogEndToEnd, LongFileNameIsCutToTwelveCharacters) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("N\nY\n   VERYLONGNAME.DAT\n" + kTyped + "Q\n");
  EXPECT_TRUE(workspace.Exists("VERYLONGNAME"));
  EXPECT_EQ(workspace.Read("VERYLONGNAME"), kSaved);
}

TEST(DialogEndToEnd, StoredFileReadsBackInTheNextRunAndAfterRestart) {
  Workspace workspace;
  const Outcome first = workspace.Run("N\nY\nRUN1.DAT\n" + kTyped + "Y\nRUN1.DAT\nQ\n");
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(workspace.Read("RUN1.DAT"), kSaved);
  // Reading from the file shows no parameter prompt.
  const std::size_t secondRun = first.output.find("enter INPUT file name:");
  ASSERT_NE(secondRun, std::string::npos);
  EXPECT_EQ(first.output.find("For condition X --", secondRun), std::string::npos);
  EXPECT_EQ(Count(first.output, "--- program is running; please wait ---"), 2);

  const Outcome again = workspace.Run("y\nRUN1.DAT\ny\nRUN1.DAT\nQ\n");
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(Count(again.output, "--- program is running; please wait ---"), 2);
  EXPECT_EQ(again.output.find("invalid"), std::string::npos);
  EXPECT_EQ(workspace.Read("RUN1.DAT"), kSaved);
}

TEST(DialogEndToEnd, FileWithCarriageReturnsReadsBack) {
  Workspace workspace;
  std::string crlf;
  for (const char c : kSaved) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  workspace.Write("DOS.DAT", crlf);
  const Outcome outcome = workspace.Run("Y\nDOS.DAT\nQ\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.find("invalid"), std::string::npos);
  EXPECT_EQ(Count(outcome.output, "--- program is running; please wait ---"), 1);
}

TEST(DialogEndToEnd, BadLineShiftsTheRestAndTheFileEndsEarly) {
  Workspace workspace;
  // A rejected first line, then the set without its last line: the file ends
  // before the FPFs of Y are read.
  workspace.Write("BAD.DAT", "1.5 0.8 2\n" + kSaved.substr(0, kSaved.rfind(" .20000")));
  const Outcome outcome = workspace.Run("Y\nBAD.DAT\n");
  EXPECT_EQ(Count(outcome.output, "   --- invalid total number of input data ---"), 1);
  EXPECT_EQ(outcome.output.find("For condition X --"), std::string::npos);
  EXPECT_NE(outcome.output.find("(BAD.DAT)"), std::string::npos);
  EXPECT_EQ(outcome.output.find("please wait"), std::string::npos);
  EXPECT_NE(outcome.status, 0);
}

TEST(DialogEndToEnd, RejectedFileLineIsFollowedByTheNextForTheSameItem) {
  Workspace workspace;
  workspace.Write("SHIFT.DAT", "1 1\n1 1\n0 0\n1\n2\n4\n.1 .2 .3\n3\n.2 .5\n");
  const Outcome outcome = workspace.Run("Y\nSHIFT.DAT\nQ\n");
  EXPECT_EQ(Count(outcome.output, "   ---invalid form of input data ---"), 1);
  EXPECT_EQ(Count(outcome.output, "--- program is running; please wait ---"), 1);
  EXPECT_EQ(outcome.status, 0);
}

// 'B' is a ratio of standard deviations: a 'B' of 0 or below gets the
// out-of-range message and the item again, and nothing else of the session
// changes.
TEST(DialogEndToEnd, BOfZeroOrBelowIsAskedForAgain) {
  Workspace workspace;
  const Outcome good = workspace.Run("N\nN\n" + kTyped + "Q\n");
  ASSERT_EQ(good.status, 0);
  const std::string goodOutput = MaskTime(good.output);
  const std::string promptY =
      "\nFor condition Y --\n  Enter 'A' value, one or more blanks, and 'B' value:\n";
  const std::size_t atPromptY = goodOutput.find(promptY);
  ASSERT_NE(atPromptY, std::string::npos);
  const std::size_t afterPromptY = atPromptY + promptY.size();
  const std::string typedBadY = "1.5 0.8\n1.2 -1.1\n1.2 0\n" + kTyped.substr(8);
  const Outcome bad = workspace.Run("N\nN\n" + typedBadY + "Q\n");
  EXPECT_EQ(bad.status, 0);
  const std::string refused = "   --- invalid form of input data ---\n" + promptY;
  EXPECT_EQ(MaskTime(bad.output), goodOutput.substr(0, afterPromptY) + refused + refused +
                                      goodOutput.substr(afterPromptY));

  // From a file: the line is reported and the next one read for the same item.
  workspace.Write("NEGB.DAT", "   1.50000   -.80000\n" + kSaved);
  const Outcome file = workspace.Run("Y\nNEGB.DAT\nQ\n");
  EXPECT_EQ(file.status, 0);
  EXPECT_EQ(Count(file.output, "   --- invalid form of input data ---\n"), 1);
  EXPECT_NE(file.output.find("AX=1.500    AND  BX= .800"), std::string::npos);
}

// Runs the dialog with `input` as its keyboard and a time limit: status 124
// if it was still reading when the limit passed.
Outcome RunWithin(const Workspace& workspace, const std::string& input) {
  const std::string command = "cd '" + workspace.dir().string() + "' && timeout 20 '" +
                              DERUVIVE_BINARY + "' < '" + input + "' > .out 2> .err";
  const int raw = std::system(command.c_str());
  return {workspace.Read(".out"), workspace.Read(".err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

// A line without end, /dev/zero as the keyboard or as the input data file,
// ends the program as soon as the line passes 4096 characters; a shorter
// over-long line keeps its usual message.
TEST(DialogEndToEnd, LineWithoutEndEndsTheProgramAtOnce) {
  Workspace workspace;
  const Outcome keyboard = RunWithin(workspace, "/dev/zero");
  EXPECT_EQ(keyboard.status, 1);
  EXPECT_EQ(keyboard.output, "\f\n" + kFirstQuestion +
                                 "*** Keyboard input line longer than 4096 characters - program "
                                 "terminated.\n");
  workspace.Write("ZERO.TYPED", "y\n/dev/zero\n");
  const Outcome file = RunWithin(workspace, "ZERO.TYPED");
  EXPECT_EQ(file.status, 1);
  EXPECT_NE(file.output.find("\n*** Input data file (/dev/zero) holds a line longer than 4096 "
                             "characters - program terminated.\n"),
            std::string::npos)
      << file.output;
  workspace.Write("LONG.DAT", std::string(4096, ' ') + "x\n" + kSaved);
  const Outcome longLine =
      workspace.Run("N\nN\n" + std::string(4000, '1') + "\n" + kTyped + "Y\nLONG.DAT\nQ\n");
  EXPECT_EQ(longLine.status, 1);
  EXPECT_EQ(Count(longLine.output, "   --- invalid form of input data ---\n"), 1);
  EXPECT_EQ(Count(longLine.output, "--- program is running; please wait ---"), 1);
  EXPECT_NE(longLine.output.find("*** Input data file (LONG.DAT) holds a line longer than 4096"),
            std::string::npos);
}

TEST(DialogEndToEnd, EndOfInputDuringTheEntryKeepsTheAcceptedLines) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("N\nY\nPART.DAT\n1.5 0.8\n1.2 1.1\n0.3\n0.3 0.5\n");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("End of keyboard input"), std::string::npos);
  EXPECT_EQ(workspace.Read("PART.DAT"),
            "   1.50000    .80000\n   1.20000   1.10000\n    .30000    .50000\n");
}

TEST(DialogEndToEnd, NewFileThatCannotBeCreatedEndsTheProgram) {
  Workspace workspace;
  const Outcome outcome = workspace.Run("N\nY\nNODIR/X.DAT\n");
  EXPECT_NE(outcome.status, 0);
  EXPECT_NE(outcome.output.find("(NODIR/X.DAT)"), std::string::npos);
  EXPECT_EQ(outcome.output.find("For condition X --"), std::string::npos);
}

TEST(DialogEndToEnd, ExistingNameAsksBeforeOverwriting) {
  Workspace workspace;
  workspace.Write("OLD.DAT", "old contents\n");
  const std::string overwrite =
      "The file name (OLD.DAT     )already exists, do you want to OVERWRITE it?\n"
      "(Y/N, or R to restart).  If you enter 'Y', the old file will be overwritten\n"
      "and lost!!!\n";
  // N asks for another name; an empty name asks again; R restarts on a new page.
  const Outcome kept = workspace.Run("N\nY\nOLD.DAT\nN\n\nOLD.DAT\nR\nQ\n");
  EXPECT_EQ(kept.status, 0);
  EXPECT_EQ(kept.output, "\f\n" + kFirstQuestion + kStoreQuestion + kNewName + overwrite +
                             kNewName + kNewName + overwrite + "\f\n" + kFirstQuestion + kStop);
  EXPECT_EQ(workspace.Read("OLD.DAT"), "old contents\n");

  const Outcome replaced = workspace.Run("N\nY\nOLD.DAT\nY\n" + kTyped + "Q\n");
  EXPECT_EQ(replaced.status, 0);
  EXPECT_EQ(workspace.Read("OLD.DAT"), kSaved);
}

TEST(DialogEndToEnd, WideValuesAreSavedSoThatTheyReadBack) {
  Workspace workspace;
  const Outcome stored = workspace.Run(
      "N\nY\nWIDE.DAT\n150 0.8\n-12.5 1\n0.3 0.5\n100\n3\n0.000004 0.999996\n3\n0.2 0.5\nQ\n");
  EXPECT_EQ(stored.status, 0);
  EXPECT_EQ(workspace.Read("WIDE.DAT"),
            "  150.00000    .80000\n"
            "  -12.50000   1.00000\n"
            "    .30000    .50000\n"
            "  100.00000\n"
            "   3\n"
            ".000004  .999996\n"  // six decimals fill the seven columns
            "   3\n"
            " .20000   .50000\n");
  const Outcome read = workspace.Run("Y\nWIDE.DAT\nQ\n");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.output.find("invalid"), std::string::npos);
}

TEST(DialogEndToEnd, FpfLineThatWouldNotReadBackIsRefused) {
  Workspace workspace;
  // Nine FPFs that need seven decimals each make a line of 88 columns: refused.
  // Two FPFs that five decimals would make equal get a sixth decimal.
  const Outcome stored = workspace.Run(
      "N\nY\nNINE.DAT\n1.5 0.8\n1.2 1.1\n0.3 0.5\n1\n10\n"
      ".9999991 .9999992 .9999993 .9999994 .9999995 .9999996 .9999997 .9999998 .9999999\n"
      ".1 .2 .3 .4 .5 .6 .7 .8 .9\n3\n0.100001 0.100002\nQ\n");
  EXPECT_EQ(stored.status, 0);
  EXPECT_EQ(Count(stored.output, "   --- invalid form of input data ---"), 1);
  const std::string saved = workspace.Read("NINE.DAT");
  EXPECT_EQ(saved.substr(saved.find("  10\n")),
            "  10\n"
            " .10000   .20000   .30000   .40000   .50000   .60000   .70000   .80000   .90000\n"
            "   3\n"
            " .10000  .100002\n");
  const Outcome read = workspace.Run("Y\nNINE.DAT\nQ\n");
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.output.find("invalid"), std::string::npos);
  EXPECT_NE(read.output.find("CONDITION Y      .100   .100"), std::string::npos);
}

TEST(DialogEndToEnd, FileLinesPastColumnEightyOrOutOfOrderAreRejected) {
  Workspace workspace;
  // The 'B' value starts at column 79, so column 80 would cut it to ".";
  // then FPFs out of order, each followed by the line meant for its item.
  const std::string cut = "  1.50000" + std::string(69, ' ') + ".80000\n";
  std::string file = cut + kSaved;
  file.insert(file.find(" .10000   .30000"), " .60000   .30000   .10000\n");
  file.insert(file.find(" .20000   .50000"), " .20000   .20000\n");
  workspace.Write("EDITED.DAT", file);
  const Outcome outcome = workspace.Run("Y\nEDITED.DAT\nQ\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(Count(outcome.output, "   --- invalid form of input data ---"), 3);
  EXPECT_EQ(Count(outcome.output, "TABLE OF POWER\n"), 8);
  EXPECT_NE(outcome.output.find("BX= .800"), std::string::npos);
}

TEST(DialogEndToEnd, DanglingLinkAsNewNameAsksBeforeOverwriting) {
  Workspace workspace;
  std::filesystem::create_symlink("NOWHERE.DAT", workspace.dir() / "LINK.DAT");
  const Outcome outcome = workspace.Run("N\nY\nLINK.DAT\nY\n" + kTyped + "Q\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_NE(outcome.output.find("The file name (LINK.DAT    )already exists"), std::string::npos);
  // The link itself was replaced; nothing was created where it pointed.
  EXPECT_FALSE(std::filesystem::is_symlink(workspace.dir() / "LINK.DAT"));
  EXPECT_EQ(workspace.Read("LINK.DAT"), kSaved);
  EXPECT_FALSE(workspace.Exists("NOWHERE.DAT"));
}

TEST(DialogEndToEnd, NamesWithControlCharactersAreRefused) {
  Workspace workspace;
  workspace.Write("GOOD.DAT", kSaved);
  // A NUL would cut the name to GOOD.DAT; a tab or DEL would not show.
  const std::string nul("GOOD.DAT\0X\n", 11);
  const Outcome input = workspace.Run("Y\n" + nul + "GOOD\t.DAT\nGOOD.DAT\x7f\nGOOD.DAT\nQ\n");
  EXPECT_EQ(input.status, 0);
  EXPECT_EQ(Count(input.output, kInvalid), 3);
  EXPECT_EQ(Count(input.output, "enter INPUT file name:\n"), 4);
  EXPECT_EQ(Count(input.output, "TABLE OF POWER\n"), 8);

  const Outcome created = workspace.Run("N\nY\nNEW\x01.DAT\nNEW.DAT\n" + kTyped + "Q\n");
  EXPECT_EQ(created.status, 0);
  EXPECT_EQ(created.output.substr(0, created.output.find('\f', 1)),
            "\f\n" + kFirstQuestion + kStoreQuestion + kNewName + kInvalid + kNewName);
  EXPECT_EQ(workspace.Read("NEW.DAT"), kSaved);
}

TEST(DialogEndToEnd, AnswersPastColumnEighty) {
  Workspace workspace;
  workspace.Write("GOOD.DAT", kSaved);
  // An answer whose first word is beyond column 80 was not seen; a name that
  // would run past column 80 would be cut. Text after a readable answer or a
  // whole name does not matter.
  const std::string far = std::string(85, ' ') + "Q\n";
  const std::string cutName = std::string(75, ' ') + "GOOD.DAT\n";
  const std::string longAnswer = "y" + std::string(90, 'x') + "\n";
  const std::string longName = "GOOD.DAT" + std::string(80, ' ') + "tail\n";
  const Outcome outcome = workspace.Run(far + longAnswer + cutName + longName + "Q\n");
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(outcome.output.substr(0, outcome.output.find("--- program is running")),
            "\f\n" + kFirstQuestion + kInvalid + kFirstQuestion + "enter INPUT file name:\n" +
                kInvalid + "enter INPUT file name:\n");
  EXPECT_EQ(Count(outcome.output, "TABLE OF POWER\n"), 8);
}

}  // namespace
}  // namespace deruvive::e2e

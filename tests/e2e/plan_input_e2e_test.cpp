// What the planning command reads and refuses, through the real binary: one
// line naming the flag or the file line and the actual problem, status 2 and
// nothing on standard output for bad input; a warning line for each valid but
// implausible value; and reading that ends promptly whatever a file holds.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/parameters.h"
#include "support/refusal.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// The valid eight-line study that nearly all tests start from: written unchanged as STUDY.DAT, or
// with a single defect added, so that a refusal can only come from that defect.
const std::string kStudy = support::kExampleInputFile;

// The example study with line `line` (1-based) replaced by `text`.
std::string WithLine(int line, const std::string& text) {
  // Splits at line ends and puts one back after each line, so the result always ends in a newline.
  // A `line` outside the study matches nothing and gives the study back unchanged.
  std::istringstream in(kStudy);
  std::string result;
  int number = 1;
  for (std::string l; std::getline(in, l); ++number) result += (number == line ? text : l) + "\n";
  return result;
}

// A few fitted ratings: 40 cases on 3 x 3 categories.
std::string Ratings() {
  // The column names matter beyond this helper: the test of repeated list values expects the note
  // that fit prints about them, word for word.
  std::string text = "truth,x,y\n";
  for (int truth = 0; truth <= 1; ++truth) {
    for (int x = 1; x <= 3; ++x) {
      for (int y = 1; y <= 3; ++y) {
        // The remainder is 0, 1 or 2, so each cell gets one to three rows and none is left empty.
        // The truth term makes the two groups differ: at x = y = 1, truth 0 gives 1 + 2 % 3 = 3
        // rows and truth 1 gives 1 + 4 % 3 = 2.
        const int copies = 1 + ((x + y + truth * (x + y)) % 3);
        for (int c = 0; c < copies; ++c) {
          text += std::to_string(truth) + "," + std::to_string(x) + "," + std::to_string(y) + "\n";
        }
      }
    }
  }
  return text;
}

using support::Lines;

// One command line and the text it must provoke. The arguments are written as for a shell, so ''
// stands for an argument that is present but empty, and file names are relative to the workspace.
struct Refusal {
  const char* arguments;
  const char* says;  // a part of the one line on standard error
};

// Each refusal: status 2, nothing on standard output, one line on standard
// error that says what it should and none of the option library's phrases.
void ExpectRefusals(const Workspace& workspace, const std::vector<Refusal>& refusals) {
  for (const Refusal& r : refusals) {
    // Names the command line in any failure below, since all rows share the same assertions.
    SCOPED_TRACE(r.arguments);
    const PlanOutcome outcome = RunPlan(workspace, r.arguments);
    ExpectRefused(outcome, r.says);
    // A search backwards from position 0 can only match at the very start, so 0 means that the
    // message begins with the program's name. The same idiom serves as a starts-with test
    // throughout these tests.
    EXPECT_EQ(outcome.err.rfind("deruvive-plan: ", 0), 0u) << outcome.err;
    // Wordings of the option library that must not show through. They are plain case-sensitive
    // substrings, so a message of the program's own that used one, even "required", would fail
    // here too.
    for (const char* phrase : {"required", "Could not convert", "not in range", "not expected"}) {
      EXPECT_EQ(outcome.err.find(phrase), std::string::npos) << outcome.err;
    }
  }
}

TEST(PlanInput, BOfZeroOrBelowIsRefusedFromFlagsAndFiles) {
  Workspace workspace;
  // Files must be in the workspace before the commands that name them run, as each command is a
  // separate process that reads them from there.
  workspace.Write("STUDY.DAT", kStudy);
  workspace.Write("ZEROB.DAT", WithLine(2, "   1.20000    .00000"));
  ExpectRefusals(
      workspace,
      {{"power --x 1.5,-0.5 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5",
        "--x: the 'A' and 'B' values of condition X must have a 'B' value greater than 0, not "
        "-0.5"},
       {"size ZEROB.DAT",
        "ZEROB.DAT line 2: the 'A' and 'B' values of condition Y must have a "
        "'B' value greater than 0, not .00000"},
       {"simulate STUDY.DAT --y 1.2,-0", "--y: the 'A' and 'B' values of condition Y must have"}});
  // 'A' has no bounds, and any 'B' above 0 is a curve.
  const PlanOutcome valid = RunPlan(workspace, "power STUDY.DAT --x -0.5,0.0001 --sizes 100");
  // The other side of the limit: a negative 'A' and a 'B' of 0.0001 must both pass, so a check
  // made too strict fails here.
  EXPECT_EQ(valid.status, 0) << valid.err;
}

TEST(PlanInput, ModelValuesInAnyOtherFormNameTheWord) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // The form of each word is checked before the number of values: `nan` and `0.5x` stand alone
  // where two numbers are needed, yet the refusal is about the word, and only the well-formed 1.5
  // gets the message about the count. Range comes after form as well: -2 is a well-formed number
  // and is refused only for not being above 0.
  ExpectRefusals(workspace, {{"power STUDY.DAT --x nan",
                              "--x: the 'A' and 'B' values of condition X must be written "
                              "with digits, an optional leading minus sign and at most one "
                              "decimal point ('nan' is not)"},
                             {"power STUDY.DAT --x inf,1", "('inf' is not)"},
                             {"power STUDY.DAT --x 0.5x", "('0.5x' is not)"},
                             {"power STUDY.DAT --ratio 1e1", "('1e1' is not)"},
                             {"power STUDY.DAT --fpf-x 0.1,abc", "('abc' is not)"},
                             {"power STUDY.DAT --fpf-x abc", "('abc' is not)"},
                             {"power STUDY.DAT --y 1.2,,1.1", "has an empty value"},
                             {"power STUDY.DAT --x 1.5",
                              "2 numbers are needed for the 'A' and 'B' values of condition "
                              "X, not 1"},
                             {"power STUDY.DAT --r 0.3,1.5",
                              "must be greater than -1 and less than +1 (of magnitude "
                              "below 0.999999), not 1.5"},
                             {"power STUDY.DAT --ratio -2", "must be greater than 0, not -2"}});
}

TEST(PlanInput, StudyFilesNameWhatTheDialogWouldNotRead) {
  Workspace workspace;
  std::string crOnly = kStudy;
  for (char& c : crOnly) c = c == '\n' ? '\r' : c;
  std::string tabbed = kStudy;
  tabbed.replace(0, 3, "\t");
  workspace.Write("BOM.DAT", "\xEF\xBB\xBF" + kStudy);
  workspace.Write("TAB.DAT", tabbed);
  workspace.Write("CR.DAT", crOnly);
  // The length is passed because the literal holds a NUL: without it the string would end there,
  // after 11 characters, and the file would have no NUL byte to refuse. A change to the text needs
  // a new count.
  workspace.Write("NUL.DAT", WithLine(3, std::string("    .30000 \0  .50000", 20)));
  // The study already ends in a newline, so this adds a ninth line instead of lengthening the
  // eighth.
  workspace.Write("NINE.DAT", kStudy + "   1\n");
  // The three bytes are the UTF-8 form of the typographic minus sign U+2212, which looks like a
  // hyphen in an editor. The refusal names the first of them, 0xE2.
  workspace.Write("MINUS.DAT", WithLine(1, "   1.50000   \xE2\x88\x92.80000"));
  workspace.Write("EMPTY.DAT", "");
  // After 80 blanks the digit stands in column 81, the first one beyond the limit.
  workspace.Write("WIDE.DAT", WithLine(4, std::string(80, ' ') + "1"));
  // A folder can often be opened like a file and fails only when read, so it has a message of its
  // own, apart from that for an absent file.
  std::filesystem::create_directory(workspace.dir() / "FOLDER");
  ExpectRefusals(workspace,
                 {{"power FOLDER", "FOLDER is a folder, not an input data file"},
                  {"power ABSENT.DAT",
                   "cannot open the input data file ABSENT.DAT: No such file or directory"},
                  {"power EMPTY.DAT", "EMPTY.DAT is empty"},
                  {"power BOM.DAT", "BOM.DAT line 1: a byte-order mark"},
                  {"power TAB.DAT", "TAB.DAT line 1: a tab"},
                  {"power CR.DAT", "CR.DAT line 1: a carriage return (CR) inside the line"},
                  {"power NUL.DAT", "NUL.DAT line 3: a NUL byte"},
                  {"power MINUS.DAT", "MINUS.DAT line 1: the byte 0xE2"},
                  {"power WIDE.DAT", "WIDE.DAT line 4: text beyond column 80"},
                  {"power NINE.DAT", "NINE.DAT line 9: text after the eighth line"}});
  // Blanks and empty lines after the eighth line, and CR LF line ends, are no text.
  std::string crlf;
  // Only a CR directly before the newline is part of a line end. CR.DAT above, with CRs and no
  // newline, stays refused.
  for (const char c : kStudy) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  workspace.Write("TAIL.DAT", crlf + "   \r\n\n");
  const PlanOutcome tail = RunPlan(workspace, "power TAIL.DAT --sizes 25");
  EXPECT_EQ(tail.status, 0) << tail.err;
}

TEST(PlanInput, EmptyValuesAreRefused) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  workspace.Write("pilot.csv", Ratings());
  // The shell turns '' into an empty argument, which differs from no argument at all. Positional
  // arguments are named by their placeholders, STUDY and RATINGS. `--format=` with nothing after
  // it is reported as a missing value instead.
  ExpectRefusals(workspace, {{"power STUDY.DAT --plot ''", "--plot: the value given is empty"},
                             {"power STUDY.DAT --sizes ''", "--sizes: the value given is empty"},
                             {"size STUDY.DAT --power ''", "--power: the value given is empty"},
                             {"power '' --x 1,1", "STUDY: the value given is empty"},
                             {"power STUDY.DAT --x ''", "--x: the value given is empty"},
                             {"power STUDY.DAT --format=", "--format needs a value"},
                             {"fit pilot.csv --save ''", "--save: the value given is empty"},
                             {"fit pilot.csv --categories-x ''", "--categories-x: the value"},
                             {"fit ''", "RATINGS: the value given is empty"},
                             {"simulate STUDY.DAT --replicates ''", "--replicates: the value"},
                             {"simulate STUDY.DAT --seed ''", "--seed: the value given is empty"}});
}

TEST(PlanInput, OptionLibraryRefusalsAreInTheProgramsWords) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  workspace.Write("pilot.csv", Ratings());
  // Repeated, incomplete, unknown and surplus arguments, besides whole numbers out of form or
  // range. In `--sizes 25 50` the blank ends the list, so 50 becomes an argument of its own and is
  // refused instead of being taken as a second size.
  ExpectRefusals(
      workspace,
      {{"power STUDY.DAT --x 1,2 --x 3,4", "--x is given 2 times; give it once"},
       {"power STUDY.DAT --alpha", "--alpha needs a value"},
       {"fit pilot.csv --categories-x abc",
        "--categories-x: 'abc' is not a whole number from 3 "
        "to 10"},
       {"fit pilot.csv --categories-x 11", "'11' is not a whole number from 3 to 10"},
       {"fit pilot.csv --max-iterations 1.5", "'1.5' is not a whole number from 1 to 1000000"},
       {"simulate STUDY.DAT --replicates abc", "--replicates: 'abc' is not a whole number from 1"},
       {"simulate STUDY.DAT --threads 0x4", "--threads: '0x4' is not a whole number from 1"},
       {"power STUDY.DAT --frobnicate", "unknown option --frobnicate"},
       {"power STUDY.DAT --sizes 25 50", "unexpected argument '50'"},
       {"fit", "the RATINGS argument is missing"},
       {"plan", "give a command: power, size, fit or simulate"}});
  // A whole number is read in decimal: 010 is ten, not octal eight.
  const PlanOutcome decimal = RunPlan(workspace,
                                      "simulate STUDY.DAT --sizes 30 --tests area --alpha 0.05 "
                                      "--replicates 010 --format json");
  // Stops the test here on failure, as parsing output that is not JSON would throw and hide the
  // message on standard error.
  ASSERT_EQ(decimal.status, 0) << decimal.err;
  EXPECT_EQ(nlohmann::json::parse(decimal.out)["simulation"]["replicatesPerSize"], 10);
}

TEST(PlanInput, EveryNumberHasTheOneForm) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // Exponents and plus signs are refused even where the value itself would do: 8e-1 is 0.8 and 1e3
  // is 1000. The last rows are the reverse, written in the right form but outside the range.
  ExpectRefusals(
      workspace,
      {{"power STUDY.DAT --alpha 1e-320", "--alpha: '1e-320' is not a number written with digits"},
       {"power STUDY.DAT --alpha +0.05", "'+0.05' is not a number written with digits"},
       {"power STUDY.DAT --tpf-fpf 0.1,nan", "'nan' is not a number"},
       {"size STUDY.DAT --power 8e-1", "'8e-1' is not a number"},
       {"power STUDY.DAT --sizes 1e3", "'1e3' is not a whole number of cases"},
       {"power STUDY.DAT --sizes +25", "'+25' is not a whole number of cases"},
       // Where the report's 32-bit arithmetic cannot resolve the value.
       {"power STUDY.DAT --alpha 0.00000001",
        "'0.00000001' is not an alpha level from 0.000001 "
        "to below 1"},
       {"power STUDY.DAT --tpf-fpf 0.0000001", "is not an FPF from 0.000001 to below 1"},
       {"size STUDY.DAT --power 0.999999999999",
        "is not a target power greater than 0 and at "
        "most 0.999999"}});
  // The lower limit itself is accepted for both the alpha level and the FPF, so the checks must be
  // inclusive at 0.000001.
  const PlanOutcome smallest =
      RunPlan(workspace, "power STUDY.DAT --alpha 0.000001 --tpf-fpf 0.000001 --sizes 100");
  EXPECT_EQ(smallest.status, 0) << smallest.err;
  // A step past the end of the range gives its first size alone (it once
  // overflowed into negative numbers of cases).
  const PlanOutcome step =
      RunPlan(workspace,
              "power STUDY.DAT --tests area --alpha 0.05 --sizes 5:1000000:2147483647 "
              "--format csv");
  ASSERT_EQ(step.status, 0) << step.err;
  // One test at one alpha level gives one row for each size, so two lines are the header and the
  // row for size 5. The next size would be 5 + 2147483647, more than a signed 32-bit integer
  // holds.
  EXPECT_EQ(Lines(step.out).size(), 2u) << step.out;
  EXPECT_NE(step.out.find(",5,5,"), std::string::npos) << step.out;
}

// The lines of `text` that are warnings of an implausible input.
std::vector<std::string> ImplausibleWarnings(const std::vector<std::string>& lines) {
  // Keeps the order of the lines and drops other messages, so callers may compare by position. A
  // line that held two of the topics would be returned twice and upset the counts.
  std::vector<std::string> warnings;
  for (const std::string& line : lines) {
    for (const char* topic : {"the ratio of", "the area under", "the correlation of"}) {
      if (line.find(topic) != std::string::npos) warnings.push_back(line);
    }
  }
  return warnings;
}

TEST(PlanInput, ImplausibleValuesAreWarnedAboutOneLineEach) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // The warnings are the beginnings of the expected lines, without the program's prefix and in the
  // order of printing. What follows in a line is not checked against them.
  struct Row {
    const char* flags;
    std::vector<std::string> warnings;
  };
  // The second row works out the area as Phi(A / sqrt(1 + B * B)). In the last row 'A' is 0, so
  // the area is exactly .5 for whatever 'B', and the limits count as plausible.
  const std::array<Row, 4> rows{{
      {"", {}},
      {"--ratio 0.05 --x -0.3,0.8",
       {"the ratio of actually positive to actually negative cases, 0.05, is below 0.1",
        // Phi(-0.3 / sqrt(1 + 0.64)) = Phi(-0.23426) = 0.40739
        "the area under the ROC curve of condition X is .4074, below .5 ('A' is -0.3)"}},
      {"--ratio 10.5 --r -0.951,0.96",
       {"the ratio of actually positive to actually negative cases, 10.5, is above 10",
        "the correlation of the actually negative cases, -0.951, is above 0.95 in magnitude",
        "the correlation of the actually positive cases, 0.96, is above 0.95 in magnitude"}},
      // At the limits no warning: a ratio of 0.1 or 10, a correlation of 0.95, an area of .5.
      {"--ratio 0.1 --r 0.95,-0.95 --y 0,1", {}},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.flags);
    const PlanOutcome power =
        RunPlan(workspace, std::string("power STUDY.DAT --sizes 2000 ") + row.flags);
    EXPECT_EQ(power.status, 0);
    const std::vector<std::string> lines = ImplausibleWarnings(Lines(power.err));
    // The sizes must agree before the loop, which indexes both lists by the same position.
    ASSERT_EQ(lines.size(), row.warnings.size()) << power.err;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind("deruvive-plan: warning: " + row.warnings[i], 0), 0u) << lines[i];
    }
    // JSON carries them with its results, and standard error stays quiet.
    const PlanOutcome json =
        RunPlan(workspace, std::string("size STUDY.DAT --format json ") + row.flags);
    EXPECT_EQ(json.status, 0);
    std::vector<std::string> carried;
    const nlohmann::json result = nlohmann::json::parse(json.out);
    for (const auto& w : result["warnings"]) {
      // The JSON holds the bare text, so the prefix is put back to make each entry comparable with
      // a line on standard error. The comparison below then covers the whole text, and holds two
      // different commands, power and size, to the same wording.
      carried.push_back("deruvive-plan: warning: " + w.get<std::string>());
    }
    EXPECT_EQ(ImplausibleWarnings(carried), lines);
    EXPECT_TRUE(ImplausibleWarnings(Lines(json.err)).empty()) << json.err;
  }
  // The same limit through simulate: a ratio of 10 is quiet and 11 gives one warning.
  const PlanOutcome ten = RunPlan(workspace,
                                  "simulate STUDY.DAT --ratio 10 --sizes 200 "
                                  "--replicates 1 --tests area --alpha 0.05");
  EXPECT_EQ(ten.status, 0);
  EXPECT_TRUE(ImplausibleWarnings(Lines(ten.err)).empty()) << ten.err;
  const PlanOutcome eleven = RunPlan(workspace,
                                     "simulate STUDY.DAT --ratio 11 --sizes 200 "
                                     "--replicates 1 --tests area --alpha 0.05");
  EXPECT_EQ(ImplausibleWarnings(Lines(eleven.err)).size(), 1u) << eleven.err;
}

// The notes on standard error.
std::string Notes(const std::string& err) {
  std::string notes;
  for (const std::string& line : Lines(err)) {
    // Other messages are left out, so the tests can compare all the notes, and their order, as one
    // string.
    if (line.rfind("deruvive-plan: note: ", 0) == 0) notes += line + "\n";
  }
  return notes;
}

TEST(PlanInput, RepeatedListValuesAreUsedOnceWithANote) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // Repeats are found by value, not by spelling: 0.10 repeats 0.1 and 0.050 repeats 0.05. `all`
  // already includes area and tpf, so naming them again counts as a repeat. The range 100:300:50
  // gives 100, 150, 200, 250 and 300, so the 250 before it is the one size named twice.
  const PlanOutcome power = RunPlan(workspace,
                                    "power STUDY.DAT --tests all,area,tpf --tpf-fpf 0.1,0.10,0.2 "
                                    "--alpha 0.05,0.050 --sizes 250,100:300:50 --format csv");
  ASSERT_EQ(power.status, 0) << power.err;
  // bivariate, area and two TPF tests, one alpha, five sizes, and the header.
  EXPECT_EQ(Count(power.out, "\r\n"), 1 + 4 * 5);
  // The notes come in a fixed order, not that of the command line, where --tests stands before
  // --tpf-fpf.
  EXPECT_EQ(Notes(power.err),
            "deruvive-plan: note: --tpf-fpf names 0.1 more than once; it is used once\n"
            "deruvive-plan: note: --tests names area more than once; it is used once\n"
            "deruvive-plan: note: --tests names tpf more than once; it is used once\n"
            "deruvive-plan: note: --alpha names 0.05 more than once; it is used once\n"
            "deruvive-plan: note: --sizes names 250 more than once; it is used once\n");
  const PlanOutcome size =
      RunPlan(workspace, "size STUDY.DAT --tests area --alpha 0.05 --power 0.8,0.80,0.9");
  ASSERT_EQ(size.status, 0) << size.err;
  // One row for each distinct power, 0.8 and 0.9. The blanks around the word keep other mentions
  // of the area from counting.
  EXPECT_EQ(Count(size.out, "  area  "), 2);
  EXPECT_EQ(Notes(size.err),
            "deruvive-plan: note: --power names 0.8 more than once; it is used once\n");
  workspace.Write("pilot.csv", Ratings());
  const PlanOutcome fit = RunPlan(workspace, "fit pilot.csv --tpf-fpf 0.1,0.2,0.10 --format csv");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(Count(fit.out, "tpf,0.1,"), 1) << fit.out;
  EXPECT_EQ(Notes(fit.err),
            "deruvive-plan: note: pilot.csv read as ','-separated with a header: truth from "
            "'truth' (0/1), X from 'x', Y from 'y'\n"
            "deruvive-plan: note: --tpf-fpf names 0.1 more than once; it is used once\n");
  // A refused command line says only what is wrong.
  const PlanOutcome bad = RunPlan(workspace, "power STUDY.DAT --alpha 0.05,0.05 --ratio 0");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(Notes(bad.err), "");
}

TEST(PlanInput, WideValuesNeverRunColumnsTogether) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // Values near the ends of their ranges have the longest printed forms: an FPF of eight digits
  // with an exponent, and a power of six nines.
  const PlanOutcome size =
      RunPlan(workspace,
              "size STUDY.DAT --tests tpf --tpf-fpf 0.0000012345678 --alpha 0.000001 "
              "--power 0.999999");
  ASSERT_EQ(size.status, 0) << size.err;
  const std::size_t row = size.out.find("  tpf at fpf ");
  ASSERT_NE(row, std::string::npos) << size.out;
  // Cuts the one table row out and splits it at blanks. Two columns that touched would merge into
  // one word, and the count would fall below 12. "tpf at fpf" takes words 0 to 2, so the FPF is
  // word 3.
  std::istringstream fields(size.out.substr(row, size.out.find('\n', row) - row));
  std::vector<std::string> words;
  for (std::string w; fields >> w;) words.push_back(w);
  ASSERT_EQ(words.size(), 12u) << size.out;
  EXPECT_EQ(words[3], "1.2345678e-06");  // the FPF whole
  EXPECT_EQ(words[4], "two-sided");
  EXPECT_EQ(words[6], "1e-06");
  EXPECT_EQ(words[7], "0.999999");
}

TEST(PlanInput, FileNamesShowEscapedOnOneLine) {
  Workspace workspace;
  // The name holds a real newline and a real tab, and single quotes carry both through the shell.
  // The expected text has a backslash and a letter in their place, which keeps the heading and the
  // error message on one line each.
  workspace.Write("two\nlines\t.DAT", kStudy);
  const PlanOutcome power = RunPlan(workspace, "power 'two\nlines\t.DAT' --sizes 25");
  ASSERT_EQ(power.status, 0) << power.err;
  EXPECT_EQ(power.out.rfind("STUDY (two\\nlines\\t.DAT)\nX: AX=1.500", 0), 0u) << power.out;
  const PlanOutcome missing = RunPlan(workspace, "power 'no\nsuch' --sizes 25");
  EXPECT_EQ(missing.err,
            "deruvive-plan: cannot open the input data file no\\nsuch: No such file "
            "or directory\n");
}

// Runs the planning command with a time limit: status 124 if it was still
// reading when the limit passed.
PlanOutcome RunPlanWithin(const Workspace& workspace, const std::string& arguments) {
  // The shell enters the workspace first, so study names and the two capture files are relative to
  // it, and the command does not run if that fails. `timeout` ends a run after 20 seconds with
  // status 124, which the caller sees as a wrong status instead of a test that hangs.
  const std::string command = "cd '" + workspace.dir().string() + "' && timeout 20 '" +
                              DERUVIVE_PLAN_BINARY + "' " + arguments + " > .out 2> .err";
  const int raw = std::system(command.c_str());
  // A shell that did not exit normally, such as one ended by a signal, gives -1, which matches no
  // expected status.
  return {workspace.Read(".out"), workspace.Read(".err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

TEST(PlanInput, FilesWithoutLineEndsAreRefusedAtOnce) {
  Workspace workspace;
  workspace.Write("STUDY.DAT", kStudy);
  // Far longer than the limit of 4096 characters and without a newline. /dev/zero goes further, as
  // it never ends: a reader that first collected a whole line would not come back, so the checks
  // must act while the line is being read.
  workspace.Write("LONG.DAT", std::string(100000, ' '));
  const std::array<std::array<const char*, 2>, 4> rows{{
      {"power /dev/zero", "deruvive-plan: /dev/zero line 1: a NUL byte"},
      {"size LONG.DAT", "deruvive-plan: LONG.DAT line 1: longer than 4096 characters"},
      {"simulate /dev/zero", "deruvive-plan: /dev/zero line 1: a NUL byte"},
      {"fit /dev/zero", "deruvive-plan: fit: /dev/zero line 1: a NUL byte"},
  }};
  // Checks only the start of the message. The fit command puts its own name before the file's,
  // unlike power and simulate.
  for (const auto& [arguments, says] : rows) {
    SCOPED_TRACE(arguments);
    const PlanOutcome outcome = RunPlanWithin(workspace, arguments);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind(says, 0), 0u) << outcome.err;
  }
}

TEST(PlanInput, HelpStatesTheNumberFormAndTheClosedPipe) {
  Workspace workspace;
  for (const char* command : {"--help", "power --help", "fit --help", "simulate --help"}) {
    SCOPED_TRACE(command);
    const PlanOutcome help = RunPlan(workspace, command);
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("no plus sign, no exponent"), std::string::npos);
    // 141 is 128 + 13, the status a shell reports for a process ended by SIGPIPE, signal 13.
    EXPECT_NE(help.out.find("141"), std::string::npos);
    EXPECT_NE(help.out.find("SIGPIPE"), std::string::npos);
  }
}

}  // namespace
}  // namespace deruvive::e2e

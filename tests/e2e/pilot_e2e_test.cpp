// Pilot files as spreadsheets write them, through the real programs: fit
// reads one with an id column and ';', one with yes/no truth and NA rows,
// and one from standard input, and says how it read each; power, size and
// simulate plan from a pilot in one step with the numbers of fit --save
// followed by a plan from the saved file; a ratings file given where an
// input data file belongs gets the command that takes it.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fit/simulated_ratings.h"
#include "support/refusal.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// One way of writing the same pilot as text. PilotCsv takes the cases from fixed arguments, so two
// forms with naEvery at 0 differ in spelling alone and hold the same cases in the same order.
struct Form {
  // Written as it stands, so it must already use `separator` and name four columns in the order
  // id, truth, X, Y, which is how PilotCsv lays out each row.
  std::string header;  // with {truth}, {x}, {y} and an id column where wanted
  char separator = ',';
  // Indexed by truth: [0] is the word for an actually negative case, [1] for an actually positive
  // one.
  std::array<const char*, 2> truth{"0", "1"};
  std::string lineEnd = "\n";
  bool byteOrderMark = false;
  // Zero means no such rows, and it also keeps the modulo in PilotCsv from dividing by zero.
  int naEvery = 0;  // a row with an NA rating of Y after every naEvery-th case
};

// A pilot of 150 actually negative and 120 actually positive cases, 5 x 4,
// drawn from the latent model, written in `form` as truth, X, Y after an id.
std::string PilotCsv(const Form& form, int* dropped = nullptr) {
  // Four fractions for X and three for Y cut the ratings into 5 and 4 categories, which the tests
  // expect to see reported.
  std::vector<double> fx{0.2, 0.4, 0.6, 0.8}, fy{0.25, 0.5, 0.75};
  const exact::CellCounts counts = fit::testing::SimulateCounts(
      exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fx, fy), 150, 120, 21);
  // The byte order mark has to be the very first bytes of the file, ahead of the header.
  std::string text = (form.byteOrderMark ? "\xEF\xBB\xBF" : "") + form.header + form.lineEnd;
  const std::string s(1, form.separator);
  int id = 0, na = 0;
  for (int truth = 0; truth <= 1; ++truth) {
    for (int I = 0; I < counts.categoriesX; ++I) {
      for (int J = 0; J < counts.categoriesY; ++J) {
        const double n = truth == 1 ? counts.positive[I][J] : counts.negative[I][J];
        // A cell count n becomes n identical rows apart from the id. Ids run on across both
        // truths, so 150 + 120 cases get p1 to p270.
        for (int c = 0; c < static_cast<int>(n); ++c) {
          text.append("p").append(std::to_string(++id)).append(s);
          text.append(form.truth[static_cast<std::size_t>(truth)]).append(s);
          // Categories are counted from 0 here but written from 1, giving ratings 1 to 5 for X and
          // 1 to 4 for Y.
          text.append(std::to_string(I + 1)).append(s).append(std::to_string(J + 1));
          text.append(form.lineEnd);
          // The NA row borrows the id of the case before it and does not advance the counter, so
          // the spacing counts real cases. It is marked actually positive even among the negative
          // ones, so a reader that kept it would report too many cases.
          if (form.naEvery > 0 && id % form.naEvery == 0) {
            text.append("q").append(std::to_string(id)).append(s).append(form.truth[1]);
            text.append(s).append("3").append(s).append("NA").append(form.lineEnd);
            ++na;
          }
        }
      }
    }
  }
  if (dropped != nullptr) *dropped = na;
  return text;
}

const Form kPlain{"id,truth,x,y"};
// The spreadsheet form: CR LF line ends and a byte order mark. With naEvery left at 0 it has the
// same 270 cases as kPlain, which lets the two fits be compared.
const Form kSemicolons{"Case ID;Status;CT;MRI", ';', {"0", "1"}, "\r\n", true};

TEST(PilotFiles, FitReadsASpreadsheetWithAnIdColumnAndSemicolonsAndSaysHow) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kSemicolons));
  w.Write("plain.csv", PilotCsv(kPlain));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv");
  ASSERT_EQ(fit.status, 0) << fit.err;
  // No row is dropped from this file, so there must be no note on standard error either.
  EXPECT_EQ(fit.err, "");
  EXPECT_NE(fit.out.find("RATINGS (pilot.csv): 270 cases, 150 actually negative and 120 "
                         "actually positive\n"
                         "READ AS ';'-separated with a header: truth from 'Status' (0/1), X from "
                         "'CT', Y from 'MRI'; ignored: 'Case ID'\n"
                         "X (CT): 5 categories (ratings 1 to 5)   Y (MRI): 4 categories"),
            std::string::npos)
      << fit.out;
  EXPECT_NE(fit.out.find("differences X minus Y, CT minus MRI"), std::string::npos);
  // The same cases in the plainest form give the same fit, digit for digit.
  const PlanOutcome plain = RunPlan(w, "fit plain.csv");
  ASSERT_EQ(plain.status, 0) << plain.err;
  // Cuts off what comes before the estimates, since the file name and the way it was read differ
  // between the two runs. If the heading were missing, substr would throw and the test would fail.
  const auto fromFit = [](const std::string& out) { return out.substr(out.find("MAXIMUM")); };
  // The plain file's columns are just x and y, so its output says "X minus Y" alone. Those 9
  // characters are replaced by the wording with the condition names, after which the two texts
  // must be equal.
  EXPECT_EQ(fromFit(fit.out), fromFit(plain.out).replace(fromFit(plain.out).find("X minus Y"), 9,
                                                         "X minus Y, CT minus MRI"));
  const nlohmann::json j = nlohmann::json::parse(RunPlan(w, "fit pilot.csv --format json").out);
  const nlohmann::json& reading = j["inputs"]["reading"];
  EXPECT_EQ(reading["separator"], ";");
  EXPECT_EQ(reading["columns"]["truth"]["name"], "Status");
  // Columns are numbered from 1: Case ID is 1, Status 2 and CT 3.
  EXPECT_EQ(reading["columns"]["x"]["number"], 3);
  EXPECT_EQ(reading["ignored"], nlohmann::json::array({"Case ID"}));
  EXPECT_EQ(reading["truthCoding"], "0/1");
  EXPECT_EQ(j["inputs"]["names"], (nlohmann::json{{"x", "CT"}, {"y", "MRI"}}));
}

// The truth words are "no" and "Yes" in mixed case, yet the coding is reported as no/yes, so the
// match must ignore case.
TEST(PilotFiles, YesNoTruthAndRowsWithNaAreReadAndTheDropsCounted) {
  Workspace w;
  int dropped = 0;
  w.Write("pilot.csv",
          PilotCsv({"patient\tdisease\treader1\treader2", '\t', {"no", "Yes"}, "\n", false, 40},
                   &dropped));
  // NA rows follow cases 40, 80, 120, 160, 200 and 240, which makes 6. The messages expected below
  // have this number written into them, so a change of naEvery or of the case counts must be
  // carried over to them.
  ASSERT_EQ(dropped, 6);
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err,
            "deruvive-plan: note: pilot.csv: dropped 6 rows with an empty or NA rating (lines "
            "42, 83, 124, 165, 206, ...)\n");
  EXPECT_NE(fit.out.find("READ AS tab-separated with a header: truth from 'disease' (no/yes), "
                         "X from 'reader1', Y from 'reader2'; ignored: 'patient'\n"
                         "DROPPED 6 rows with an empty or NA rating (lines 42, 83, 124, 165, 206, "
                         "...)\n"),
            std::string::npos)
      << fit.out;
  // The file has 276 data rows, and the dropped ones must not enter the count.
  EXPECT_NE(fit.out.find("RATINGS (pilot.csv): 270 cases"), std::string::npos);
  // Truth that is none of the codings names the line, the column and what it may be.
  w.Write("bad.csv", "id;status;a;b\n1;yes;1;2\n2;unknown;2;2\n");
  const PlanOutcome bad = RunPlan(w, "fit bad.csv");
  EXPECT_EQ(bad.status, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_EQ(bad.err,
            "deruvive-plan: fit: bad.csv line 3, column 'status' (truth): expected no or yes, not "
            "'unknown'\n");
}

TEST(PilotFiles, ADashReadsTheRatingsFromStandardInput) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kSemicolons));
  const PlanOutcome file = RunPlan(w, "fit pilot.csv --format json");
  // The redirection is part of the argument string, so this works as long as RunPlan passes its
  // arguments through a shell. Each command opens pilot.csv afresh and reads it from the start.
  const PlanOutcome piped = RunPlan(w, "fit - --format json < pilot.csv");
  ASSERT_EQ(piped.status, 0) << piped.err;
  nlohmann::json a = nlohmann::json::parse(file.out), b = nlohmann::json::parse(piped.out);
  EXPECT_EQ(b["inputs"]["source"], "-");
  // The source is the one field allowed to differ, "-" against the file name. With it removed from
  // both, the rest of the JSON must be identical.
  a["inputs"].erase("source");
  b["inputs"].erase("source");
  EXPECT_EQ(a, b);
  EXPECT_NE(RunPlan(w, "fit - < pilot.csv").out.find("RATINGS (standard input): 270 cases"),
            std::string::npos);
  const PlanOutcome size = RunPlan(w, "size --pilot - --tests area --alpha 0.05 < pilot.csv");
  EXPECT_EQ(size.status, 0) << size.err;
  EXPECT_NE(size.out.find("STUDY (fit of standard input)"), std::string::npos) << size.out;
}

// Runs 3 sets of fit options against 4 plans, each once from the saved study and once straight
// from the pilot. The options go to fit in the first case and to the planning command in the
// second, so both must apply them alike.
TEST(PilotFiles, APlanFromThePilotIsThePlanFromTheStudyItsFitSaves) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kSemicolons));
  const std::array<std::string, 3> fitOptions{"", "--reverse --merge-x 4,5", "--columns MRI,CT"};
  // The simulation has a fixed seed so that two separate runs can be compared exactly.
  const std::array<std::string, 4> plans{
      "power --sizes 40:200:40 --method both --format csv",
      "size --power 0.8,0.9 --method both --format csv",
      "power --r 0.6,0.6 --ratio 2 --format csv",  // flags override the fitted values
      "simulate --sizes 60 --replicates 40 --seed 5 --threads 2 --format csv"};
  for (const std::string& options : fitOptions) {
    SCOPED_TRACE(options);
    // Clears the study of the previous options, so that no plan can be made from a stale file. On
    // the first pass there is nothing to remove, which is not an error.
    std::filesystem::remove(w.dir() / "STUDY.DAT");
    const PlanOutcome fit = RunPlan(w, "fit pilot.csv --save STUDY.DAT " + options);
    ASSERT_EQ(fit.status, 0) << fit.err;
    for (const std::string& plan : plans) {
      SCOPED_TRACE(plan);
      const std::string command = plan.substr(0, plan.find(' '));
      // Keeps its leading space, so it can be appended directly: "power --sizes 40:200:40" becomes
      // "power STUDY.DAT --sizes 40:200:40".
      const std::string rest = plan.substr(plan.find(' '));
      const PlanOutcome saved = RunPlan(w, std::string(command).append(" STUDY.DAT").append(rest));
      const PlanOutcome pilot = RunPlan(
          w, std::string(command).append(" --pilot pilot.csv ").append(options).append(rest));
      ASSERT_EQ(saved.status, 0) << saved.err;
      ASSERT_EQ(pilot.status, 0) << pilot.err;
      // The comparison is exact, so the pilot path must plan from the very values that the saved
      // file yields, including any rounding done in saving.
      EXPECT_EQ(pilot.out, saved.out);
      // The summary of the fit goes to standard error, which leaves standard output as pure CSV.
      EXPECT_NE(pilot.err.find("deruvive-plan: pilot: pilot.csv fitted, 270 cases (150 actually "
                               "negative, 120 actually positive): log-likelihood "),
                std::string::npos)
          << pilot.err;
    }
  }
}

TEST(PilotFiles, TheSummaryLineHoldsTheFitsEstimates) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kPlain));
  const nlohmann::json fit = nlohmann::json::parse(RunPlan(w, "fit pilot.csv --format json").out);
  const PlanOutcome power = RunPlan(w, "power --pilot pilot.csv --sizes 100");
  ASSERT_EQ(power.status, 0) << power.err;
  char expected[64];
  std::snprintf(expected, sizeof expected, "log-likelihood %.4f after %d iterations;",
                fit["fit"]["logLikelihood"].get<double>(), fit["fit"]["iterations"].get<int>());
  EXPECT_NE(power.err.find(expected), std::string::npos) << power.err;
  for (const auto& e : fit["estimates"]) {
    const std::string name = e["name"];
    // True for names that begin with "cutoff"; the summary line is not required to hold those
    // estimates.
    if (name.rfind("cutoff", 0) == 0) continue;
    // The leading space keeps a name from matching the tail of a longer one.
    std::snprintf(expected, sizeof expected, " %s %.4f", name.c_str(), e["estimate"].get<double>());
    EXPECT_NE(power.err.find(expected), std::string::npos) << expected << "\n" << power.err;
  }
}

TEST(PilotFiles, ThePilotsColumnsNameTheConditionsUnlessNamesSaysOtherwise) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kSemicolons));
  const std::string plan = "power --pilot pilot.csv --sizes 100 --tests area --alpha 0.05";
  const PlanOutcome named = RunPlan(w, plan);
  ASSERT_EQ(named.status, 0) << named.err;
  EXPECT_NE(named.out.find("\nCT (X):  AX="), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("\nMRI (Y): AY="), std::string::npos) << named.out;
  // The same plan with --names added: the given names must replace both column names.
  const nlohmann::json renamed =
      nlohmann::json::parse(RunPlan(w, plan + " --names PET,SPECT --format json").out);
  EXPECT_EQ(renamed["inputs"]["names"], (nlohmann::json{{"x", "PET"}, {"y", "SPECT"}}));
}

TEST(PilotFiles, ARatingsFileWhereAStudyBelongsGetsTheCommandThatTakesIt) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kSemicolons));
  // Makes the real input data file that several rows below need, so a failure here ends the test.
  ASSERT_EQ(RunPlan(w, "fit pilot.csv --save STUDY.DAT").status, 0);
  struct Row {
    std::string arguments;
    std::string says;
  };
  const std::array<Row, 6> rows{{
      {"power pilot.csv",
       "pilot.csv looks like a ratings file: use deruvive-plan fit pilot.csv, or --pilot "
       "pilot.csv\n"},
      {"simulate pilot.csv --sizes 50",
       "pilot.csv looks like a ratings file: use deruvive-plan fit pilot.csv, or --pilot "
       "pilot.csv\n"},
      {"size --pilot STUDY.DAT",
       "STUDY.DAT looks like an input data file, which power, size and simulate take as STUDY\n"},
      {"size STUDY.DAT --pilot pilot.csv",
       "deruvive-plan: --pilot: give either a STUDY file or --pilot RATINGS, not both\n"},
      {"power STUDY.DAT --reverse",
       "deruvive-plan: --reverse: is an option of the pilot's fit, which needs --pilot RATINGS\n"},
      {"power --pilot pilot.csv --columns CT,PET",
       "deruvive-plan: --columns: the header has no column 'PET' (its columns are 'Case ID', "
       "'Status', 'CT', 'MRI')\n"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.arguments);
    ExpectRefused(RunPlan(w, row.arguments), row.says);
  }
  // A pilot the model cannot be fitted to gives no plan.
  w.Write("one-class.csv", "truth,x,y\n0,1,1\n0,2,2\n0,3,3\n");
  // This file is well formed, so it is not refused with status 2 as bad input is; the fit itself
  // fails, which is status 1.
  const PlanOutcome none = RunPlan(w, "power --pilot one-class.csv");
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.out, "");
  EXPECT_NE(none.err.find("every case is actually negative"), std::string::npos) << none.err;
}

// --max-iterations limits the pilot's fit as it limits fit's: a pilot that
// takes several steps is not fitted in one, and no plan is made; the limit is
// an option of the pilot's fit, given without --pilot it is refused.
TEST(PilotFiles, ThePilotsFitTakesNoMoreThanMaxIterationsSteps) {
  Workspace w;
  w.Write("pilot.csv", PilotCsv(kPlain));
  // Shows first that this pilot can be fitted within 50 steps, so the failures below come from the
  // limit of 1 and not from the data.
  ASSERT_EQ(RunPlan(w, "power --pilot pilot.csv --sizes 100 --max-iterations 50").status, 0);
  for (const char* command :
       {"power --sizes 100", "size", "simulate --sizes 100 --replicates 10"}) {
    SCOPED_TRACE(command);
    const PlanOutcome limited =
        RunPlan(w, std::string(command) + " --pilot pilot.csv --max-iterations 1");
    EXPECT_EQ(limited.status, 1);
    EXPECT_EQ(limited.out, "");
    EXPECT_NE(limited.err.find("no convergence within 1 iterations"), std::string::npos)
        << limited.err;
  }
  // Without a pilot there is no fit to limit. This is a mistake in the command line, hence status
  // 2, where a fit that does not converge gives 1.
  const PlanOutcome stray = RunPlan(w, "power --sizes 100 --max-iterations 5");
  EXPECT_EQ(stray.status, 2);
  EXPECT_EQ(stray.out, "");
  EXPECT_NE(stray.err.find("--max-iterations: is an option of the pilot's fit"), std::string::npos)
      << stray.err;
}

}  // namespace
}  // namespace deruvive::e2e

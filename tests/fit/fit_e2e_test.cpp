// deruvive-plan fit through the real binaries: a pilot file fitted and saved
// as an input data file that power, size and the dialog program read, whose
// power is the power of the fitted parameters; the same fit from reversed or
// pre-merged ratings; CSV and JSON that parse; and for every kind of data
// that cannot be fitted, a message, its exit status and nothing on standard
// output.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "exact/exact_plan.h"
#include "exact/model.h"
#include "simulated_ratings.h"
#include "support/sanitizers.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// One line per case, "truth,rating X,rating Y", under a header; `mapX` and
// `mapY` give each category's rating (identity when empty).
std::string RatingsCsv(const exact::CellCounts& counts, const std::vector<int>& mapX = {},
                       const std::vector<int>& mapY = {}) {
  std::string text = "truth,x,y\n";
  for (int truth = 0; truth <= 1; ++truth) {
    for (int I = 0; I < counts.categoriesX; ++I) {
      for (int J = 0; J < counts.categoriesY; ++J) {
        const double n = truth == 1 ? counts.positive[I][J] : counts.negative[I][J];
        const int x = mapX.empty() ? I + 1 : mapX[static_cast<std::size_t>(I)];
        const int y = mapY.empty() ? J + 1 : mapY[static_cast<std::size_t>(J)];
        for (int c = 0; c < static_cast<int>(n); ++c) {
          text += std::to_string(truth) + "," + std::to_string(x) + "," + std::to_string(y) + "\n";
        }
      }
    }
  }
  return text;
}

exact::ModelParameters PilotModel(int kx, int ky) {
  std::vector<double> fx, fy;
  for (int i = 1; i < kx; ++i) fx.push_back(static_cast<double>(i) / kx);
  for (int i = 1; i < ky; ++i) fy.push_back(static_cast<double>(i) / ky);
  return exact::FromFpfs({1.5, 0.8, 1.2, 1.1}, 0.3, 0.5, fx, fy);
}

// A pilot of 150 actually negative and 120 actually positive cases, 5 x 4.
exact::CellCounts Pilot() {
  return fit::testing::SimulateCounts(PilotModel(5, 4), 150, 120, 21);
}

nlohmann::json FitJson(const Workspace& w, const std::string& arguments) {
  const PlanOutcome fit = RunPlan(w, "fit " + arguments + " --format json");
  EXPECT_EQ(fit.status, 0) << fit.err;
  return nlohmann::json::parse(fit.out);
}

double EstimateOf(const nlohmann::json& j, const std::string& name) {
  for (const auto& e : j["estimates"]) {
    if (e["name"] == name) return e["estimate"].get<double>();
  }
  ADD_FAILURE() << "no estimate " << name;
  return 0.0;
}

TEST(FitEndToEnd, FitsAPilotAndSavesTheStudyAsTheDialogWritesIt) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv --save STUDY.DAT");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err, "");
  EXPECT_NE(fit.out.find("RATINGS (pilot.csv): 270 cases, 150 actually negative and 120 "
                         "actually positive"),
            std::string::npos)
      << fit.out;
  EXPECT_NE(fit.out.find("MAXIMUM-LIKELIHOOD FIT: converged after "), std::string::npos);
  EXPECT_NE(fit.out.find("Saved as the input data file STUDY.DAT"), std::string::npos);
  // The eight lines: F(8.5) pairs after two blanks, the ratio, I(2) counts,
  // and F(7.5) FPFs two blanks apart.
  const std::string saved = w.Read("STUDY.DAT");
  const std::regex layout(
      "  [ .0-9-]{8}  [ .0-9-]{8}\n  [ .0-9-]{8}  [ .0-9-]{8}\n  [ .0-9-]{8}  [ .0-9-]{8}\n"
      "  [ .0-9]{8}\n   5\n [.0-9]{6}(   [.0-9]{6}){3}\n   4\n [.0-9]{6}(   [.0-9]{6}){2}\n");
  EXPECT_TRUE(std::regex_match(saved, layout)) << saved;
  EXPECT_NE(saved.find("\n    .80000\n"), std::string::npos) << "ratio 120 / 150";
  const PlanOutcome size = RunPlan(w, "size STUDY.DAT --power 0.8 --alpha 0.05");
  EXPECT_EQ(size.status, 0) << size.err;
  const Outcome dialog = w.Run("Y\nSTUDY.DAT\nQ\n");
  EXPECT_EQ(dialog.status, 0);
  EXPECT_EQ(dialog.output.find("invalid"), std::string::npos) << dialog.output;
  EXPECT_EQ(Count(dialog.output, "--- program is running; please wait ---"), 1);
}

TEST(FitEndToEnd, TheSavedStudyHasThePowerOfTheFittedParameters) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  const nlohmann::json j = FitJson(w, "pilot.csv --save STUDY.DAT");
  const auto fpfX = j["operatingPoints"]["fpfX"].get<std::vector<double>>();
  const auto fpfY = j["operatingPoints"]["fpfY"].get<std::vector<double>>();
  exact::PlanRequest request;
  request.model = exact::FromFpfs(
      {EstimateOf(j, "aX"), EstimateOf(j, "bX"), EstimateOf(j, "aY"), EstimateOf(j, "bY")},
      EstimateOf(j, "rNegative"), EstimateOf(j, "rPositive"), fpfX, fpfY);
  request.ratio = j["operatingPoints"]["ratio"].get<double>();
  request.negativeCases = {40, 100, 200};
  request.alphas = {0.05};
  request.tests = {{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}, {TestKind::kTpf, 0.1f}};
  const exact::PlanResult expected = exact::ExactPlan(request);
  ASSERT_EQ(expected.status, exact::Status::kOk);

  const PlanOutcome power =
      RunPlan(w,
              "power STUDY.DAT --method exact --format csv --sizes 40,100,200 "
              "--alpha 0.05 --tpf-fpf 0.1");
  ASSERT_EQ(power.status, 0) << power.err;
  // test,fpf,alternative,method,alpha,negative_cases,positive_cases,outcome,power,total_cases
  std::map<std::pair<std::string, int>, double> printed;
  std::istringstream lines(power.out);
  std::string line;
  std::getline(lines, line);
  while (std::getline(lines, line)) {
    std::vector<std::string> fields;
    std::stringstream record(line);
    for (std::string field; std::getline(record, field, ',');) fields.push_back(field);
    ASSERT_EQ(fields.size(), 10u) << line;
    printed[{fields[0], std::stoi(fields[5])}] = std::stod(fields[8]);
  }
  ASSERT_EQ(printed.size(), expected.rows.size());
  constexpr std::array<const char*, 3> kNames{"bivariate", "area", "tpf"};
  for (const exact::PlanRow& row : expected.rows) {
    const std::pair<std::string, int> key{kNames[static_cast<std::size_t>(row.test)],
                                          row.negativeCases};
    SCOPED_TRACE(key.first + " at " + std::to_string(key.second));
    ASSERT_EQ(printed.count(key), 1u);
    // The file holds the parameters to five decimals, which moves the power
    // by a few 1E-6.
    EXPECT_NEAR(printed[key], row.power, 5e-5);
  }
}

TEST(FitEndToEnd, ReversedAndPreMergedRatingsGiveTheSameFit) {
  Workspace w;
  const exact::CellCounts pilot = Pilot();
  w.Write("pilot.csv", RatingsCsv(pilot));
  w.Write("reversed.csv", RatingsCsv(pilot, {5, 4, 3, 2, 1}, {4, 3, 2, 1}));
  // Six ratings of X, 1 and 2 standing for the first category.
  w.Write("split.csv", RatingsCsv(pilot, {2, 3, 4, 5, 6}, {}));
  const nlohmann::json plain = FitJson(w, "pilot.csv");
  const nlohmann::json reversed = FitJson(w, "reversed.csv --reverse");
  const nlohmann::json merged = FitJson(w, "split.csv --merge-x 1,2");
  EXPECT_EQ(merged["inputs"]["x"]["ratings"], 6);
  EXPECT_EQ(merged["inputs"]["x"]["categories"], 5);
  for (const char* name : {"aX", "bX", "aY", "bY", "rNegative", "rPositive", "cutoffX1"}) {
    SCOPED_TRACE(name);
    EXPECT_NEAR(EstimateOf(reversed, name), EstimateOf(plain, name), 1e-9);
    EXPECT_NEAR(EstimateOf(merged, name), EstimateOf(plain, name), 1e-9);
  }
}

TEST(FitEndToEnd, JsonOfFileNamesThatAreNotUtf8HasTheReplacementCharacter) {
  Workspace w;
  w.Write("pilot\xff.csv", RatingsCsv(Pilot()));  // a byte that no UTF-8 text holds
  const PlanOutcome fit = RunPlan(w, "fit 'pilot\xff.csv' --save 'STUDY\xc3.DAT' --format json");
  ASSERT_EQ(fit.status, 0) << fit.err;
  const nlohmann::json j = nlohmann::json::parse(fit.out);
  EXPECT_EQ(j["inputs"]["source"], "pilot\uFFFD.csv");
  EXPECT_EQ(j["saved"], "STUDY\uFFFD.DAT");  // a sequence cut short
  EXPECT_TRUE(w.Exists("STUDY\xc3.DAT"));
}

TEST(FitEndToEnd, WritesTidyCsv) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv --format csv --tpf-fpf 0.1,0.2");
  ASSERT_EQ(fit.status, 0) << fit.err;
  std::vector<std::string> records;
  for (std::size_t at = 0; at < fit.out.size();) {
    const std::size_t end = fit.out.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    records.push_back(fit.out.substr(at, end - at));
    at = end + 2;
  }
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records[0], "section,name,fpf,value,standard_error,ci_lower,ci_upper,df,p_value");
  // 3 input rows (the cases of each class, the rows dropped), 8 curve,
  // correlation and area estimates, 7 cutoffs, 5 fit rows, 4 tests, 7 FPFs
  // and the ratio.
  EXPECT_EQ(records.size(), 1u + 3 + 15 + 5 + 4 + 8);
  for (const std::string& r : records) {
    EXPECT_EQ(std::count(r.begin(), r.end(), ','), 8) << r;
  }
  EXPECT_EQ(records[1], "input,negative_cases,NA,150,NA,NA,NA,NA,NA");
  EXPECT_EQ(records[3], "input,dropped_rows,NA,0,NA,NA,NA,NA,NA");
  EXPECT_EQ(records[20].rfind("fit,iterations,NA,", 0), 0u) << records[20];
  EXPECT_EQ(records[27].rfind("test,tpf,0.2,", 0), 0u) << records[27];
  // CSV has no heading: how the file was read is a note on standard error.
  EXPECT_EQ(fit.err,
            "deruvive-plan: note: pilot.csv read as ','-separated with a header: truth from "
            "'truth' (0/1), X from 'x', Y from 'y'\n");
}

TEST(FitEndToEnd, RefusesToReplaceASavedFileUnlessForced) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  w.Write("STUDY.DAT", "keep\n");
  const PlanOutcome refused = RunPlan(w, "fit pilot.csv --save STUDY.DAT");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_NE(refused.err.find("STUDY.DAT exists; give --force to replace it"), std::string::npos);
  EXPECT_EQ(w.Read("STUDY.DAT"), "keep\n");
  const PlanOutcome forced = RunPlan(w, "fit pilot.csv --save STUDY.DAT --force");
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(w.Read("STUDY.DAT").size(), 145u) << w.Read("STUDY.DAT");
}

// The names in the workspace, hidden ones too.
std::set<std::string> Names(const Workspace& w) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(w.dir())) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(FitEndToEnd, ASaveThatCannotBeWrittenKeepsTheOldFileAndLeavesNoOther) {
  if (support::kThreadSanitizer) GTEST_SKIP() << "ThreadSanitizer ends the process on SIGXFSZ";
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  w.Write("STUDY.DAT", "keep\n");
  // No file may grow past 0 bytes (ulimit -f 0).
  const PlanOutcome forced = RunPlanUnderLimit(w, "-f 0", "fit pilot.csv --save STUDY.DAT --force");
  EXPECT_EQ(forced.status, 1);
  EXPECT_NE(forced.err.find("deruvive-plan: fit: --save: cannot write the input data file "
                            "STUDY.DAT: File too large\n"),
            std::string::npos)
      << forced.err;
  EXPECT_EQ(w.Read("STUDY.DAT"), "keep\n");
  const PlanOutcome fresh = RunPlanUnderLimit(w, "-f 0", "fit pilot.csv --save NEW.DAT");
  EXPECT_EQ(fresh.status, 1);
  EXPECT_NE(fresh.err.find("NEW.DAT: File too large"), std::string::npos) << fresh.err;
  EXPECT_EQ(Names(w), (std::set<std::string>{"STUDY.DAT", "pilot.csv"}));
  // The name the failed save could not take is free for the next save.
  const PlanOutcome again = RunPlan(w, "fit pilot.csv --save NEW.DAT");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(w.Read("NEW.DAT").size(), 145u);
}

TEST(FitEndToEnd, OfConcurrentSavesToOneNameExactlyOneSucceeds) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  ASSERT_EQ(RunPlan(w, "fit pilot.csv --save ALONE.DAT").status, 0);
  const std::vector<PlanOutcome> runs = RunPlanAtOnce(w, 20, "fit pilot.csv --save STUDY.DAT");
  ASSERT_EQ(runs.size(), 20u);
  int saved = 0;
  for (const PlanOutcome& run : runs) {
    if (run.status == 0) {
      ++saved;
      EXPECT_NE(run.out.find("Saved as the input data file STUDY.DAT"), std::string::npos);
      continue;
    }
    // Refused, whether before the fit or when another run had just taken the name.
    EXPECT_EQ(run.status, 2);
    EXPECT_TRUE(run.out.empty());
    EXPECT_EQ(run.err,
              "deruvive-plan: fit: --save: STUDY.DAT exists; give --force to replace it\n");
  }
  EXPECT_EQ(saved, 1);
  EXPECT_EQ(w.Read("STUDY.DAT"), w.Read("ALONE.DAT"));
  EXPECT_EQ(Names(w), (std::set<std::string>{"ALONE.DAT", "STUDY.DAT", "pilot.csv"}));
}

// The actually negative cases all rated below the actually positive ones on X.
std::string SeparatedCsv() {
  exact::CellCounts c = Pilot();
  for (int I = 0; I < c.categoriesX; ++I) {
    for (int J = 0; J < c.categoriesY; ++J) {
      if (I >= 2) {
        c.negative[1][J] += c.negative[I][J];
        c.negative[I][J] = 0.0;
      } else {
        c.positive[2][J] += c.positive[I][J];
        c.positive[I][J] = 0.0;
      }
    }
  }
  return RatingsCsv(c);
}

// One case of each class at each rating 1..10 of both conditions.
std::string DiagonalCsv() {
  std::string text;
  for (int truth = 0; truth <= 1; ++truth) {
    for (int r = 1; r <= 10; ++r) {
      text += std::to_string(truth) + "," + std::to_string(r) + "," + std::to_string(r) + "\n";
    }
  }
  return text;
}

exact::CellCounts Table(int kx, int ky, const std::vector<double>& negative,
                        const std::vector<double>& positive) {
  exact::CellCounts c;
  c.categoriesX = kx;
  c.categoriesY = ky;
  for (int I = 0; I < kx; ++I) {
    for (int J = 0; J < ky; ++J) {
      c.negative[I][J] = negative[static_cast<std::size_t>(I * ky + J)];
      c.positive[I][J] = positive[static_cast<std::size_t>(I * ky + J)];
    }
  }
  return c;
}

// 300 actually negative and 900 actually positive cases on 4 x 5 categories,
// FPFs near .01 and .99, highly correlated ratings, and one actually
// positive case rated 4 of X and 1 of Y.
exact::CellCounts CorrelatedPilot() {
  return Table(4, 5, {2, 1, 0, 0, 0, 2, 54, 87, 2, 0, 0, 6, 91, 47, 3, 0, 0, 1, 3, 1},
               {0, 0, 0, 0, 0, 0, 12, 41, 0, 0, 0, 1, 286, 346, 20, 1, 0, 0, 87, 106});
}

TEST(FitEndToEnd, FitsAPilotWhoseMarginsSuggestACorrelationTooHigh) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(CorrelatedPilot()));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv --save STUDY.DAT");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err, "");
  EXPECT_NE(fit.out.find("300 actually negative and 900 actually positive"), std::string::npos);
  EXPECT_NE(fit.out.find("MAXIMUM-LIKELIHOOD FIT: converged"), std::string::npos) << fit.out;
  EXPECT_TRUE(w.Exists("STUDY.DAT"));
  // Studies drawn from the fitted model are fitted too: those in which no
  // case used a category (FPFs near .01 and .99 leave about 3 cases there)
  // with that category merged, and counted apart from those not fitted.
  const PlanOutcome simulated =
      RunPlan(w,
              "simulate STUDY.DAT --sizes 300 --replicates 400 --tests area --alpha 0.05 "
              "--threads 4 --format json");
  ASSERT_EQ(simulated.status, 0) << simulated.err;
  const nlohmann::json fits = nlohmann::json::parse(simulated.out)["fits"];
  ASSERT_EQ(fits.size(), 1U);
  EXPECT_EQ(fits[0]["studies"], 400);
  EXPECT_LE(fits[0]["notFitted"].get<int>(), 4);  // at most 1 %
  EXPECT_GT(fits[0]["merged"].get<int>(), 0);
  EXPECT_EQ(fits[0]["outcomes"]["empty_category"], 0);
}

TEST(FitEndToEnd, MergesACategoryThatNoCaseUsedAndSaysSo) {
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot()));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv --categories-x 6 --format json");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err,
            "deruvive-plan: warning: no case has rating 6 of X: merged with rating 5 into one "
            "category (as --merge-x 5,6 would)\n");
  // The same fit as without the empty rating.
  const PlanOutcome plain = RunPlan(w, "fit pilot.csv --format json");
  ASSERT_EQ(plain.status, 0) << plain.err;
  const auto estimates = [](const std::string& text) {
    return nlohmann::json::parse(text)["estimates"].dump();
  };
  EXPECT_EQ(estimates(fit.out), estimates(plain.out));
}

TEST(FitEndToEnd, NamesTheRatingsThatRunToZeroAndWhetherAMergeHelps) {
  // 60 + 60 cases, 5 x 5: the actually negative cases rate Y 1 to 3, the
  // actually positive ones 3 to 5; the fit empties ratings 1 and 2 of Y for
  // the actually positive cases.
  const exact::CellCounts c =
      Table(5, 5, {7, 6, 1, 0, 0, 2, 2, 4, 0, 0, 2, 3, 12, 0, 0, 1, 5, 9, 0, 0, 0, 1, 5, 0, 0},
            {0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 6, 5, 0, 0, 3, 12, 5, 0, 0, 1, 9, 15});
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(c));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv");
  EXPECT_EQ(fit.status, 1);
  EXPECT_EQ(fit.out, "");
  EXPECT_NE(fit.err.find("no actually positive case is rated 1 or 2 of Y"), std::string::npos)
      << fit.err;
  EXPECT_NE(fit.err.find("separate the actually negative from the actually positive cases "
                         "almost perfectly (an area near 1): no merge of categories gives a fit"),
            std::string::npos)
      << fit.err;
  EXPECT_EQ(fit.err.find("--merge-x"), std::string::npos) << fit.err;
  EXPECT_EQ(fit.err.find("of X"), std::string::npos) << fit.err;
}

TEST(FitEndToEnd, WarnsThatRatingsWithAnAreaBelowOneHalfMayRunTheOtherWay) {
  // The pilot with rating 1 as the most likely actually positive.
  Workspace w;
  w.Write("pilot.csv", RatingsCsv(Pilot(), {5, 4, 3, 2, 1}, {4, 3, 2, 1}));
  const PlanOutcome fit = RunPlan(w, "fit pilot.csv");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(Count(fit.err, "deruvive-plan: warning: "), 2) << fit.err;
  for (const char* condition : {"X", "Y"}) {
    SCOPED_TRACE(condition);
    EXPECT_NE(
        fit.err.find(std::string("the fitted area under the curve of ") + condition + " is 0."),
        std::string::npos)
        << fit.err;
  }
  EXPECT_NE(fit.err.find(", below 0.5: its ratings rate the actually negative cases higher than "
                         "the actually positive ones"),
            std::string::npos)
      << fit.err;
  EXPECT_NE(fit.err.find("if rating 1 means most likely actually positive, fit again with "
                         "--reverse\n"),
            std::string::npos)
      << fit.err;
  const PlanOutcome reversed = RunPlan(w, "fit pilot.csv --reverse");
  ASSERT_EQ(reversed.status, 0) << reversed.err;
  EXPECT_EQ(reversed.err, "");
  // Read the right way round, the original ratings with --reverse say the opposite.
  w.Write("right.csv", RatingsCsv(Pilot()));
  const PlanOutcome wrong = RunPlan(w, "fit right.csv --reverse");
  ASSERT_EQ(wrong.status, 0) << wrong.err;
  EXPECT_NE(wrong.err.find("if rating 1 means least likely actually positive, fit again without "
                           "--reverse\n"),
            std::string::npos)
      << wrong.err;
}

TEST(FitEndToEnd, SaysWhyRatingsCannotBeFittedAndPrintsNoEstimate) {
  struct Row {
    const char* name;
    std::string ratings;
    const char* arguments;
    int status;
    const char* says;
  };
  const std::string pilot = RatingsCsv(Pilot());
  const std::vector<Row> rows{
      {"a bad line", "truth,x,y\n0,1,2\n0,1\n", "", 2,
       "deruvive-plan: fit: pilot.csv line 3, 2 fields separated by ',', where the header has "
       "3\n"},
      {"a rating of 0", "0,1,2\n1,0,2\n", "", 2,
       "pilot.csv line 2, column 2 (X): expected a rating, a whole number from 1 to 1000000"},
      {"a rating beyond the categories", pilot, "--categories-y 3", 2,
       "the rating of Y, 4, is beyond the 3 categories of --categories-y"},
      {"categories out of range", pilot, "--categories-x 11", 2,
       "--categories-x: '11' is not a whole number from 3 to 10"},
      {"a bad merge", pilot, "--merge-x 1,3", 2, "--merge-x: '1,3' is not a run"},
      {"merges of more ratings than there are", pilot,
       "--merge-x 1-600000 --merge-x 400001-1000000", 2,
       "--merge-x: the merges name more than 1000000 ratings in all, so one of them is merged "
       "twice"},
      {"a bad format", pilot, "--format xml", 2, "--format: 'xml' is not a format"},
      {"one truth class", "0,1,1\n0,2,2\n0,3,3\n", "", 1, "every case is actually negative"},
      {"an unused category of three", "0,1,1\n0,3,2\n1,3,3\n1,1,2\n", "", 1,
       "no case has rating 2 of X, so its category cannot be estimated, and merging it with a "
       "neighbour would leave X 2 categories"},
      {"fewer cases than parameters", DiagonalCsv(), "", 1,
       "20 cases are fewer than the 24 parameters of the model"},
      {"separated classes", SeparatedCsv(), "", 1,
       "the likelihood has no maximum inside the parameter space"},
      {"the iteration limit", pilot, "--max-iterations 1", 1, "no convergence within 1 iterations"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Workspace w;
    w.Write("pilot.csv", row.ratings);
    const PlanOutcome fit =
        RunPlan(w, std::string("fit pilot.csv --save STUDY.DAT ") + row.arguments);
    EXPECT_EQ(fit.status, row.status);
    EXPECT_EQ(fit.out, "");
    EXPECT_NE(fit.err.find(row.says), std::string::npos) << fit.err;
    EXPECT_FALSE(w.Exists("STUDY.DAT"));
  }
  Workspace w;
  const PlanOutcome missing = RunPlan(w, "fit absent.csv");
  EXPECT_EQ(missing.status, 2);
  EXPECT_EQ(missing.err,
            "deruvive-plan: fit: cannot open the ratings file absent.csv: No such file or "
            "directory\n");
}

}  // namespace
}  // namespace deruvive::e2e

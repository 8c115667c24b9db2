// The planner in a study's own terms, through the real binary: areas under
// the curves in place of 'A', the prevalence and totals of cases in place of
// the ratio and the negative cases, names of the conditions, and FPFs placed
// for a number of categories; each gives the powers of the equivalent
// values typed the other way, and bad input is one line and status 2.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/oracles.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// Phi by the C library's erfc, and its inverse by bisection: independent of
// the program's normal routines.
using support::BisectedNormalQuantile;
using support::ExactPhi;

// "A,B" of the binormal curve with area `area`, A to 9 significant digits.
std::string CurveOfArea(double area, double b) {
  // snprintf cuts rather than overruns, and a cut text would reach the command line as another
  // curve. 64 characters leave ample room for the two numbers in these formats.
  char text[64];
  std::snprintf(text, sizeof text, "%.9g,%g", support::AOfBinormalArea(area, b), b);
  return text;
}

using support::CsvRows;

// The power as printed: F(5.3) of its value.
std::string Printed(const std::string& power) {
  char text[16];
  std::snprintf(text, sizeof text, "%.3f", std::stod(power));
  return text;
}

// The leading space lets this be appended straight to a command. Three FPFs give X four categories
// and two give Y three, the counts expected in the text output below.
const std::string kRest = " --r 0.4,0.3 --fpf-x 0.05,0.2,0.5 --fpf-y 0.1,0.3 --method both";

// The same study is asked for twice, once by areas and once by the curves CurveOfArea derives from
// them, and the rows are compared in pairs. Everything else in the two commands must stay
// identical, or the pairs no longer describe the same study.
TEST(PlanTerms, AreasGiveThePowersOfTheEquivalentCurves) {
  Workspace w;
  const std::string byArea = "power --auc-x 0.85 --auc-y 0.80 --b-y 1.2 --ratio 0.5" + kRest;
  const std::string byCurve = "power --x " + CurveOfArea(0.85, 1.0) + " --y " +
                              CurveOfArea(0.80, 1.2) + " --ratio 0.5" + kRest;
  const PlanOutcome area = RunPlan(w, byArea + " --format csv");
  const PlanOutcome curve = RunPlan(w, byCurve + " --format csv");
  ASSERT_EQ(area.status, 0) << area.err;
  ASSERT_EQ(curve.status, 0) << curve.err;
  const auto areaRows = CsvRows(area.out);
  const auto curveRows = CsvRows(curve.out);
  // That is 576 rows. The command gives no tests, alphas or sizes, so the count rests on the
  // program's default lists and changes whenever one of those does.
  ASSERT_EQ(areaRows.size(), 8u * 2 * 3 * 12);
  // This must stop the test when it fails, since the loop indexes both tables with the same r.
  ASSERT_EQ(areaRows.size(), curveRows.size());
  for (std::size_t r = 0; r < areaRows.size(); ++r) {
    SCOPED_TRACE(r);
    EXPECT_EQ(areaRows[r].at("method"), curveRows[r].at("method"));
    // The typed 'A' carries only 9 significant digits, so the two powers may differ in their last
    // places. They are compared at the three decimals of the printed tables.
    EXPECT_EQ(Printed(areaRows[r].at("power")), Printed(curveRows[r].at("power")));
  }
  // The inputs show the areas beside 'A' and 'B'.
  const auto inputs = nlohmann::json::parse(RunPlan(w, byArea + " --format json").out)["inputs"];
  EXPECT_EQ(inputs["areaX"], 0.85);
  EXPECT_EQ(inputs["areaY"], 0.8);
  // A is sqrt(1 + B²) times the normal quantile of the area. X has no --b-x, so B is 1: 1.41421 *
  // 1.03643 = 1.4657, which the text output below shows as 1.466.
  EXPECT_NEAR(inputs["aX"].get<double>(), std::sqrt(2.0) * BisectedNormalQuantile(0.85), 1e-6);
  EXPECT_EQ(inputs["bY"], 1.2);
  const PlanOutcome text = RunPlan(w,
                                   "power --auc-x 0.85 --auc-y 0.80 --b-y 1.2 --ratio 0.5 "
                                   "--r 0.4,0.3 --fpf-x 0.05,0.2,0.5 --fpf-y 0.1,0.3");
  EXPECT_NE(text.out.find("X: AX=1.466 BX=1.000 AREA=.8500 (4 categories)"), std::string::npos)
      << text.out;
  // With B = 1.2 the factor is sqrt(2.44) = 1.56205, and 1.56205 * 0.84162 = 1.3147, shown as
  // 1.315.
  EXPECT_NE(text.out.find("Y: AY=1.315 BY=1.200 AREA=.8000 (3 categories)"), std::string::npos);
}

TEST(PlanTerms, TotalsAndPrevalenceRoundTrip) {
  Workspace w;
  const std::string study =
      " --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5";
  const PlanOutcome totals =
      RunPlan(w, "power" + study + " --prevalence 0.2 --total-sizes 100,250 --format json");
  ASSERT_EQ(totals.status, 0) << totals.err;
  EXPECT_EQ(totals.err, "");
  const auto j = nlohmann::json::parse(totals.out);
  EXPECT_EQ(j["inputs"]["prevalence"], 0.2);
  // The ratio is positive cases per negative case: 0.2 / (1 - 0.2) = 0.25.
  EXPECT_EQ(j["inputs"]["ratio"], 0.25);
  // The same studies typed the other way: at a prevalence of 0.2, a total of 100 is 80 negative
  // and 20 positive cases, and 250 is 200 and 50.
  const PlanOutcome sizes =
      RunPlan(w, "power" + study + " --ratio 0.25 --sizes 80,200 --format json");
  const auto k = nlohmann::json::parse(sizes.out);
  ASSERT_EQ(j["results"].size(), k["results"].size());
  for (std::size_t r = 0; r < j["results"].size(); ++r) {
    const auto& row = j["results"][r];
    SCOPED_TRACE(row.dump());
    // The sizes vary fastest in the results, so even rows hold the first total and odd rows the
    // second.
    EXPECT_EQ(row["totalCases"], r % 2 == 0 ? 100 : 250);
    // A prevalence of 0.2 means one case in five is positive. Written in whole numbers, the check
    // needs no tolerance.
    EXPECT_EQ(row["positiveCases"].get<int>() * 5, row["totalCases"].get<int>());
    // The powers are compared as they stand in the JSON, without rounding, because both commands
    // come down to the same whole case counts.
    EXPECT_EQ(row["power"], k["results"][r]["power"]);
    EXPECT_EQ(row["negativeCases"], k["results"][r]["negativeCases"]);
  }
  // The text tables carry the total; size reports it beside both counts.
  const PlanOutcome text =
      RunPlan(w, "power" + study + " --prevalence 0.2 --total-sizes 100 --tests area");
  EXPECT_NE(text.out.find("   NEGATIVE    POSITIVE       TOTAL"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("\n         80          20         100 "), std::string::npos);
  EXPECT_NE(text.out.find("cases without the condition (actually negative)"), std::string::npos);
  EXPECT_NE(text.out.find("PREVALENCE=.2000"), std::string::npos);
  const PlanOutcome size = RunPlan(w, "size" + study + " --prevalence 0.2 --format csv");
  ASSERT_EQ(size.status, 0) << size.err;
  for (const auto& row : CsvRows(size.out)) {
    // No total is asked for here, so the column has to follow from the two counts the planner
    // found itself.
    EXPECT_EQ(std::stoi(row.at("total_cases")),
              std::stoi(row.at("negative_cases")) + std::stoi(row.at("positive_cases")));
  }
}

TEST(PlanTerms, ATotalNoStudyMeetsIsReplacedByTheNearestAndSaidSo) {
  Workspace w;
  // At a ratio of 1 a total is twice the negative cases and therefore even. 101 lies equally far
  // from 100 and 102, the larger is taken, and it then coincides with the 102 that was also typed.
  const PlanOutcome odd = RunPlan(w,
                                  "power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 "
                                  "--fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --total-sizes 101,102 "
                                  "--tests area --alpha 0.05 --format csv");
  // A replaced total is a notice on standard error, not a refusal, so the status stays 0 and the
  // rows are still written.
  ASSERT_EQ(odd.status, 0) << odd.err;
  const auto rows = CsvRows(odd.out);
  ASSERT_EQ(rows.size(), 1u);  // 101 becomes 102, which is used once
  EXPECT_EQ(rows[0].at("total_cases"), "102");
  EXPECT_NE(odd.err.find("the nearest total used, the larger of two equally near: 101 by 102"),
            std::string::npos)
      << odd.err;
  EXPECT_NE(odd.err.find("totals that give the same study are used once: 102"), std::string::npos);
}

TEST(PlanTerms, NamesAreUsedInTheTextAndKeptOutOfTheKeys) {
  Workspace w;
  const std::string study =
      "power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 "
      "--tests area --alternative y-greater";
  // The space after the comma is deliberate: MRI is expected at the very start of its line below,
  // so the space must not become part of the name. The single quotes keep the pair one shell
  // argument.
  const PlanOutcome named = RunPlan(w, study + " --names 'CT, MRI'");
  ASSERT_EQ(named.status, 0) << named.err;
  // The two spaces after the colon make up for the shorter name, so that the values of X and Y
  // line up.
  EXPECT_NE(named.out.find("\nCT (X):  AX=1.500"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find("\nMRI (Y): AY=1.200"), std::string::npos);
  EXPECT_NE(named.out.find("(one-sided: MRI greater than CT)"), std::string::npos);
  // The line break belongs to the expected text, so names of another length could move it and fail
  // this check.
  EXPECT_NE(named.out.find("each read\nunder both CT and MRI."), std::string::npos);
  const auto j = nlohmann::json::parse(RunPlan(w, study + " --names CT,MRI --format json").out);
  // nlohmann::json turns a list of pairs that each begin with a string into an object, so this is
  // the object with keys x and y, not an array.
  EXPECT_EQ(j["inputs"]["names"], (nlohmann::json{{"x", "CT"}, {"y", "MRI"}}));
  EXPECT_EQ(j["inputs"]["aX"], 1.5);
  EXPECT_EQ(j["results"][0]["alternative"], "y-greater");
  // CSV rows do not change with the names.
  EXPECT_EQ(RunPlan(w, study + " --names CT,MRI --format csv").out,
            RunPlan(w, study + " --format csv").out);
}

// X is given only a number of categories while Y has typed FPFs, so one run shows both states of
// the placed flags. The FPFs announced on standard error are then typed back in a second run,
// which must give the same results.
TEST(PlanTerms, CategoriesAloneGetEqualShareFpfsThatCanBeTypedBack) {
  Workspace w;
  const std::string study =
      " --auc-x 0.85 --auc-y 0.80 --r 0.4,0.4 --prevalence 0.3 --tests area,tpf --alpha 0.05";
  const PlanOutcome placed =
      RunPlan(w, "power" + study + " --categories-x 5 --fpf-y 0.1,0.3 --format json");
  ASSERT_EQ(placed.status, 0) << placed.err;
  const std::string lead = "the model: --fpf-x ";
  const std::size_t at = placed.err.find(lead);
  // Without this stop, a missing message would leave npos in the position arithmetic below.
  ASSERT_NE(at, std::string::npos) << placed.err;
  const std::string fpfs =
      placed.err.substr(at + lead.size(), placed.err.find('\n', at) - at - lead.size());
  const auto j = nlohmann::json::parse(placed.out);
  EXPECT_TRUE(j["inputs"]["fpfXPlaced"].get<bool>());
  EXPECT_FALSE(j["inputs"]["fpfYPlaced"].get<bool>());
  ASSERT_EQ(j["inputs"]["fpfX"].size(), 4u);
  // Each category of X holds a fifth of all cases: 70 % negative, 30 % positive.
  const double a = j["inputs"]["aX"];
  // The share of cases below the current cutoff. The FPFs rise, so the cutoffs fall and the share
  // goes from 1 through about 0.8, 0.6 and 0.4 to 0.2, which leaves a fifth for the last category.
  double previous = 1.0;
  for (const auto& f : j["inputs"]["fpfX"]) {
    // The cutoff for an FPF f is minus its normal quantile. Negative cases lie below it with
    // probability 1 - f, and positive cases, shifted by 'A', with 1 - TPF. The quantile needs no
    // factor in the second term because B of X is 1.
    const double below = 0.7 * ExactPhi(-BisectedNormalQuantile(f.get<double>())) +
                         0.3 * ExactPhi(-BisectedNormalQuantile(f.get<double>()) - a);
    EXPECT_NEAR(previous - below, 0.2, 5e-4);  // 4 significant digits of the FPFs
    previous = below;
  }
  const PlanOutcome typed =
      RunPlan(w, "power" + study + " --fpf-x " + fpfs + " --fpf-y 0.1,0.3 --format json");
  ASSERT_EQ(typed.status, 0) << typed.err;
  const auto k = nlohmann::json::parse(typed.out);
  // Exact equality holds only if the first run computed with the rounded FPFs it printed, not with
  // more precise ones.
  EXPECT_EQ(k["results"], j["results"]);
  EXPECT_EQ(k["inputs"]["fpfX"], j["inputs"]["fpfX"]);
  // --fpf-x still overrides, when the counts agree.
  const PlanOutcome given = RunPlan(
      w, "power" + study + " --categories-x 4 --fpf-x 0.1,0.3,0.6 --fpf-y 0.1,0.3 --format json");
  ASSERT_EQ(given.status, 0) << given.err;
  // Nothing was placed, so there must be no notice either.
  EXPECT_EQ(given.err, "");
  const auto g = nlohmann::json::parse(given.out)["inputs"];
  EXPECT_EQ(g["fpfX"], (nlohmann::json{0.1, 0.3, 0.6}));
  EXPECT_FALSE(g["fpfXPlaced"].get<bool>());
}

TEST(PlanTerms, BadInputNamesTheFlagOnOneLine) {
  struct Row {
    const char* arguments;
    const char* message;
  };
  // --x is left out so that each row can describe X in its own way. The three FPFs of X stand for
  // four categories, which is what the row asking for 5 contradicts.
  const std::string study = "power --y 1.2,1.1 --r 0.3,0.5 --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 ";
  // For the row with 2000004 cases, a ratio of 1 makes 1000002 of them negative, just over the
  // limit of 1000000.
  const Row rows[] = {
      {"--x 1.5,0.8 --auc-x 0.85 --ratio 1",
       "--auc-x: give either --x ('A','B') or --auc-x (with --b-x), not both"},
      {"--x 1.5,0.8 --b-x 2 --ratio 1",
       "--b-x: goes with --auc-x; with --x give 'B' as its "
       "second number"},
      {"--auc-x 1 --ratio 1",
       "--auc-x: '1' is not an area under the ROC curve greater than 0 "
       "and less than 1"},
      {"--auc-x 0.8,0.9 --ratio 1", "--auc-x: give one number, not 2"},
      {"--auc-x 0.8 --b-x 0 --ratio 1", "--b-x: 'B' must be greater than 0, not 0"},
      {"--auc-x 0.8 --b-x 1e3 --ratio 1", "--b-x: '1e3' is not a number written with digits"},
      {"--x 1.5,0.8 --ratio 1 --prevalence 0.3",
       "--prevalence: give either --ratio or --prevalence, not both"},
      {"--x 1.5,0.8 --prevalence 1",
       "--prevalence: '1' is not a prevalence from 0.000001 to "
       "0.999999"},
      {"--x 1.5,0.8 --ratio 1 --categories-x 11",
       "--categories-x: '11' is not a number of categories from 3 to 10"},
      {"--x 1.5,0.8 --ratio 1 --categories-x 5",
       "--categories-x: 5 categories need 4 FPFs, but --fpf-x gives 3"},
      {"--x 1.5,0.8 --ratio 1 --sizes 50 --total-sizes 100",
       "--total-sizes: give either --sizes (actually negative cases) or --total-sizes"},
      {"--x 1.5,0.8 --ratio 1 --total-sizes 0",
       "--total-sizes: '0' is not a whole number of cases in all from 1 to 1000000000"},
      {"--x 1.5,0.8 --ratio 1 --total-sizes 2000004",
       "--total-sizes: 2000004 cases in all need more than 1000000 actually negative cases"},
      {"--x 1.5,0.8 --ratio 1 --names CT", "--names: 'CT' is not two names separated by one comma"},
      {"--x 1.5,0.8 --ratio 1 --names CT,CT",
       "--names: the two conditions need different names, not 'CT' twice"},
      {"--x 1.5,0.8 --ratio 1 --names ,MRI", "--names: a name is empty"},
  };
  Workspace w;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.arguments);
    const PlanOutcome run = RunPlan(w, study + r.arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    // rfind from position 0 tests only the start, so a row's message may stop before the end of
    // the real one.
    EXPECT_EQ(run.err.rfind(std::string("deruvive-plan: ") + r.message, 0), 0u) << run.err;
    EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
  }
  // Cutoffs that no 4-digit FPFs can give: nearly every case at one end.
  const PlanOutcome crowded =
      RunPlan(w,
              "power --auc-x 0.0000001 --y 1.2,1.1 --r 0.3,0.5 --prevalence 0.999999 "
              "--categories-x 10 --fpf-y 0.2,0.5");
  // An area of 0.0000001 puts 'A' near -7.35, and almost all cases are positive. Cutoffs that
  // split them into tenths lie around there, where the FPFs differ from 1 by far less than four
  // digits can show.
  EXPECT_EQ(crowded.status, 2);
  EXPECT_EQ(crowded.out, "");
  EXPECT_EQ(crowded.err.rfind("deruvive-plan: --categories-x: the FPFs that give each of the 10 "
                              "categories an equal share",
                              0),
            0u)
      << crowded.err;
}

// Only the inputs and case counts are checked, never a simulated power, so 20 replicates are
// enough.
TEST(PlanTerms, SimulateTakesTheSameTerms) {
  Workspace w;
  const PlanOutcome run = RunPlan(w,
                                  "simulate --auc-x 0.85 --auc-y 0.80 --r 0.4,0.4 "
                                  "--prevalence 0.3 --categories-x 4 --categories-y 4 "
                                  "--total-sizes 100 --names CT,MRI --tests area --alpha 0.05 "
                                  "--replicates 20 --threads 2 --format json");
  ASSERT_EQ(run.status, 0) << run.err;
  const auto j = nlohmann::json::parse(run.out);
  // A prevalence of 0.3 in 100 cases leaves 70 negative.
  EXPECT_EQ(j["results"][0]["negativeCases"], 70);
  EXPECT_EQ(j["results"][0]["totalCases"], 100);
  EXPECT_EQ(j["inputs"]["names"]["y"], "MRI");
  EXPECT_TRUE(j["inputs"]["fpfYPlaced"].get<bool>());
}

}  // namespace
}  // namespace deruvive::e2e

// The warning of a study too small for the large-sample power formulas,
// through the real program: power, size and fit warn on standard error (in
// the JSON warnings), print the simulate command that checks the prediction,
// and that command, run, shows the shortfall; a sound plan gets no word.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/csv_text.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

// A thin pilot's saved model: FPFs of .004 and .003 at the top, a
// correlation of .965 for the actually positive cases. `size` gives 35 + 35
// for the bivariate test at .8; simulation puts that study at .551.
constexpr const char* kThinPilot =
    "   1.80000   1.07000\n"
    "    .98000    .78000\n"
    "    .85000    .96500\n"
    "   1.00000\n"
    "   5\n"
    " .00400   .07000   .24000   .53000\n"
    "   5\n"
    " .00300   .06000   .24000   .59000\n";

// 5 x 5 categories with spread FPFs, where prediction and simulation agree
// from 50 + 50 cases on.
constexpr const char* kSoundStudy =
    "--x 1.5,0.8 --y 1.1118,1 --r 0.4,0.5 --ratio 1 --fpf-x 0.05,0.2,0.4,0.7 "
    "--fpf-y 0.05,0.2,0.4,0.7";

// The ratings of a pilot of 50 + 50 cases drawn from the thin pilot's model:
// truth, X, Y and the number of such cases.
const std::vector<std::pair<const char*, int>> kThinRatings{
    {"0,1,1", 15}, {"0,1,2", 4}, {"0,2,1", 4},  {"0,2,2", 11}, {"0,2,3", 5},
    {"0,3,2", 6},  {"0,3,3", 2}, {"0,3,4", 1},  {"0,4,3", 1},  {"0,4,4", 1},
    {"1,2,1", 2},  {"1,2,2", 1}, {"1,3,2", 11}, {"1,3,3", 6},  {"1,4,3", 10},
    {"1,4,4", 10}, {"1,4,5", 2}, {"1,5,4", 2},  {"1,5,5", 6}};

std::string ThinRatingsCsv() {
  std::string csv = "truth,x,y\n";
  for (const auto& [line, count] : kThinRatings) {
    for (int i = 0; i < count; ++i) csv += std::string(line) + "\n";
  }
  return csv;
}

// The arguments of the simulate command a warning prints.
std::string SimulateArguments(const std::string& warning) {
  const std::string marker = "check by simulation: deruvive-plan ";
  const std::size_t at = warning.find(marker);
  EXPECT_NE(at, std::string::npos) << warning;
  if (at == std::string::npos) return "";
  const std::size_t end = warning.find('\n', at);
  return warning.substr(at + marker.size(), end - at - marker.size());
}

// The simulated power of the bivariate test at `negativeCases`, from the CSV
// of a short run of `arguments`.
double SimulatedBivariatePower(const Workspace& w, const std::string& arguments,
                               int negativeCases) {
  const PlanOutcome run = RunPlan(w, arguments + " --replicates 400 --threads 2 --format csv");
  EXPECT_EQ(run.status, 0) << run.err;
  for (const support::CsvRow& row : support::CsvRows(run.out)) {
    if (row.at("test") == "bivariate" &&
        row.at("negative_cases") == std::to_string(negativeCases)) {
      return std::stod(row.at("simulated_power"));
    }
  }
  ADD_FAILURE() << "no bivariate row at " << negativeCases << " in\n" << run.out;
  return 0.0;
}

TEST(LargeSampleWarning, ASizeTooSmallIsFlaggedWithASimulateCommandThatShowsTheShortfall) {
  Workspace w;
  w.Write("THIN.DAT", kThinPilot);
  const PlanOutcome size = RunPlan(w, "size THIN.DAT --tests bivariate --alpha 0.05");
  ASSERT_EQ(size.status, 0) << size.err;
  EXPECT_NE(size.out.find("        35         35         70   .808"), std::string::npos)
      << size.out;
  EXPECT_EQ(size.out.find("warning"), std::string::npos) << "a warning is not a result";
  // The pilot's positive cases correlate at 0.965, which is warned of first.
  const std::string correlation =
      "deruvive-plan: warning: the correlation of the actually positive cases, 0.965, is above "
      "0.95 in magnitude";
  EXPECT_EQ(size.err.find(correlation), 0u) << size.err;
  EXPECT_NE(size.err.find("\nderuvive-plan: warning: the predicted power at 35 actually negative "
                          "and 35 actually positive cases may be optimistic: about 25 % of such "
                          "studies could not be fitted"),
            std::string::npos)
      << size.err;
  const std::string simulate = SimulateArguments(size.err);
  EXPECT_EQ(simulate, "simulate THIN.DAT --sizes 35 --tests bivariate --alpha 0.05");
  EXPECT_LT(SimulatedBivariatePower(w, simulate, 35), 0.65);

  // Ten times the size: the formulas hold, and nothing is said.
  const PlanOutcome large = RunPlan(w, "power THIN.DAT --sizes 350 --tests bivariate");
  EXPECT_EQ(large.status, 0);
  EXPECT_EQ(large.err.find(correlation), 0u) << large.err;
  EXPECT_EQ(Count(large.err, "\n"), 1) << large.err;
}

TEST(LargeSampleWarning, PowerNamesEveryFlaggedSizeAndASoundPlanGetsNoWord) {
  Workspace w;
  const PlanOutcome power =
      RunPlan(w, std::string("power ") + kSoundStudy + " --sizes 12,20,35,100 --tests all");
  ASSERT_EQ(power.status, 0) << power.err;
  EXPECT_NE(power.err.find("the predicted powers at 12 and 20 actually negative cases may be "
                           "optimistic: at 20 (with 20 actually positive), the largest of them"),
            std::string::npos)
      << power.err;
  EXPECT_NE(power.err.find("check by simulation: deruvive-plan simulate --x 1.5,0.8 --y 1.1118,1 "
                           "--r 0.4,0.5 --ratio 1 --fpf-x 0.05,0.2,0.4,0.7 --fpf-y "
                           "0.05,0.2,0.4,0.7 --sizes 12,20 --tests all\n"),
            std::string::npos)
      << power.err;
  EXPECT_EQ(Count(power.err, "\n"), 1);

  const PlanOutcome sound = RunPlan(w, std::string("power ") + kSoundStudy + " --sizes 100,200");
  EXPECT_EQ(sound.status, 0);
  EXPECT_EQ(sound.err, "");
  const PlanOutcome found = RunPlan(w, std::string("size ") + kSoundStudy + " --power 0.9");
  EXPECT_EQ(found.status, 0);
  EXPECT_EQ(found.err, "");
}

TEST(LargeSampleWarning, JsonCarriesTheWarningAndStandardErrorStaysEmpty) {
  Workspace w;
  w.Write("THIN.DAT", kThinPilot);
  const PlanOutcome power =
      RunPlan(w, "power THIN.DAT --sizes 35 --tests bivariate,area --format json");
  ASSERT_EQ(power.status, 0) << power.err;
  EXPECT_EQ(power.err, "");
  const nlohmann::json j = nlohmann::json::parse(power.out);
  ASSERT_EQ(j["warnings"].size(), 2u) << j["warnings"];  // the correlation's, then the size's
  const std::string warning = j["warnings"][1];
  EXPECT_EQ(SimulateArguments(warning), "simulate THIN.DAT --sizes 35 --tests bivariate,area");
}

TEST(LargeSampleWarning, AThinPilotIsFlaggedAndASoundOneIsNot) {
  Workspace w;
  w.Write("thin.csv", ThinRatingsCsv());
  const PlanOutcome fit = RunPlan(w, "fit thin.csv");
  ASSERT_EQ(fit.status, 0) << fit.err;
  EXPECT_EQ(fit.err.find("deruvive-plan: warning: the pilot's 50 actually negative and 50 "
                         "actually positive cases are few for the large-sample method: "),
            0u)
      << fit.err;
  EXPECT_NE(fit.err.find("correlation would run to +1"), std::string::npos) << fit.err;
  EXPECT_NE(fit.err.find("the fitted correlation of the actually positive cases is .966"),
            std::string::npos)
      << fit.err;
  // Without a saved file the command carries the fitted values themselves.
  const std::string simulate = SimulateArguments(fit.err);
  EXPECT_EQ(simulate.rfind("simulate --x ", 0), 0u) << simulate;
  EXPECT_NE(simulate.find(" --sizes 50 --tests bivariate,area,tpf"), std::string::npos);
  const double simulated = SimulatedBivariatePower(w, simulate, 50);
  EXPECT_GT(simulated, 0.0);

  const PlanOutcome saved = RunPlan(w, "fit thin.csv --save PILOT.DAT --format json");
  ASSERT_EQ(saved.status, 0) << saved.err;
  EXPECT_EQ(saved.err, "");
  const nlohmann::json j = nlohmann::json::parse(saved.out);
  ASSERT_EQ(j["warnings"].size(), 1u);
  EXPECT_EQ(SimulateArguments(j["warnings"][0]),
            "simulate PILOT.DAT --sizes 50 --tests bivariate,area,tpf");

  // The README's pilot: 150 + 150 cases, every category of 5 x 5 well used.
  std::ifstream example(std::string(DERUVIVE_SOURCE_DIR) + "/examples/pilot.csv");
  std::ostringstream pilot;
  pilot << example.rdbuf();
  w.Write("sound.csv", pilot.str());
  const PlanOutcome sound = RunPlan(w, "fit sound.csv");
  ASSERT_EQ(sound.status, 0) << sound.err;
  EXPECT_EQ(sound.err, "");
}

}  // namespace
}  // namespace deruvive::e2e

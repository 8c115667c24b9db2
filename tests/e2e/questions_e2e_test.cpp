// The planner's harder questions through the real binary: the detectable
// difference round-trips through `power`, the margins' predicted power is
// what simulated studies give, and `size --check` simulates the studies
// `simulate` would, with a warning that names a size that does reach the
// target. Bad values get one line and status 2 with nothing on standard output.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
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

// The example, and five categories each (every test can see a change of Y).
const std::string kStudy = support::kExampleInputFile;
const std::string kFiveByFive =
    "   1.50000    .80000\n"
    "   1.20000   1.10000\n"
    "    .30000    .50000\n"
    "   1.00000\n"
    "   5\n"
    " .10000   .30000   .50000   .70000\n"
    "   5\n"
    " .10000   .30000   .50000   .70000\n";

using support::CsvRows;

void ExpectBadInput(const Workspace& w, const std::string& arguments, const std::string& named) {
  SCOPED_TRACE(arguments);
  ExpectRefused(RunPlan(w, arguments), named);
}

TEST(QuestionsEndToEnd, DetectableValueRoundTripsThroughPower) {
  Workspace w;
  w.Write("STUDY.DAT", kFiveByFive);
  struct Case {
    const char* detectable;  // the question
    const char* power;       // its power, at --y A,1.1
  };
  const std::array<Case, 3> cases{{
      {"--tests area --solve-for a-y", "--tests area"},
      {"--tests tpf --tpf-fpf 0.1 --solve-for tpf-y", "--tests tpf --tpf-fpf 0.1"},
      {"--tests area --alternative non-inferior --margin 0.05",
       "--tests area --alternative non-inferior --margin 0.05"},
  }};
  for (const Case& c : cases) {
    const PlanOutcome found =
        RunPlan(w, std::string("detectable STUDY.DAT --sizes 100,400 --alpha 0.05 --power 0.8 "
                               "--method both --format csv ") +
                       c.detectable);
    ASSERT_EQ(found.status, 0) << found.err;
    const auto rows = CsvRows(found.out);
    ASSERT_EQ(rows.size(), 4u) << found.out;
    for (const auto& row : rows) {
      SCOPED_TRACE(std::string(c.detectable) + " " + row.at("method") + " at " +
                   row.at("negative_cases"));
      ASSERT_EQ(row.at("outcome"), "found");
      const PlanOutcome check =
          RunPlan(w, "power STUDY.DAT --y " + row.at("detectable_a_y") + ",1.1 --sizes " +
                         row.at("negative_cases") + " --alpha 0.05 --method " + row.at("method") +
                         " --format csv " + c.power);
      ASSERT_EQ(check.status, 0) << check.err;
      const double power = std::stod(CsvRows(check.out).at(0).at("power"));
      EXPECT_GE(power, 0.8);
      EXPECT_LT(power, 0.8005);  // the target to 3 decimals
    }
  }
}

TEST(QuestionsEndToEnd, DetectableSaysPlainlyWhenNoValueReachesThePower) {
  Workspace w;
  w.Write("STUDY.DAT", kStudy);
  // The example's Y has no cutoff near an FPF of .1: its TPF test there
  // never reaches .8 at 200 cases, however good Y is.
  const std::string question =
      "detectable STUDY.DAT --tests tpf --tpf-fpf 0.1 --sizes 200 --alpha 0.05";
  const PlanOutcome text = RunPlan(w, question);
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("none within (0.5, 1)"), std::string::npos) << text.out;
  const PlanOutcome csv = RunPlan(w, question + " --format csv");
  const auto row = CsvRows(csv.out).at(0);
  EXPECT_EQ(row.at("outcome"), "none");
  EXPECT_EQ(row.at("detectable_auc_y"), "NA");
  EXPECT_EQ(row.at("auc_difference"), "NA");
  const nlohmann::json json = nlohmann::json::parse(RunPlan(w, question + " --format json").out);
  EXPECT_TRUE(json["results"][0]["detectableAucY"].is_null());
  EXPECT_EQ(json["results"][0]["outcome"], "none");
  ExpectBadInput(w, "detectable STUDY.DAT --solve-for b-y", "--solve-for");
  ExpectBadInput(w, "detectable STUDY.DAT --solve-for tpf-y --tests area", "--tests");
}

// Predicted against simulated power with margins, on three models: the
// simulated power of 2000 studies lies within 4 Monte Carlo standard errors
// (and .01 for the asymptotic approximation) of the exact prediction.
// The numbers that open a text line, up to its first other word.
std::vector<double> Numbers(const std::string& line) {
  std::vector<double> numbers;
  std::istringstream words(line);
  for (std::string word; words >> word;) {
    std::size_t used = 0;
    try {
      const double number = std::stod(word, &used);
      if (used == word.size()) numbers.push_back(number);
    } catch (const std::exception&) {
      used = 0;
    }
    if (used != word.size()) break;
  }
  return numbers;
}

// The text of detectable fits 79 columns however it is asked (both methods,
// the A of Y with its area, margins, names, scenarios) and holds the CSV's
// rows in the same order, each value to the digits it prints: the alpha, the
// target, the two counts, then the value of Y and its difference from X of
// each quantity, then the power.
TEST(QuestionsEndToEnd, DetectableTextFitsSeventyNineColumnsAndHoldsTheCsvRows) {
  Workspace w;
  w.Write("STUDY.DAT", kFiveByFive);
  struct Case {
    const char* arguments;
    std::vector<const char*> quantities;  // the CSV's columns of each quantity, in the text's order
  };
  const std::array<Case, 5> cases{{
      {"--tests area,bivariate --sizes 100,400 --alpha 0.05",
       {"detectable_auc_y", "auc_difference"}},
      {"--solve-for a-y --method both --tests area,tpf --tpf-fpf 0.1 --sizes 50,200 --power "
       "0.8,0.9",
       {"detectable_a_y", "a_difference", "detectable_auc_y", "auc_difference"}},
      {"--solve-for tpf-y --tests tpf --tpf-fpf 0.3 --method both --sizes 100,1000",
       {"detectable_tpf_y", "tpf_difference"}},
      {"--alternative non-inferior --margin 0.05 --tests area --names CT,MRI --sizes 100",
       {"detectable_auc_y", "auc_difference"}},
      {"--tests area --sizes 100 --alpha 0.05 --vary r-negative=0.2,0.4 --solve-for a-y",
       {"detectable_a_y", "a_difference", "detectable_auc_y", "auc_difference"}},
  }};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string question = std::string("detectable STUDY.DAT ") + c.arguments;
    const PlanOutcome text = RunPlan(w, question);
    ASSERT_EQ(text.status, 0) << text.err;
    std::vector<std::vector<double>> printed;
    std::istringstream lines(text.out);
    for (std::string line; std::getline(lines, line);) {
      EXPECT_LE(line.size(), 79U) << line;
      std::vector<double> numbers = Numbers(line);
      if (numbers.size() >= 4) printed.push_back(std::move(numbers));
    }
    const PlanOutcome csv = RunPlan(w, question + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    const auto rows = CsvRows(csv.out);
    ASSERT_EQ(printed.size(), rows.size()) << text.out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const auto& row = rows[r];
      const std::vector<double>& numbers = printed[r];
      SCOPED_TRACE("row " + std::to_string(r));
      EXPECT_DOUBLE_EQ(numbers[0], std::stod(row.at("alpha")));
      EXPECT_DOUBLE_EQ(numbers[1], std::stod(row.at("target_power")));
      EXPECT_EQ(numbers[2], std::stod(row.at("negative_cases")));
      EXPECT_EQ(numbers[3], std::stod(row.at("positive_cases")));
      if (row.at("outcome") != "found") {
        EXPECT_EQ(numbers.size(), 4U);
        continue;
      }
      ASSERT_EQ(numbers.size(), 5 + c.quantities.size());
      for (std::size_t q = 0; q < c.quantities.size(); ++q) {
        EXPECT_NEAR(numbers[4 + q], std::stod(row.at(c.quantities[q])), 0.51e-4) << c.quantities[q];
      }
      EXPECT_NEAR(numbers.back(), std::stod(row.at("power")), 0.51e-3);
    }
  }
}

// A TPF test's title gives its FPF as typed, however many decimals that
// takes: .0015 is not rounded to .002, nor .000123 to .000.
TEST(QuestionsEndToEnd, TheTitleOfATpfTestGivesItsFpfAsTyped) {
  Workspace w;
  w.Write("STUDY.DAT", kFiveByFive);
  const std::string tests = " STUDY.DAT --tests tpf --tpf-fpf 0.000123,0.0015,0.1 --alpha 0.05";
  for (const std::string& command :
       {"power" + tests + " --sizes 100", "detectable" + tests + " --sizes 100",
        "simulate" + tests + " --sizes 20 --replicates 2 --seed 1"}) {
    SCOPED_TRACE(command);
    const PlanOutcome text = RunPlan(w, command);
    ASSERT_EQ(text.status, 0) << text.err;
    for (const char* title :
         {"TPF TEST WITH FPF=.000123 (", "TPF TEST WITH FPF=.0015 (", "TPF TEST WITH FPF=.100 ("}) {
      EXPECT_EQ(Count(text.out, title), 1) << title << "\n" << text.out;
    }
  }
}

TEST(QuestionsEndToEnd, SimulationConfirmsThePredictedPowerOfTheMargins) {
  Workspace w;
  w.Write("STUDY.DAT", kFiveByFive);
  const std::array<const char*, 3> models{"", "--y 1.5,0.8", "--y 1.3,1.0 --r 0.5,0.6"};
  for (const char* model : models) {
    for (const char* alternative : {"non-inferior --margin 0.1", "equivalent --margin 0.1"}) {
      const std::string arguments =
          std::string("simulate STUDY.DAT ") + model +
          " --tests area,tpf --tpf-fpf 0.3 --alpha 0.05 --sizes 200 --replicates 2000 "
          "--seed 11 --format csv --alternative " +
          alternative;
      SCOPED_TRACE(arguments);
      const PlanOutcome r = RunPlan(w, arguments);
      ASSERT_EQ(r.status, 0) << r.err;
      for (const auto& row : CsvRows(r.out)) {
        const double predicted = std::stod(row.at("exact_power"));
        const double simulated = std::stod(row.at("simulated_power"));
        const double se = std::sqrt(predicted * (1 - predicted) / 2000);
        EXPECT_NEAR(simulated, predicted, 4 * se + 0.01) << row.at("test");
        EXPECT_EQ(row.at("margin"), "0.1");
      }
    }
  }
  ExpectBadInput(w, "power STUDY.DAT --alternative equivalent --margin 0.1 --tests bivariate",
                 "--tests");
  ExpectBadInput(w, "power STUDY.DAT --alternative non-inferior", "--margin");
  ExpectBadInput(w, "power STUDY.DAT --margin 0.1", "--margin");
  ExpectBadInput(w, "size STUDY.DAT --alternative non-inferior --margin 1.5", "--margin");
  ExpectBadInput(w, "power STUDY.DAT --alternative non-inferior --margin 0.1,0.2", "--margin");
  ExpectBadInput(w, "fit STUDY.DAT --alternative y-less", "--alternative");
}

TEST(QuestionsEndToEnd, TheMarginIsInEveryFormat) {
  Workspace w;
  w.Write("STUDY.DAT", kFiveByFive);
  for (const char* command : {"power", "size"}) {
    SCOPED_TRACE(command);
    const std::string question =
        std::string(command) +
        " STUDY.DAT --alternative equivalent --margin 0.1 --tests area --alpha 0.05" +
        (std::string(command) == "power" ? " --sizes 100" : "");
    const PlanOutcome csv = RunPlan(w, question + " --format csv");
    ASSERT_EQ(csv.status, 0) << csv.err;
    EXPECT_EQ(csv.out.rfind("test,fpf,alternative,margin,method,", 0), 0u) << csv.out;
    EXPECT_EQ(CsvRows(csv.out).at(0).at("margin"), "0.1");
    const nlohmann::json json = nlohmann::json::parse(RunPlan(w, question + " --format json").out);
    EXPECT_EQ(json["inputs"]["alternative"], "equivalent");
    EXPECT_EQ(json["inputs"]["margin"], 0.1);
    const PlanOutcome text = RunPlan(w, question);
    EXPECT_NE(text.out.find("equivalence of X and Y, margin 0.1"), std::string::npos) << text.out;
  }
}

TEST(QuestionsEndToEnd, SizeCheckSimulatesTheStudiesOfSimulateAndNamesASizeThatReaches) {
  Workspace w;
  w.Write("STUDY.DAT", kStudy);
  const PlanOutcome checked =
      RunPlan(w, "size STUDY.DAT --tests area --alpha 0.05 --check 500 --seed 9 --format csv");
  ASSERT_EQ(checked.status, 0) << checked.err;
  const auto row = CsvRows(checked.out).at(0);
  const PlanOutcome simulated =
      RunPlan(w,
              "simulate STUDY.DAT --tests area --alpha 0.05 --replicates 500 --seed 9 "
              "--format csv --sizes " +
                  row.at("negative_cases"));
  ASSERT_EQ(simulated.status, 0) << simulated.err;
  const auto same = CsvRows(simulated.out).at(0);
  for (const char* column : {"simulated_power", "simulated_ci_lower", "simulated_ci_upper"}) {
    EXPECT_EQ(row.at(column), same.at(column)) << column;
  }
  // Y far below X: the sizes are small, and the large-sample power there is
  // optimistic (about .67 simulated at the 19 cases that should give .8).
  const PlanOutcome optimistic =
      RunPlan(w, "size STUDY.DAT --y 0.3,1.1 --tests area --alpha 0.05 --check 2000 --seed 3");
  ASSERT_EQ(optimistic.status, 0) << optimistic.err;
  EXPECT_NE(optimistic.err.find("the large-sample size is not to be trusted; by simulation the "
                                "power reaches the target at "),
            std::string::npos)
      << optimistic.err;
  EXPECT_NE(optimistic.out.find("SIMULATED (95 % INTERVAL)"), std::string::npos);
  ExpectBadInput(w, "size STUDY.DAT --check 0", "--check");
  ExpectBadInput(w, "size STUDY.DAT --seed 4", "--seed");
}

// The pilot's area test against a margin D is the two-sided one shifted: with
// the same difference X - Y and standard error, t = D / se - z, and the
// difference Y - X reported is minus the two-sided test's.
TEST(QuestionsEndToEnd, FitTestsThePilotAgainstTheMargin) {
  Workspace w;
  std::ifstream pilot(std::filesystem::path(DERUVIVE_SOURCE_DIR) / "examples" / "pilot.csv");
  std::stringstream ratings;
  ratings << pilot.rdbuf();
  w.Write("pilot.csv", ratings.str());
  for (const char* alternative : {"non-inferior", "equivalent"}) {
    SCOPED_TRACE(alternative);
    const PlanOutcome r = RunPlan(w, std::string("fit pilot.csv --tpf-fpf 0.1 --format json "
                                                 "--margin 0.05 --alternative ") +
                                         alternative);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = nlohmann::json::parse(r.out);
    const nlohmann::json& margin = j["marginTests"][0];
    ASSERT_EQ(margin["test"], "area");
    double z = 0;
    for (const auto& t : j["tests"]) {
      if (t["test"] == "area") z = t["value"].get<double>();
    }
    const double se = margin["standardError"].get<double>();
    const double d = margin["difference"].get<double>();  // Y - X
    const double t = margin["value"].get<double>();
    EXPECT_NEAR(d / se, -z, 1e-9);
    const double expected =
        std::string(alternative) == "non-inferior" ? 0.05 / se - z : (0.05 - std::fabs(d)) / se;
    EXPECT_NEAR(t, expected, 1e-9);
    EXPECT_NEAR(margin["pValue"].get<double>(), 0.5 * std::erfc(t / std::sqrt(2.0)), 1e-12);
    EXPECT_EQ(j["marginTests"].size(), 2u);  // the area, the TPF at 0.1
  }
}

}  // namespace
}  // namespace deruvive::e2e

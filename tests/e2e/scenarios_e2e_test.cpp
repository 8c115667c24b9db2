// --vary through the real binary: every scenario's rows are those of a
// separate run of the scenario's own flags, the scenario's values ride on
// each row (CSV columns, a JSON object), the text names each scenario, and
// a request the model or the limit refuses is one line and status 2.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

using Row = support::CsvRow;
using support::CsvRows;
using support::Lines;

// A study as flags, one value per flag, so that a scenario can replace one.
using Flags = std::map<std::string, std::string>;

// Puts a space before each flag, so the result can follow a subcommand directly: "size" +
// Joined(...) gives "size --auc-x 0.85 ...". The map iterates in key order, so a flag that a
// scenario replaces or adds lands in sorted position, not where it was written.
std::string Joined(const Flags& flags) {
  std::string text;
  for (const auto& [flag, value] : flags) {
    text += " ";
    text += flag;
    text += " ";
    text += value;
  }
  return text;
}

// Each curve is given by its area, Y also by its b. --r holds two correlations in one value, the
// negative cases' first: varying r-negative to 0.2 means rewriting "0.3,0.5" as "0.2,0.5".
const Flags kByArea{{"--auc-x", "0.85"},   {"--auc-y", "0.80"}, {"--b-y", "1.1"},
                    {"--r", "0.3,0.5"},    {"--ratio", "0.5"},  {"--fpf-x", "0.1,0.3,0.6"},
                    {"--fpf-y", "0.2,0.5"}};
// The same correlations, ratio and FPFs, but each curve is typed as the pair a,b. Varying a-y
// replaces the first number of --y and leaves the second, so a-y=1.4 turns "1.2,1.1" into
// "1.4,1.1".
const Flags kByCurve{{"--x", "1.5,0.8"}, {"--y", "1.2,1.1"},         {"--r", "0.3,0.5"},
                     {"--ratio", "0.5"}, {"--fpf-x", "0.1,0.3,0.6"}, {"--fpf-y", "0.2,0.5"}};

// Two tests at one FPF, one alpha and two methods: four rows per scenario for each study size or
// target power. The row counts expected below are multiples of this.
const std::string kGrid = " --tests area,tpf --tpf-fpf 0.1 --alpha 0.05 --method both";

// One scenario of a request: the study's flags it replaces, the value of
// each varied column.
struct Scenario {
  // Holds whole flag values, not just the varied number: a flag that carries a pair must repeat
  // the half that stays the same.
  Flags replaced;
  // Needed where a varied quantity takes the place of another flag: prevalence sets the ratio, so
  // --ratio has to go from the separate run.
  std::vector<std::string> removed;  // flags the replacement stands for
  // Text as the CSV prints it, which can differ from what was typed: a-y=1.0 comes back as "1".
  Row values;                        // vary_... -> value
};

// One request with --vary and, spelled out by hand, the separate runs it must equal. The expected
// scenarios are not computed from `vary`, so a change to one has to be made in the other too.
struct Case {
  const char* name;
  const char* command;  // "power --sizes 50,200" or "size --power 0.8,0.9"
  Flags study;
  std::string vary;
  // The last --vary changes fastest: auc-y=0.75,0.85 with r-negative=0.2,0.45 runs (0.75, 0.2),
  // (0.75, 0.45), (0.85, 0.2), (0.85, 0.45). Rows are matched to scenarios by this position alone.
  std::vector<Scenario> scenarios;  // in the order of the cross product
};

const std::vector<Case>& Cases() {
  static const std::vector<Case> cases{
      {"areas and a correlation",
       "power --sizes 50,200",
       kByArea,
       " --vary auc-y=0.75,0.85 --vary r-negative=0.2,0.45",
       {
           {{{"--auc-y", "0.75"}, {"--r", "0.2,0.5"}},
            {},
            {{"vary_auc_y", "0.75"}, {"vary_r_negative", "0.2"}}},
           {{{"--auc-y", "0.75"}, {"--r", "0.45,0.5"}},
            {},
            {{"vary_auc_y", "0.75"}, {"vary_r_negative", "0.45"}}},
           {{{"--auc-y", "0.85"}, {"--r", "0.2,0.5"}},
            {},
            {{"vary_auc_y", "0.85"}, {"vary_r_negative", "0.2"}}},
           {{{"--auc-y", "0.85"}, {"--r", "0.45,0.5"}},
            {},
            {{"vary_auc_y", "0.85"}, {"vary_r_negative", "0.45"}}},
       }},
      {"B holds the typed area; the prevalence sets the ratio",
       "size --power 0.8,0.9",
       kByArea,
       " --vary b-y=0.9,1.3 --vary prevalence=0.25",
       {
           {{{"--b-y", "0.9"}, {"--prevalence", "0.25"}},
            {"--ratio"},
            {{"vary_b_y", "0.9"}, {"vary_prevalence", "0.25"}}},
           {{{"--b-y", "1.3"}, {"--prevalence", "0.25"}},
            {"--ratio"},
            {{"vary_b_y", "1.3"}, {"vary_prevalence", "0.25"}}},
       }},
      {"A holds B; the ratio and a correlation replaced",
       "power --sizes 30,120",
       kByCurve,
       " --vary a-y=1.4,1.0 --vary ratio=0.7:1.5:0.8 --vary r-positive=0.6",
       {
           {{{"--y", "1.4,1.1"}, {"--ratio", "0.7"}, {"--r", "0.3,0.6"}},
            {},
            {{"vary_a_y", "1.4"}, {"vary_ratio", "0.7"}, {"vary_r_positive", "0.6"}}},
           {{{"--y", "1.4,1.1"}, {"--ratio", "1.5"}, {"--r", "0.3,0.6"}},
            {},
            {{"vary_a_y", "1.4"}, {"vary_ratio", "1.5"}, {"vary_r_positive", "0.6"}}},
           {{{"--y", "1,1.1"}, {"--ratio", "0.7"}, {"--r", "0.3,0.6"}},
            {},
            {{"vary_a_y", "1"}, {"vary_ratio", "0.7"}, {"vary_r_positive", "0.6"}}},
           {{{"--y", "1,1.1"}, {"--ratio", "1.5"}, {"--r", "0.3,0.6"}},
            {},
            {{"vary_a_y", "1"}, {"vary_ratio", "1.5"}, {"vary_r_positive", "0.6"}}},
       }},
      {"a-y and b-y together give the curve",
       "size --power 0.8",
       kByCurve,
       " --vary b-y=0.7 --vary a-y=1.1,1.3",
       {
           {{{"--y", "1.1,0.7"}}, {}, {{"vary_b_y", "0.7"}, {"vary_a_y", "1.1"}}},
           {{{"--y", "1.3,0.7"}}, {}, {{"vary_b_y", "0.7"}, {"vary_a_y", "1.3"}}},
       }},
  };
  return cases;
}

// Runs each request once with --vary and then once per scenario with plain flags, and compares the
// CSV rows block by block. The separate run is the reference, so no expected power or size is
// written down here.
TEST(Scenarios, RowsEqualSeparateRunsOfEachScenario) {
  Workspace w;
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const PlanOutcome varied =
        RunPlan(w, std::string(c.command) + Joined(c.study) + kGrid + c.vary + " --format csv");
    ASSERT_EQ(varied.status, 0) << varied.err;
    const std::vector<Row> rows = CsvRows(varied.out);
    // Zero rows would pass the divisibility check that follows, so emptiness is ruled out first.
    ASSERT_FALSE(rows.empty());
    ASSERT_EQ(rows.size() % c.scenarios.size(), 0u);
    // Each scenario owns one contiguous block of equal length. In the first case that is 2 sizes x
    // 2 tests x 2 methods = 8 rows, so scenario 2 (0-based) starts at row 16.
    const std::size_t perScenario = rows.size() / c.scenarios.size();
    for (std::size_t s = 0; s < c.scenarios.size(); ++s) {
      SCOPED_TRACE(s);
      Flags flags = c.study;
      // Starts from a copy of the study, drops the flags that are superseded, then sets the new
      // ones. For prevalence=0.25 this takes out --ratio 0.5 and puts --prevalence 0.25 in.
      for (const std::string& removed : c.scenarios[s].removed) flags.erase(removed);
      for (const auto& [flag, value] : c.scenarios[s].replaced) flags[flag] = value;
      const PlanOutcome alone =
          RunPlan(w, std::string(c.command) + Joined(flags) + kGrid + " --format csv");
      ASSERT_EQ(alone.status, 0) << alone.err;
      const std::vector<Row> expected = CsvRows(alone.out);
      ASSERT_EQ(expected.size(), perScenario);
      for (std::size_t r = 0; r < perScenario; ++r) {
        SCOPED_TRACE(r);
        // A copy, because the vary_ columns are checked and then erased: the separate run has no
        // such columns, and the rest of the row must match it entirely.
        Row got = rows[s * perScenario + r];
        for (const auto& [column, value] : c.scenarios[s].values) {
          EXPECT_EQ(got[column], value) << column;
          got.erase(column);
        }
        // Compares the whole remaining row, so an unexpected extra column fails the test just as a
        // different number does.
        EXPECT_EQ(got, expected[r]);
      }
    }
  }
}

TEST(Scenarios, ColumnsFollowTodaysInTheOrderGiven) {
  Workspace w;
  const std::string request = "power --sizes 50" + Joined(kByArea) + kGrid +
                              " --vary r-negative=0.2,0.4 --vary auc-y=0.7,0.9";
  const PlanOutcome csv = RunPlan(w, request + " --format csv");
  ASSERT_EQ(csv.status, 0) << csv.err;
  // The CSV ends its lines with "\r\n" and the split at the newline leaves the "\r" on the header.
  // The vary_ columns come last, in the order of the --vary flags: r-negative before auc-y here,
  // though the flags of the study are sorted otherwise.
  EXPECT_EQ(Lines(csv.out).front(),
            "test,fpf,alternative,method,alpha,negative_cases,positive_cases,outcome,power,"
            "total_cases,vary_r_negative,vary_auc_y\r");
  const PlanOutcome json = RunPlan(w, request + " --format json");
  ASSERT_EQ(json.status, 0) << json.err;
  const auto j = nlohmann::json::parse(json.out);
  EXPECT_EQ(j["scenarios"]["count"], 4);
  // `name` is the spelling used with --vary, `key` the camel-case one under which the value
  // appears in each result's scenario object.
  EXPECT_EQ(j["scenarios"]["varied"][0]["name"], "r-negative");
  EXPECT_EQ(j["scenarios"]["varied"][1]["key"], "aucY");
  // 4 scenarios x 2 tests x 2 methods at the single size of 50, 16 results in all. Asserted,
  // because the last element is read next.
  ASSERT_EQ(j["results"].size(), 4u * 2 * 2);
  const auto& last = j["results"].back();
  // The last result belongs to the last scenario, which has the final value of both lists. The
  // values are JSON numbers here, where the CSV has text.
  EXPECT_EQ(last["scenario"], (nlohmann::json{{"rNegative", 0.4}, {"aucY", 0.9}}));
  EXPECT_EQ(j["inputs"]["areaY"], 0.8);  // the study as given
}

TEST(Scenarios, TextNamesEachScenarioAndSizeIsOneTable) {
  Workspace w;
  const PlanOutcome power =
      RunPlan(w, "power --sizes 50" + Joined(kByArea) + kGrid + " --vary auc-y=0.7,0.9");
  ASSERT_EQ(power.status, 0) << power.err;
  const std::size_t first = power.out.find("SCENARIO 1 OF 2: auc-y=0.7\nSTUDY\n");
  const std::size_t second = power.out.find("\nSCENARIO 2 OF 2: auc-y=0.9\nSTUDY\n");
  // The first heading must open the output, with no blank line before it; the search for the
  // second one includes the newline that sets it apart from the report above.
  ASSERT_EQ(first, 0u) << power.out;
  ASSERT_NE(second, std::string::npos);
  EXPECT_NE(power.out.find("AREA=.7000", first), std::string::npos);
  // The area .7000 has to appear before the second heading, and .9000 after it, which ties each
  // report to its own scenario. X's area is 0.85 and so cannot be mistaken for either.
  EXPECT_LT(power.out.find("AREA=.7000", first), second);
  EXPECT_NE(power.out.find("AREA=.9000", second), std::string::npos);
  EXPECT_EQ(Count(power.out, "POWER OF THE AREA TEST"), 2);

  const PlanOutcome size = RunPlan(
      w, "size" + Joined(kByArea) + kGrid + " --vary auc-y=0.7,0.9 --vary r-negative=0.2,0.4");
  ASSERT_EQ(size.status, 0) << size.err;
  EXPECT_NE(size.out.find("NEGATIVE CASES NEEDED TO REACH THE TARGET POWER, BY SCENARIO"),
            std::string::npos)
      << size.out;
  // The numbered columns run through tests and methods: [1] is the area test with the approximate
  // method, [4] the TPF test with the exact one. The request gives no --power, so the target of
  // 0.8 is the program's default.
  EXPECT_NE(size.out.find("  [1] area, two-sided, approx, alpha 0.05, target 0.8\n"),
            std::string::npos);
  EXPECT_NE(size.out.find("  [4] tpf at fpf 0.1, two-sided, exact, alpha 0.05, target 0.8\n"),
            std::string::npos);
  // One line per scenario, its values first, in the order of the product.
  std::vector<std::string> rows;
  for (const std::string& line : Lines(size.out)) {
    // Table rows are recognised by a varied value that starts with "0." after two spaces; the
    // column legend starts with "  [" and is passed over. The 21 characters kept cover just the
    // two columns of scenario values.
    if (line.rfind("  0.", 0) == 0) rows.push_back(line.substr(0, 21));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"  0.7    0.2         ", "  0.7    0.4         ",
                                            "  0.9    0.2         ", "  0.9    0.4         "}));
}

// Each scenario's studies come from the seed as its own run draws them.
TEST(Scenarios, SimulateDrawsEachScenarioAsItsOwnRun) {
  Workspace w;
  // The fixed seed makes the runs repeatable. Rows are compared with those of another run and not
  // with theoretical values, so 40 replicates are enough.
  const std::string grid = " --tests area --alpha 0.05 --sizes 60,120 --replicates 40 --seed 5";
  const PlanOutcome varied =
      RunPlan(w, "simulate" + Joined(kByArea) + grid + " --vary auc-y=0.7,0.75 --format csv");
  ASSERT_EQ(varied.status, 0) << varied.err;
  const std::vector<Row> rows = CsvRows(varied.out);
  ASSERT_EQ(rows.size(), 4u);
  const char* areas[] = {"0.7", "0.75"};
  for (std::size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(areas[s]);
    Flags flags = kByArea;
    flags["--auc-y"] = areas[s];
    const PlanOutcome alone = RunPlan(w, "simulate" + Joined(flags) + grid + " --format csv");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::vector<Row> expected = CsvRows(alone.out);
    ASSERT_EQ(expected.size(), 2u);
    for (std::size_t r = 0; r < 2; ++r) {
      // Two sizes give two rows per scenario. The second scenario is the telling one: if its draws
      // carried on from where the first scenario stopped, its rows would differ from those of a
      // run that starts at seed 5.
      Row got = rows[s * 2 + r];
      EXPECT_EQ(got["vary_auc_y"], areas[s]);
      got.erase("vary_auc_y");
      EXPECT_EQ(got, expected[r]);
    }
  }
  const PlanOutcome text =
      RunPlan(w, "simulate" + Joined(kByArea) + grid + " --vary auc-y=0.7,0.75");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out.rfind("SCENARIO 1 OF 2: auc-y=0.7\nSTUDY\n", 0), 0u);
  EXPECT_NE(text.out.find("\nSCENARIO 2 OF 2: auc-y=0.75\nSTUDY\n"), std::string::npos);
  const auto j = nlohmann::json::parse(
      RunPlan(w, "simulate" + Joined(kByArea) + grid + " --vary auc-y=0.7,0.75 --format json").out);
  EXPECT_EQ(j["scenarios"]["count"], 2);
  // A fit names its scenario by the text label, while a result carries an object of numbers.
  // Result 3 is the second size of the second scenario.
  EXPECT_EQ(j["fits"][1]["scenario"], "auc-y=0.75");
  EXPECT_EQ(j["results"][3]["scenario"]["aucY"], 0.75);
}

// detectable solves for Y's curve: its scenarios vary the rest of the model.
TEST(Scenarios, DetectableRowsEqualSeparateRuns) {
  Workspace w;
  const std::string grid = " --tests area,bivariate --alpha 0.05 --sizes 100,300 --method both";
  const PlanOutcome varied =
      RunPlan(w, "detectable" + Joined(kByArea) + grid +
                     " --vary auc-x=0.8,0.9 --vary r-positive=0.3 --format csv");
  ASSERT_EQ(varied.status, 0) << varied.err;
  const std::vector<Row> rows = CsvRows(varied.out);
  // Two scenarios, each with 2 tests x 2 sizes x 2 methods = 8 rows. r-positive has a single
  // value, so it adds a column but no further scenarios.
  ASSERT_EQ(rows.size(), 2u * 8);
  const char* areas[] = {"0.8", "0.9"};
  for (std::size_t s = 0; s < 2; ++s) {
    SCOPED_TRACE(areas[s]);
    Flags flags = kByArea;
    flags["--auc-x"] = areas[s];
    // r-positive is the second number of --r, so "0.3,0.5" becomes "0.3,0.3" in both separate
    // runs.
    flags["--r"] = "0.3,0.3";
    const PlanOutcome alone = RunPlan(w, "detectable" + Joined(flags) + grid + " --format csv");
    ASSERT_EQ(alone.status, 0) << alone.err;
    const std::vector<Row> expected = CsvRows(alone.out);
    ASSERT_EQ(expected.size(), 8u);
    for (std::size_t r = 0; r < 8; ++r) {
      SCOPED_TRACE(r);
      Row got = rows[s * 8 + r];
      EXPECT_EQ(got["vary_auc_x"], areas[s]);
      EXPECT_EQ(got["vary_r_positive"], "0.3");
      got.erase("vary_auc_x");
      got.erase("vary_r_positive");
      EXPECT_EQ(got, expected[r]);
    }
  }
  const PlanOutcome refused =
      RunPlan(w, "detectable" + Joined(kByArea) + grid + " --vary auc-y=0.7,0.9");
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "deruvive-plan: --vary: detectable solves for the curve of Y, so it cannot vary "
            "auc-y; vary b-y or a quantity of X\n");
}

// Each curve is one <path> with round joins (plot.h): one per scenario,
// method and test.
TEST(Scenarios, ThePlotDrawsOneCurvePerScenario) {
  Workspace w;
  const PlanOutcome power = RunPlan(w, "power --sizes 25:500:25" + Joined(kByArea) + kGrid +
                                           " --vary auc-y=0.7,0.75,0.8 --plot power.svg");
  ASSERT_EQ(power.status, 0) << power.err;
  const std::string svg = w.Read("power.svg");
  // 3 scenarios x 2 methods x 2 tests = 12 curves. The 20 sizes from 25 to 500 are points along a
  // curve and do not add to the count.
  EXPECT_EQ(Count(svg, "stroke-linejoin:round"), 3 * 2 * 2);
  const PlanOutcome size = RunPlan(w, "size" + Joined(kByArea) +
                                          " --tests area --alpha 0.05 --vary r-negative=0.2,0.6 "
                                          "--plot size.svg");
  ASSERT_EQ(size.status, 0) << size.err;
  EXPECT_EQ(Count(w.Read("size.svg"), "stroke-linejoin:round"), 2);
  // Both requests fail on a limit of the plot, not of the model. The range 0.6:0.96:0.04 has 0.36
  // / 0.04 + 1 = 10 values, over the 8 that colours can tell apart.
  const struct {
    std::string request;
    std::string says;
  } refused[] = {
      {" --vary auc-y=0.7,0.8 --plot p.svg",
       "deruvive-plan: --plot: with --vary the plot draws one curve per scenario at one alpha "
       "level: give one with --alpha\n"},
      {" --alpha 0.05 --vary auc-y=0.6:0.96:0.04 --plot p.svg",
       "deruvive-plan: --plot: with --vary the plot tells at most 8 scenarios apart by colour, "
       "not 10: vary fewer values\n"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.request);
    const PlanOutcome out = RunPlan(w, "power" + Joined(kByArea) + c.request);
    EXPECT_EQ(out.status, 2);
    EXPECT_EQ(out.out, "");
    EXPECT_EQ(out.err, c.says);
    // The refusal must come before the plot file is created. Both requests name the same file,
    // which works because neither may leave it behind.
    EXPECT_FALSE(w.Exists("p.svg"));
  }
}

// A warning of some scenarios names them, and the simulation it suggests
// is that of the scenario's model.
TEST(Scenarios, AWarningNamesItsScenarioAndSimulatesIt) {
  Workspace w;
  const PlanOutcome size =
      RunPlan(w, "size" + Joined(kByCurve) + " --tests area --alpha 0.05 --vary a-y=0.5,1.2");
  ASSERT_EQ(size.status, 0) << size.err;
  const std::string start = "deruvive-plan: warning: in scenario a-y=0.5: ";
  ASSERT_EQ(size.err.rfind(start, 0), 0u) << size.err;
  const std::string line = Lines(size.err).front();
  const std::string suggested = " --vary a-y=0.5";
  ASSERT_EQ(line.substr(line.size() - suggested.size()), suggested);
  // Cuts off "deruvive-plan " (14 characters), since RunPlan takes the arguments from the
  // subcommand on. The warning itself begins with "deruvive-plan:", so searching for the name
  // together with "simulate" finds the suggested command and not that prefix.
  const std::string command = line.substr(line.find("deruvive-plan simulate ") + 14);
  const PlanOutcome simulated = RunPlan(w, command + " --replicates 20 --format csv");
  EXPECT_EQ(simulated.status, 0) << simulated.err;
  // Running the suggestion proves that it is a valid command and that it simulates the scenario
  // named in the warning, not the study as typed.
  EXPECT_EQ(CsvRows(simulated.out).front().at("vary_a_y"), "0.5");
}

TEST(Scenarios, RefusalsAreOneLineAndStatusTwo) {
  Workspace w;
  const std::string study = "power --sizes 50" + Joined(kByArea);
  const struct {
    std::string vary;
    // Only the start of the message, so some entries stop before its details. In the first, 0.5 to
    // 0.99 in steps of 0.0001 is 4901 values, and 4901 x 3 = 14703 scenarios.
    std::string says;
  } cases[] = {
      {" --vary auc-y=0.5:0.99:0.0001 --vary r-negative=0.1,0.2,0.3",
       "deruvive-plan: --vary: the request gives 14703 scenarios (4901 auc-y values x 3 "
       "r-negative values), more than 10000; vary fewer values\n"},
      {" --vary r-negative=0.5,1.2",
       "deruvive-plan: --vary scenario r-negative=1.2: the correlations"},
      {" --vary b-y=0.5,-1", "deruvive-plan: --vary scenario b-y=-1: "},
      {" --vary auc-y=0.7,1.2", "deruvive-plan: --vary: auc-y: '1.2' "},
      {" --vary sensitivity=0.7", "deruvive-plan: --vary: 'sensitivity=0.7' is not NAME=LIST"},
      {" --vary auc-y=0.7 --vary auc-y=0.8", "deruvive-plan: --vary: auc-y is varied twice"},
      {" --vary ratio=1 --vary prevalence=0.2",
       "deruvive-plan: --vary: ratio and prevalence both set the ratio"},
      {" --vary auc-y=0.9:0.7:0.1", "deruvive-plan: --vary: auc-y: '0.9:0.7:0.1' must run upwards"},
      {" --vary auc-y=0.7,,0.8", "deruvive-plan: --vary: auc-y: '' is not a number"},
      // Never left out in silence: the draws of --assurance are not scenarios.
      {" --vary auc-y=0.7,0.8 --assurance 10", "deruvive-plan: --assurance: "},
      {" --vary auc-y=0.7,0.8 --seed 3", "deruvive-plan: --seed: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vary);
    const PlanOutcome refused = RunPlan(w, study + c.vary);
    EXPECT_EQ(refused.status, 2);
    // Also holds where just one scenario is at fault: r-negative=0.5,1.2 prints nothing for the
    // valid 0.5, so a refused request never gives partial results.
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err.rfind(c.says, 0), 0u) << refused.err;
    EXPECT_EQ(Count(refused.err, "\n"), 1) << refused.err;
  }
  // Stands outside the table because the study there already fixes --sizes 50. The message is
  // expected to name --total-sizes, not --vary, as the option to change.
  const PlanOutcome totals =
      RunPlan(w, "power --total-sizes 100" + Joined(kByArea) + " --vary prevalence=0.2,0.3");
  EXPECT_EQ(totals.status, 2);
  EXPECT_EQ(totals.err.rfind("deruvive-plan: --total-sizes: ", 0), 0u) << totals.err;
}

}  // namespace
}  // namespace deruvive::e2e

// RunPlan against the planning command itself: for each command and a table
// of flags, the same columns and cells as its CSV, the same warnings and
// notes as it writes on standard error, and the same error line and kind of
// failure as its exit status; the file a command reads given as text.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

#include "deruvive/deruvive.h"
#include "support/workspace.h"

namespace deruvive {
namespace {

// Runs each case twice, once through the library's RunPlan in this process and once through the
// program in a workspace, and compares what comes back. One set of flags feeds both sides: the
// library gets it as it is, with a file's text beside it, and the program gets it as a shell line
// naming the file. The program's CSV is then matched cell by cell and its standard error line by
// line. The later tests need no program: they cover what RunPlan refuses, calls from several
// threads, and the stop and progress hooks of a simulation.
std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::string kPilot = std::string(DERUVIVE_SOURCE_DIR) + "/examples/pilot.csv";
const std::string kStudy = std::string(DERUVIVE_SOURCE_DIR) + "/examples/STUDY1.DAT";
// A study whose information matrix has no inverse (a ratio of 0.0001).
const std::string kNoInverse = std::string(DERUVIVE_SOURCE_DIR) + "/tests/e2e/golden/X002.DAT";

// The fields of one CSV line (the command quotes no field of these tables
// but a name, which holds no comma here).
std::vector<std::string> Fields(const std::string& line) {
  // An empty line gives no fields, and two commas in a row give an empty field between them.
  std::vector<std::string> fields;
  std::istringstream in(line);
  for (std::string f; std::getline(in, f, ',');) fields.push_back(f);
  // std::getline yields nothing after a final comma, so the empty last field is added by hand:
  // "a,b," has three fields, not two.
  if (!line.empty() && line.back() == ',') fields.emplace_back();
  return fields;
}

// Each cell of `table` is the CSV's: NA as no value, a word as itself, a
// count as its digits, a number as the double its printed digits read as.
void ExpectSameTable(const ResultTable& table, const std::string& csv) {
  std::istringstream in(csv);
  std::string line;
  // A failed ASSERT leaves only this function; the calling test goes on to its next check.
  ASSERT_TRUE(std::getline(in, line));
  // A line ending in CR LF keeps its CR after getline, which would otherwise become part of the
  // last column's name.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  ASSERT_EQ(table.columns, Fields(line));
  // Declared outside the loop because the count of lines read is compared with the table after it.
  std::size_t r = 0;
  for (; std::getline(in, line); ++r) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Stops before the index runs past the table when the CSV has more rows; the check after the
    // loop finds the opposite, a CSV with fewer.
    ASSERT_LT(r, table.rows.size());
    const std::vector<std::string> fields = Fields(line);
    ASSERT_EQ(fields.size(), table.rows[r].size());
    for (std::size_t c = 0; c < fields.size(); ++c) {
      SCOPED_TRACE(table.columns[c] + " of row " + std::to_string(r));
      const Cell& cell = table.rows[r][c];
      const std::string& text = fields[c];
      // Tested first and by the text, so an NA in the CSV demands an empty cell whatever type the
      // column otherwise has.
      if (text == "NA") {
        EXPECT_TRUE(std::holds_alternative<std::monostate>(cell));
      } else if (const auto* word = std::get_if<std::string>(&cell)) {
        EXPECT_EQ(*word, text);
      } else if (const auto* flag = std::get_if<bool>(&cell)) {
        EXPECT_EQ(*flag ? "true" : "false", text);
      } else if (const auto* count = std::get_if<std::int64_t>(&cell)) {
        // Compared as text, so a count printed as 50.0 would fail though its value is the same.
        EXPECT_EQ(std::to_string(*count), text);
      } else {
        ASSERT_TRUE(std::holds_alternative<double>(cell)) << text;
        // The digits are read back to the nearest double and compared without tolerance: the table
        // must hold the number that is printed, not one with further digits behind it.
        EXPECT_EQ(std::get<double>(cell), std::strtod(text.c_str(), nullptr)) << text;
      }
    }
  }
  EXPECT_EQ(r, table.rows.size());
}

// The command line of `flags`, as a shell reads it (words hold no quote).
std::string Line(const std::string& command, const Flags& flags, const std::string& file) {
  // The file comes straight after the command, before the flags. For example, power with sizes 50
  // and no file becomes: power --sizes '50'.
  std::string line = command + (file.empty() ? "" : " '" + file + "'");
  for (const Flag& f : flags) {
    line += " --" + f.name;
    // A switch has no words and adds only its name. The quotes also keep an empty word: it reaches
    // the program as '', an empty argument, instead of vanishing.
    for (const std::string& w : f.words) line += " '" + w + "'";
  }
  return line;
}

// The warnings and notes of the command's standard error.
void ExpectSameMessages(const Outcome& outcome, const std::string& err) {
  std::istringstream in(err);
  std::vector<std::string> notes, warnings;
  for (std::string l; std::getline(in, l);) {
    // Cuts the program's name by its length, 15 characters, without looking at it, so each line of
    // standard error must begin with it; a shorter line would make substr throw.
    l = l.substr(std::string("deruvive-plan: ").size());
    if (l.rfind("warning: ", 0) == 0) {
      warnings.push_back(l.substr(9));
    } else {
      // A line with neither word in front counts as a note and is kept whole.
      notes.push_back(l.rfind("note: ", 0) == 0 ? l.substr(6) : l);
    }
  }
  // The order within each list must agree; how notes and warnings are interleaved is not compared.
  EXPECT_EQ(outcome.notes, notes);
  EXPECT_EQ(outcome.warnings, warnings);
}

// The flags do not include the file: the tests add it for RunPlan as a flag with an empty name,
// while Line writes it as a bare word. An empty file means that none is named.
struct Case {
  const char* what;
  std::string command;
  Flags flags;
  std::string file;  // the file the command reads, given to RunPlan as text
};

const Flags kModel{{"x", {"1.5,0.8"}}, {"y", {"1.2,1.1"}},         {"r", {"0.3,0.5"}},
                   {"ratio", {"1"}},   {"fpf-x", {"0.1,0.3,0.6"}}, {"fpf-y", {"0.2,0.5"}}};

// Appends without replacing, so a name already in the first set would be given twice, which the
// command refuses.
Flags With(Flags flags, const Flags& more) {
  flags.insert(flags.end(), more.begin(), more.end());
  return flags;
}

TEST(RunPlan, EveryCommandGivesTheCommandsTableAndMessages) {
  // Describes a model by AUCs and numbers of categories, where kModel gives the curves and FPFs
  // themselves, so the conversion is compared as well.
  const Flags clinical{{"auc-x", {"0.85"}},     {"b-x", {"0.9"}},        {"auc-y", {"0.8"}},
                       {"r", {"0.4,0.4"}},      {"prevalence", {"0.3"}}, {"categories-x", {"5"}},
                       {"categories-y", {"4"}}, {"names", {"CT,MRI"}}};
  // Cases are chosen for their messages as well as their tables: the repeated alpha of the first
  // brings a note, and the last brings a warning.
  const std::vector<Case> cases{
      {"power of flags, both methods", "power",
       With(kModel, {{"method", {"both"}}, {"sizes", {"10,50:150:50"}}, {"alpha", {"0.05,0.05"}}}),
       ""},
      {"power of AUCs, prevalence, placed FPFs, totals", "power",
       With(clinical, {{"total-sizes", {"100:400:75"}}, {"tests", {"area"}}}), ""},
      {"size of a saved study", "size", {{"power", {"0.8,0.9"}}, {"method", {"both"}}}, kStudy},
      {"size of a margin alternative", "size",
       With(kModel, {{"alternative", {"non-inferior"}}, {"margin", {"0.05"}}, {"tests", {"area"}}}),
       ""},
      {"detectable of a saved study",
       "detectable",
       {{"sizes", {"50,200"}}, {"tests", {"area,tpf"}}, {"tpf-fpf", {"0.1"}}},
       kStudy},
      {"fit of the example pilot", "fit", {}, kPilot},
      {"fit of the pilot reversed and merged",
       "fit",
       {{"reverse", {}}, {"merge-y", {"1,2"}}},
       kPilot},
      {"power of a pilot's fit",
       "power",
       {{"pilot", {kPilot}}, {"sizes", {"30,60"}}, {"tests", {"bivariate"}}},
       ""},
      {"simulate with a seed on two threads", "simulate",
       With(kModel, {{"sizes", {"40,80"}},
                     {"replicates", {"60"}},
                     {"seed", {"7"}},
                     {"threads", {"2"}},
                     {"tests", {"area"}}}),
       ""},
      {"size with a small study's warning", "size",
       With(kModel, {{"power", {"0.3"}}, {"tests", {"tpf"}}, {"tpf-fpf", {"0.02"}}}), ""},
  };
  const e2e::Workspace workspace;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The pilot of --pilot is the one file read; its text is the input.
    std::string input = c.file.empty() ? "" : FileText(c.file);
    // A copy, because the file is added for RunPlan only; Line below takes the unchanged flags and
    // the file apart, and so names it once.
    Flags flags = c.flags;
    for (const Flag& f : c.flags) {
      // The path stays in the flags for the program to open, while RunPlan works on the text read
      // here.
      if (f.name == "pilot") input = FileText(f.words.front());
    }
    if (!c.file.empty()) flags.insert(flags.begin(), Flag{"", {c.file}});
    const Result<Outcome> got = RunPlan(c.command, flags, input);
    // The format is asked of the program only, as RunPlan returns a table and refuses --format.
    const e2e::PlanOutcome ran =
        e2e::RunPlan(workspace, Line(c.command, c.flags, c.file) + " --format csv");
    // Standard error is shown on failure, and the ASSERT keeps the text of a failed run from being
    // compared as a table.
    ASSERT_EQ(ran.status, 0) << ran.err;
    ASSERT_TRUE(got.ok()) << Describe(got.error());
    ExpectSameTable(got.value().table, ran.out);
    ExpectSameMessages(got.value(), ran.err);
  }
}

TEST(RunPlan, ErrorsAreTheCommandsLineAndKind) {
  // Each case must fail on both sides. The file is a full path, except BAD.DAT, which the
  // workspace holds.
  const std::vector<Case> cases{
      {"a value outside its rule", "power", With(kModel, {{"alpha", {"0.05,2"}}}), ""},
      {"an unknown flag", "power", With(kModel, {{"colour", {"red"}}}), ""},
      {"a missing model value", "size", {{"x", {"1.5,0.8"}}}, ""},
      {"a line of the saved study", "power", {}, "BAD.DAT"},
      {"a ratings file given as a study", "power", {}, kPilot},
      {"a ratings file's line", "fit", {}, "BAD.DAT"},
      {"a model with no result", "power", {}, kNoInverse},
      // Refusals of the flags as given, which no command line parser reads here.
      {"a switch given a word", "power", {{"large", {"yes"}}}, kStudy},
      {"a flag given no value, before another", "power", {{"sizes", {}}, {"large", {}}}, kStudy},
      {"a flag given twice", "power", {{"alpha", {"0.05"}}, {"alpha", {"0.01"}}}, kStudy},
      {"an empty value", "size", {{"power", {""}}}, kStudy},
      {"a count that is no whole number", "simulate", {{"replicates", {"1e3"}}}, kStudy},
      {"a flag of another command", "size", {{"sizes", {"50"}}}, kStudy},
  };
  const e2e::Workspace workspace;
  // The second line has one number where the first has two; the error must name the same line on
  // both sides.
  workspace.Write("BAD.DAT", "1.5 0.8\n1.2\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Flags flags = c.flags;
    std::string input;
    if (!c.file.empty()) {
      flags.insert(flags.begin(), Flag{"", {c.file}});
      // BAD.DAT exists only inside the workspace, so it is read through it; the program finds it
      // there by its bare name.
      input = c.file == "BAD.DAT" ? workspace.Read("BAD.DAT") : FileText(c.file);
    }
    const Result<Outcome> got = RunPlan(c.command, flags, input);
    const e2e::PlanOutcome ran =
        e2e::RunPlan(workspace, Line(c.command, c.flags, c.file) + " --format csv");
    ASSERT_NE(ran.status, 0);
    ASSERT_FALSE(got.ok());
    // Bad input must match exit status 2, and no result must match 1.
    EXPECT_EQ(got.error().kind == PlanError::Kind::kBadInput ? 2 : 1, ran.status);
    // Notes or warnings may come before the error, so the text is taken from the last place where
    // the program's name stands.
    const std::string last = ran.err.substr(ran.err.rfind("deruvive-plan: "));
    // The line break at the end is part of the comparison, so nothing may follow the error line.
    EXPECT_EQ("deruvive-plan: " + Describe(got.error()) + "\n", last);
  }
}

TEST(RunPlan, RefusesWhatOnlyTheProgramDoes) {
  // Flag names are given without dashes. The last case has them, and since two more are put in
  // front, the error names ----x.
  const std::vector<std::pair<Flag, std::string>> cases{
      {{"format", {"json"}}, "--format"},
      {{"plot", {"power.png"}}, "--plot"},
      {{"help", {}}, "--help"},
      {{"--x", {"1.5,0.8"}}, "----x"},
  };
  for (const auto& [flag, field] : cases) {
    SCOPED_TRACE(field);
    const Result<Outcome> got = RunPlan("power", With(kModel, {flag}));
    ASSERT_FALSE(got.ok());
    EXPECT_EQ(got.error().kind, PlanError::Kind::kBadInput);
    EXPECT_EQ(got.error().field, field);
  }
  // A word after a switch is what the command takes for its file: named.
  const Result<Outcome> worded = RunPlan("power", With(kModel, {{"large", {"yes"}}}));
  ASSERT_FALSE(worded.ok());
  EXPECT_EQ(worded.error().message,
            "'yes' was read as the file to read: a switch takes no words, and the file is named "
            "apart");
  // The ratings text is supplied, so the refusal is about --save and not about absent input.
  const Result<Outcome> save = RunPlan("fit", {{"save", {"STUDY.DAT"}}}, FileText(kPilot));
  ASSERT_FALSE(save.ok());
  EXPECT_EQ(save.error().field, "--save");
  const Result<Outcome> command = RunPlan("report", kModel);
  ASSERT_FALSE(command.ok());
  EXPECT_EQ(command.error().message,
            "'report' is not a command: use power, size, detectable, fit or simulate");
}

TEST(RunPlan, FitTakesTheRatingsText) {
  // Eight cases, four of each truth, with ratings from 1 to 3 in both columns.
  const std::string text = "truth,x,y\n0,1,1\n0,2,1\n0,1,2\n1,3,3\n1,2,3\n1,3,2\n0,2,2\n1,3,1\n";
  const Result<Outcome> typed = Fit(text, {{"columns", {"x,y"}}});
  // RATINGS only stands in the file's place; the ratings come from the text argument, as they do
  // for Fit.
  const Result<Outcome> run = RunPlan("fit", {{"", {"RATINGS"}}, {"columns", {"x,y"}}}, text);
  // Whether so few cases can be fitted is left open: the two calls must only agree. The ASSERT
  // also ensures that value() or error() is then asked of both alike.
  ASSERT_EQ(typed.ok(), run.ok());
  if (typed.ok()) {
    EXPECT_EQ(typed.value().table.rows, run.value().table.rows);
  } else {
    EXPECT_EQ(Describe(typed.error()), Describe(run.error()));
  }
}

TEST(RunPlan, CallsFromSeveralThreadsGiveTheSameTable) {
  // No seed is given, so the calls can agree only if the default seed is the same for each of
  // them.
  const Flags flags = With(kModel, {{"sizes", {"20,60"}}, {"replicates", {"40"}}});
  const Result<Outcome> alone = RunPlan("simulate", flags);
  ASSERT_TRUE(alone.ok()) << Describe(alone.error());
  // Optional slots are empty until a thread fills its own, so no placeholder result is needed.
  std::vector<std::optional<Result<Outcome>>> results(4);
  std::vector<std::thread> threads;
  threads.reserve(results.size());
  for (auto& r : results)
    threads.emplace_back([&r, &flags] { r.emplace(RunPlan("simulate", flags)); });
  // After the joins each slot is filled, which the unchecked r-> below relies on.
  for (std::thread& t : threads) t.join();
  for (const auto& r : results) {
    ASSERT_TRUE(r->ok());
    EXPECT_EQ(r->value().table.rows, alone.value().table.rows);
  }
}

// Plain simulate and over the scenarios of --vary, whose progress is that of
// the whole run.
struct HookedRun {
  const char* what;
  Flags flags;
  std::int64_t studies;  // of the whole run
};

TEST(RunHooks, AStopSetFromTheProgressEndsTheRunWithNoResult) {
  // Both runs come to 1000000 studies: one size at 1000000 replicates, or 500000 for each of the
  // two values of r-negative. The number is large so that the run is still going when the stop
  // takes effect.
  const std::vector<HookedRun> runs{
      {"simulate", With(kModel, {{"sizes", {"20"}}, {"replicates", {"1000000"}}}), 1000000},
      {"over scenarios",
       With(kModel,
            {{"sizes", {"20"}}, {"replicates", {"500000"}}, {"vary", {"r-negative=0.2,0.4"}}}),
       1000000},
  };
  for (const HookedRun& run : runs) {
    SCOPED_TRACE(run.what);
    std::atomic<bool> stop{false};
    // A plain int, so the test counts on progress calls not overlapping, though the run has two
    // threads.
    int calls = 0;
    RunHooks hooks;
    hooks.stop = &stop;
    hooks.progress = [&](std::int64_t, std::int64_t total) {
      // The total must be that of all scenarios together, not 500000 for the one under way.
      EXPECT_EQ(total, run.studies);
      ++calls;
      // Set from within the callback, so the run has already begun; further calls may come before
      // it ends, hence the check for at least one.
      stop = true;
    };
    const Result<Outcome> stopped =
        RunPlan("simulate", With(run.flags, {{"threads", {"2"}}}), "", hooks);
    ASSERT_FALSE(stopped.ok());
    EXPECT_EQ(stopped.error().kind, PlanError::Kind::kNoResult);
    // No flag is at fault when a run is stopped, so the field is empty.
    EXPECT_EQ(stopped.error().field, "");
    EXPECT_EQ(stopped.error().message.rfind("interrupted: ", 0), 0U) << stopped.error().message;
    // How many studies were done depends on timing, so only the total in the message is checked.
    EXPECT_NE(stopped.error().message.find(" of " + std::to_string(run.studies) + " studies"),
              std::string::npos)
        << stopped.error().message;
    EXPECT_GE(calls, 1);
  }
}

TEST(RunHooks, ProgressIsMonotoneAndReachesTheTotalOfACompleteRun) {
  // The totals are 2 sizes x 300 replicates = 600, and 200 replicates x 2 scenarios = 400.
  const std::vector<HookedRun> runs{
      {"simulate", With(kModel, {{"sizes", {"20,40"}}, {"replicates", {"300"}}}), 600},
      {"over scenarios",
       With(kModel, {{"sizes", {"20"}}, {"replicates", {"200"}}, {"vary", {"r-negative=0.2,0.4"}}}),
       400},
  };
  for (const HookedRun& run : runs) {
    SCOPED_TRACE(run.what);
    std::atomic<bool> stop{false};
    std::vector<std::pair<std::int64_t, std::int64_t>> calls;
    RunHooks hooks;
    // A stop flag that is never set is passed along too, to show that watching it changes nothing
    // in the rows.
    hooks.stop = &stop;
    hooks.progress = [&calls](std::int64_t done, std::int64_t total) {
      calls.emplace_back(done, total);
    };
    const Result<Outcome> hooked = RunPlan("simulate", run.flags, "", hooks);
    ASSERT_TRUE(hooked.ok()) << Describe(hooked.error());
    const Result<Outcome> plain = RunPlan("simulate", run.flags);
    ASSERT_TRUE(plain.ok()) << Describe(plain.error());
    EXPECT_EQ(hooked.value().table.rows, plain.value().table.rows);
    ASSERT_FALSE(calls.empty());
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].second, run.studies);
      // The first call has none before it to compare with. Equal counts in a row are allowed,
      // falling ones are not: progress must not start again at the second scenario.
      if (i > 0) {
        EXPECT_GE(calls[i].first, calls[i - 1].first);
      }
    }
    // The last report must be the full count, so a progress bar ends filled.
    EXPECT_EQ(calls.back().first, run.studies);
  }
}

TEST(RunHooks, AStopSetBeforeTheRunGivesNoTableAndOtherCommandsIgnoreIt) {
  std::atomic<bool> stop{true};
  RunHooks hooks;
  hooks.stop = &stop;
  const Result<Outcome> simulated =
      RunPlan("simulate", With(kModel, {{"sizes", {"20"}}, {"replicates", {"100"}}}), "", hooks);
  // With the stop set beforehand no study is simulated, so here the whole message can be compared,
  // its count included.
  ASSERT_FALSE(simulated.ok());
  EXPECT_EQ(simulated.error().message,
            "interrupted: 0 of 100 studies simulated; no results are returned");
  const Flags power = With(kModel, {{"sizes", {"20"}}});
  // The same hooks, with the stop still set, must leave the power command's table as it is without
  // them.
  const Result<Outcome> hooked = RunPlan("power", power, "", hooks);
  ASSERT_TRUE(hooked.ok()) << Describe(hooked.error());
  EXPECT_EQ(hooked.value().table.rows, RunPlan("power", power).value().table.rows);
}

}  // namespace
}  // namespace deruvive

// The public interface: the model's and the design's errors named by the
// planning command's flags, the tables' columns and cells, values checked
// against what the method must give, and calls from several threads at once.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "deruvive/deruvive.h"

namespace deruvive {
namespace {

// Holds the typed interface to what the method and the planning command must give. Plain values
// pass through MakeModel and MakeDesign, which answer with a Result holding either the made value
// or an error; the made Model and Design then go to the calls that return tables, whose rows are
// read by cell position. The model here is the common starting point, and a test changes only the
// fields it is about. Its numbers must stay equal to kExampleFlags further down, since the
// detectable and simulate tests compare the typed tables with those RunPlan makes from these
// flags.
ModelValues Example() {
  ModelValues v;
  v.x = {1.5f, 0.8f};
  v.y = {1.2f, 1.1f};
  v.rNegative = 0.3f;
  v.rPositive = 0.5f;
  v.ratio = 1.0f;
  v.fpfX = {0.1f, 0.3f, 0.6f};
  v.fpfY = {0.2f, 0.5f};
  return v;
}

// Uses EXPECT, not ASSERT, because ASSERT returns without a value and so cannot stand in a
// function that returns one. The text after << is evaluated only on failure, so error() is not
// asked of a Result that holds a model.
Model MadeModel(const ModelValues& values) {
  Result<Model> made = MakeModel(values);
  EXPECT_TRUE(made.ok()) << Describe(made.error());
  return made.value();
}

Design MadeDesign(const DesignValues& values) {
  Result<Design> made = MakeDesign(values);
  EXPECT_TRUE(made.ok()) << Describe(made.error());
  return made.value();
}

// std::get throws std::bad_variant_access when the cell holds no double, so an NA or a count where
// a number is due fails the test.
double Number(const Cell& cell) {
  return std::get<double>(cell);
}

TEST(PublicModel, ErrorsNameTheCommandsFlag) {
  struct Row {
    // A plain function pointer is enough for the lambdas in the table, as long as they capture
    // nothing.
    void (*change)(ModelValues&);
    const char* field;
  };
  const Row rows[] = {
      {[](ModelValues& v) { v.x.b = 0.0f; }, "--x"},
      {[](ModelValues& v) { v.y.a = INFINITY; }, "--y"},
      {[](ModelValues& v) { v.rNegative = 1.0f; }, "--r"},
      {[](ModelValues& v) { v.ratio = -1.0f; }, "--ratio"},
      {[](ModelValues& v) {
         // Both values are FPFs in range, but they fall where Example()'s rise; the order alone is
         // refused.
         v.fpfX = {0.3f, 0.1f};
       },
       "--fpf-x"},
      {[](ModelValues& v) { v.fpfY = {0.5f}; }, "--fpf-y"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.field);
    // Each row starts from a fresh valid model, so the error can only come from that row's one
    // change.
    ModelValues v = Example();
    row.change(v);
    const Result<Model> made = MakeModel(v);
    ASSERT_FALSE(made.ok());
    EXPECT_EQ(made.error().kind, PlanError::Kind::kBadInput);
    EXPECT_EQ(made.error().field, row.field);
  }
  // The unchanged model is accepted, which shows that the changes above are what was refused.
  // Three FPFs divide the ratings into four categories.
  EXPECT_EQ(MadeModel(Example()).categoriesX(), 4);
}

TEST(PublicModel, ReadsNumbersAsTheCommandDoes) {
  // The comparison is with the float: 0.3 has no exact binary form, so a result kept as the double
  // nearest to 0.3 would differ from 0.3f. The -1.25 below is exact in both.
  EXPECT_EQ(ReadNumber("0.3"), 0.3f);
  EXPECT_EQ(ReadNumber("-1.25"), -1.25f);
  // An exponent and a leading plus are refused, though strtof would take both; the empty text
  // gives no value either.
  EXPECT_FALSE(ReadNumber("1e-5"));
  EXPECT_FALSE(ReadNumber("+1"));
  EXPECT_FALSE(ReadNumber(""));
}

TEST(PublicDesign, ValuesOutsideTheirLimitsNameTheFlag) {
  struct Row {
    void (*change)(DesignValues&);
    const char* described;
  };
  const Row rows[] = {
      {[](DesignValues& d) {
         // The first level is valid, so the message must pick the offending value out of the list.
         d.alphas = {0.05, 2.0};
       },
       "--alpha: '2' is not an alpha level from 0.000001 to below 1"},
      {[](DesignValues& d) { d.negativeCases = {0}; },
       "--sizes: '0' is not a whole number of cases from 1 to 1000000"},
      {[](DesignValues& d) { d.tpfFpfs = {1.5}; },
       "--tpf-fpf: '1.5' is not an FPF from 0.000001 to below 1"},
      {[](DesignValues& d) { d.targets = {1.0}; },
       "--power: '1' is not a target power greater than 0 and at most 0.999999"},
      {[](DesignValues& d) { d.methods.clear(); }, "--method: the value given is empty"},
      {[](DesignValues& d) {
         // The area test is chosen so that the refusal is about the margin's value; with the
         // bivariate test among the kinds, the next row's message would be due.
         d.testKinds = {TestKind::kArea};
         d.alternative = Alternative::kEquivalent;
         d.margin = 1.0;
       },
       "--margin: '1' is not a margin from 0 to below 1"},
      {[](DesignValues& d) {
         // Here the margin is in range and the test kinds are left at their default, so the
         // message is about the bivariate test among them.
         d.alternative = Alternative::kNonInferior;
         d.margin = 0.05;
       },
       "--tests: the bivariate test has no margin: with --alternative non-inferior use --tests "
       "area, tpf or area,tpf"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.described);
    DesignValues d;
    // Set before the change, so that a row can still replace it, as the one with 1.5 does.
    d.tpfFpfs = {0.1};
    row.change(d);
    const Result<Design> made = MakeDesign(d);
    ASSERT_FALSE(made.ok());
    // Describe puts the flag, a colon and the message together, so one comparison holds both the
    // field and the wording.
    EXPECT_EQ(Describe(made.error()), row.described);
  }
}

TEST(PublicDesign, RepeatsAreUsedOnceAndNoted) {
  DesignValues d;
  d.testKinds = {TestKind::kArea};
  d.alphas = {0.05, 0.05};
  std::vector<std::string> notes;
  // The notes come back through the optional pointer; the repeat is no error, and the design
  // itself holds 0.05 once.
  const Result<Design> made = MakeDesign(d, &notes);
  ASSERT_TRUE(made.ok());
  EXPECT_EQ(made.value().alphas, std::vector<double>{0.05});
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0], "--alpha names 0.05 more than once; it is used once");
}

// A design whose Design was filled in by hand is held to the same limits.
TEST(PublicPower, RefusesADesignOutsideTheLimits) {
  Design design;
  design.negativeCases = {0};
  const Result<ResultTable> power = Power(MadeModel(Example()), design);
  ASSERT_FALSE(power.ok());
  EXPECT_EQ(power.error().field, "--sizes");
}

TEST(PublicPower, RowsHaveTheCsvColumnsAndCells) {
  DesignValues d;
  d.testKinds = {TestKind::kBivariate, TestKind::kTpf};
  d.tpfFpfs = {0.1};
  // The 11 parameters are two values for each curve, the two r, three FPFs of x and two of y: 2 +
  // 2 + 2 + 3 + 2. The ratio is not among them.
  d.negativeCases = {2, 50};  // 2 + 2 cases are fewer than the model's 11 parameters
  d.alphas = {0.05};
  d.methods = {Method::kApprox, Method::kExact};
  const Result<ResultTable> power = Power(MadeModel(Example()), MadeDesign(d));
  ASSERT_TRUE(power.ok()) << Describe(power.error());
  const ResultTable& t = power.value();
  EXPECT_EQ(t.columns, (std::vector<std::string>{"test", "fpf", "alternative", "method", "alpha",
                                                 "negative_cases", "positive_cases", "outcome",
                                                 "power", "total_cases"}));
  ASSERT_EQ(t.rows.size(), 8u);  // 2 tests x 2 methods x 1 alpha x 2 sizes
  const auto& tooFew = t.rows[0];
  EXPECT_EQ(std::get<std::string>(tooFew[0]), "bivariate");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(tooFew[1]));  // no FPF: NA
  EXPECT_EQ(std::get<std::string>(tooFew[7]), "too-few-cases");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(tooFew[8]));
  // Rows run by test, then method, then alpha, with the size changing fastest. Row 5 is 1 x 4 + 0
  // x 2 + 1: the second test (tpf), the first method (approx) and the second size (50).
  const auto& tpfApprox = t.rows[5];
  EXPECT_EQ(std::get<std::string>(tpfApprox[3]), "approx");
  EXPECT_EQ(Number(tpfApprox[1]), 0.1);  // the FPF as written, not its float
  EXPECT_EQ(std::get<std::int64_t>(tpfApprox[5]), 50);
  // The ratio of 1 gives as many positive cases as negative ones, 50 + 50.
  EXPECT_EQ(std::get<std::int64_t>(tpfApprox[9]), 100);
  // The approximate power is the shortest decimal of a 32-bit value.
  const double p = Number(tpfApprox[8]);
  // Narrowing to float and going back must return the same double. A plainly widened float would
  // not be the short decimal: 0.1f widened is about 0.10000000149.
  EXPECT_EQ(p, TypedValue(static_cast<float>(p)));
  // The two curves differ, so the power must lie above the alpha of 0.05.
  EXPECT_GT(p, 0.05);
  EXPECT_LT(p, 1.0);
}

// With the same curve for both conditions no test finds a difference: the
// exact method's power of each two-sided test is its alpha, and a size
// search finds no size.
TEST(PublicPower, EqualCurvesGivePowerAlphaAndNoSize) {
  ModelValues v = Example();
  // Both the curve and its FPFs are copied, so the two conditions agree in everything but the r
  // values, which describe the pair.
  v.y = v.x;
  v.fpfY = v.fpfX;
  const Model model = MadeModel(v);
  DesignValues d;
  d.testKinds = {TestKind::kBivariate, TestKind::kArea, TestKind::kTpf};
  d.tpfFpfs = {0.2};
  d.negativeCases = {40, 400};
  d.alphas = {0.01, 0.1};
  d.methods = {Method::kExact};
  const Design design = MadeDesign(d);
  const Result<ResultTable> power = Power(model, design);
  ASSERT_TRUE(power.ok());
  for (const auto& row : power.value().rows) {
    // Cell 8 is the power and cell 4 the alpha. The power is computed numerically, hence a
    // tolerance instead of equality.
    EXPECT_NEAR(Number(row[8]), Number(row[4]), 1e-9);
  }
  const Result<ResultTable> size = Size(model, design);
  ASSERT_TRUE(size.ok());
  // The size table has the single target_power where the power table has two case counts, so its
  // outcome is cell 6, not 7. This check guards the positions read below.
  ASSERT_EQ(size.value().columns[5], "target_power");
  for (const auto& row : size.value().rows) {
    EXPECT_EQ(std::get<std::string>(row[6]), "no-effect");
    EXPECT_TRUE(std::holds_alternative<std::monostate>(row[7]));
  }
}

TEST(PublicSize, FoundSizeReachesTheTargetAndOneFewerDoesNot) {
  const Model model = MadeModel(Example());
  DesignValues d;
  d.testKinds = {TestKind::kArea};
  d.alphas = {0.05};
  d.targets = {0.8};
  d.methods = {Method::kExact};
  const Result<ResultTable> size = Size(model, MadeDesign(d));
  ASSERT_TRUE(size.ok());
  const auto& row = size.value().rows.at(0);
  // Must hold before the size is read, since a search without a result has NA in cell 7 and
  // std::get would throw.
  ASSERT_EQ(std::get<std::string>(row[6]), "found");
  const auto n = static_cast<int>(std::get<std::int64_t>(row[7]));
  // Power keeps the order of the sizes, so row 0 is one case fewer and row 1 the size found.
  // Together they show that n is the smallest size at this edge, not merely one that is large
  // enough.
  d.negativeCases = {n - 1, n};
  const Result<ResultTable> power = Power(model, MadeDesign(d));
  ASSERT_TRUE(power.ok());
  EXPECT_LT(Number(power.value().rows[0][8]), 0.8);
  EXPECT_GE(Number(power.value().rows[1][8]), 0.8);
  // Exact equality: the power that Size reports beside its answer must be the very double Power
  // gives for that size.
  EXPECT_EQ(Number(power.value().rows[1][8]), Number(row[9]));
}

TEST(PublicPower, CallsFromSeveralThreadsGiveTheSameTable) {
  const Model model = MadeModel(Example());
  DesignValues d;
  d.tpfFpfs = {0.1, 0.3};
  d.methods = {Method::kApprox, Method::kExact};
  const Design design = MadeDesign(d);
  const Result<ResultTable> alone = Power(model, design);
  ASSERT_TRUE(alone.ok());
  // Each slot starts as a failure, so one that no thread has filled cannot pass for a result.
  std::vector<Result<ResultTable>> results(4, Result<ResultTable>(PlanError{}));
  std::vector<std::thread> threads;
  threads.reserve(results.size());
  // All threads share the same const model and design, but each writes only its own slot, and the
  // vector does not change size while they run.
  for (auto& r : results) threads.emplace_back([&] { r = Power(model, design); });
  // Every thread is joined before the slots are read; reading earlier would be a data race.
  for (std::thread& t : threads) t.join();
  for (const auto& r : results) {
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value().rows, alone.value().rows);
  }
}

// The example model as the command's flags.
const Flags kExampleFlags{{"x", {"1.5,0.8"}}, {"y", {"1.2,1.1"}},         {"r", {"0.3,0.5"}},
                          {"ratio", {"1"}},   {"fpf-x", {"0.1,0.3,0.6"}}, {"fpf-y", {"0.2,0.5"}}};

// Takes the flags by value, so the shared constant stays as it is.
Flags WithFlags(Flags flags, const Flags& more) {
  flags.insert(flags.end(), more.begin(), more.end());
  return flags;
}

TEST(PublicDetectable, EachQuantityGivesTheCommandsTable) {
  struct Row {
    const char* solveFor;
    TestKind kind;
    const char* tests;
  };
  const Row rows[] = {{"auc-y", TestKind::kArea, "area"},
                      {"a-y", TestKind::kArea, "area"},
                      {"tpf-y", TestKind::kTpf, "tpf"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.solveFor);
    DesignValues d;
    d.testKinds = {row.kind};
    d.tpfFpfs = {0.1};
    d.negativeCases = {50, 200};
    d.targets = {0.8, 0.9};
    // The typed values and the flags below spell the same design twice; a change to one needs the
    // same change in the other. What neither sets, such as alpha, must have the same default on
    // both sides.
    const Result<ResultTable> typed = Detectable(MadeModel(Example()), MadeDesign(d), row.solveFor);
    const Result<Outcome> command =
        RunPlan("detectable", WithFlags(kExampleFlags, {{"solve-for", {row.solveFor}},
                                                        {"tests", {row.tests}},
                                                        {"tpf-fpf", {"0.1"}},
                                                        {"sizes", {"50,200"}},
                                                        {"power", {"0.8,0.9"}}}));
    ASSERT_TRUE(typed.ok()) << Describe(typed.error());
    ASSERT_TRUE(command.ok()) << Describe(command.error());
    EXPECT_EQ(typed.value().columns, command.value().table.columns);
    EXPECT_EQ(typed.value().rows, command.value().table.rows);
  }
  DesignValues area;
  area.testKinds = {TestKind::kArea};
  // The quantity is known but the design has no TPF test, so the error names --tests; an unknown
  // quantity, as below, names --solve-for.
  const Result<ResultTable> tpfOfArea = Detectable(MadeModel(Example()), MadeDesign(area), "tpf-y");
  ASSERT_FALSE(tpfOfArea.ok());
  EXPECT_EQ(tpfOfArea.error().field, "--tests");
  const Result<ResultTable> unknown = Detectable(MadeModel(Example()), MadeDesign(area), "b-y");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().field, "--solve-for");
}

TEST(PublicSimulate, ASeedGivesTheCommandsRowsOnAnyNumberOfThreads) {
  DesignValues d;
  d.testKinds = {TestKind::kArea, TestKind::kBivariate};
  d.negativeCases = {40, 90};
  d.alphas = {0.05};
  const Design design = MadeDesign(d);
  const Model model = MadeModel(Example());
  // The fields are positional: replicates, threads, seed, the null switch, the stop flag and the
  // progress callback. Only the thread count differs between this run and the next.
  const Result<ResultTable> one = Simulate(model, design, {60, 1, 9, false, nullptr, {}});
  const Result<ResultTable> three = Simulate(model, design, {60, 3, 9, false, nullptr, {}});
  const Result<Outcome> command =
      RunPlan("simulate", WithFlags(kExampleFlags, {{"tests", {"area,bivariate"}},
                                                    {"sizes", {"40,90"}},
                                                    {"alpha", {"0.05"}},
                                                    {"replicates", {"60"}},
                                                    {"seed", {"9"}}}));
  ASSERT_TRUE(one.ok()) << Describe(one.error());
  ASSERT_TRUE(three.ok()) << Describe(three.error());
  ASSERT_TRUE(command.ok()) << Describe(command.error());
  // Equal to the last bit, so neither the sharing of the studies among threads nor their order of
  // finishing may reach the results.
  EXPECT_EQ(one.value().rows, three.value().rows);
  EXPECT_EQ(one.value().columns, command.value().table.columns);
  EXPECT_EQ(one.value().rows, command.value().table.rows);
  // Y given X's curve: the command's --null.
  const Result<ResultTable> null = Simulate(model, design, {60, 2, 9, true, nullptr, {}});
  // The same call with the null switch, which as a flag has no words.
  const Result<Outcome> commandNull =
      RunPlan("simulate", WithFlags(kExampleFlags, {{"tests", {"area,bivariate"}},
                                                    {"sizes", {"40,90"}},
                                                    {"alpha", {"0.05"}},
                                                    {"replicates", {"60"}},
                                                    {"seed", {"9"}},
                                                    {"null", {}}}));
  ASSERT_TRUE(null.ok());
  ASSERT_TRUE(commandNull.ok()) << Describe(commandNull.error());
  EXPECT_EQ(null.value().rows, commandNull.value().table.rows);
}

TEST(PublicSimulate, AStopAndBadCountsGiveNoTable) {
  DesignValues d;
  d.testKinds = {TestKind::kArea};
  d.negativeCases = {40};
  const Design design = MadeDesign(d);
  const Model model = MadeModel(Example());
  const std::atomic<bool> stopped{true};
  // Starts at -1, so that a report of 0 studies done can be told from no report at all.
  std::int64_t reported = -1;
  Simulation stop{100,   2,        1,
                  false, &stopped, [&](std::int64_t done, std::int64_t) {
                    reported = done; }};
  // The stop is already set when the run begins: it ends as no result, not as bad input, and
  // progress has still been told of 0 studies.
  const Result<ResultTable> none = Simulate(model, design, stop);
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().kind, PlanError::Kind::kNoResult);
  EXPECT_EQ(reported, 0);
  // A count of zero is refused as the flag's error, not run as an empty simulation.
  const Result<ResultTable> zero = Simulate(model, design, {0, 1, 1, false, nullptr, {}});
  ASSERT_FALSE(zero.ok());
  EXPECT_EQ(zero.error().field, "--replicates");
}

}  // namespace
}  // namespace deruvive

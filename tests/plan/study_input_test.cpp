// The study a planning command reads: a Model, or the one error that names
// the flag or file line at fault as its field.
#include "plan/study_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace deruvive::plan {
namespace {

// A complete study that is read without error, so that a test changing one flag meets only the
// fault it made.
StudyFlags Flags() {
  StudyFlags f;
  f.curveX = "1.5,0.8";
  f.curveY = "1.2,1.1";
  f.correlations = "0.3,0.5";
  f.ratio = "1";
  f.fpfX = "0.1,0.3,0.6";
  f.fpfY = "0.2,0.5";
  return f;
}

TEST(ReadStudy, FlagsMakeAModel) {
  const model::Result<model::Model> study = ReadStudy(Flags());
  ASSERT_TRUE(study.ok()) << model::Describe(study.error());
  // The FPFs are the cuts between categories, so three of them make four categories.
  EXPECT_EQ(study.value().categoriesX(), 4);
  EXPECT_EQ(study.value().fpfY(), (std::vector<float>{0.2f, 0.5f}));
}

TEST(ReadStudy, AnErrorNamesTheFlagAtFaultAsItsField) {
  struct Row {
    // A pointer to member lets each row say which flag it replaces; std::nullopt takes the flag
    // away.
    std::optional<std::string> StudyFlags::*flag;
    std::optional<std::string> value;
    const char* field;
    const char* message;
  };
  const std::array<Row, 4> rows{{
      {&StudyFlags::curveX, "1.5,0", "--x",
       "the 'A' and 'B' values of condition X must have a 'B' value greater than 0, not 0: 'B' is "
       "a ratio of standard deviations"},
      {&StudyFlags::correlations, "0.3", "--r",
       "2 numbers are needed for the correlations of the actually negative and positive cases, "
       "not 1"},
      {&StudyFlags::fpfY, "0.5,0.2", "--fpf-y",
       "the false positive fractions of condition Y must be in strictly increasing order"},
      {&StudyFlags::ratio, std::nullopt, "",
       "missing the ratio of actually positive to actually negative cases: give --ratio or "
       "--prevalence, or an input data file"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    StudyFlags flags = Flags();
    flags.*row.flag = row.value;
    const model::Result<model::Model> study = ReadStudy(flags);
    ASSERT_FALSE(study.ok());
    EXPECT_EQ(study.error().kind, model::PlanError::Kind::kBadInput);
    // The field is empty for the missing ratio, because either of two flags could supply it.
    EXPECT_EQ(study.error().field, row.field);
    EXPECT_EQ(study.error().message, row.message);
  }
}

// 'A' of the binormal area, by bisection on the C library's erfc.
float AOfArea(double area, double b) {
  // Phi rises with its argument, so the half that holds the quantile is kept each time. 200
  // halvings of a bracket 80 wide go past the precision of a double.
  double low = -40.0;
  double high = 40.0;
  for (int i = 0; i < 200; ++i) {
    const double middle = 0.5 * (low + high);
    (0.5 * std::erfc(-middle / std::sqrt(2.0)) < area ? low : high) = middle;
  }
  // The area is Phi(A / sqrt(1 + b^2)), so A is the quantile times that root.
  return static_cast<float>(std::sqrt(1.0 + b * b) * 0.5 * (low + high));
}

TEST(ReadStudy, PlanTermsOverrideTheFileLinesTheyStandFor) {
  const std::string path = testing::TempDir() + "/plan_terms_study.dat";
  {
    // The block closes the stream, so the whole text is in the file before ReadStudy opens it.
    std::ofstream file(path);
    file << "   1.50000    .80000\n   1.20000   1.10000\n    .30000    .50000\n   1.00000\n"
            "   4\n .10000   .30000   .60000\n   3\n .20000   .50000\n";
  }
  StudyFlags flags;
  flags.file = path;
  flags.areaX = "0.85";
  flags.bX = "0.9";
  flags.prevalence = "0.3";
  flags.categoriesY = "5";
  const model::Result<model::Model> study = ReadStudy(flags);
  ASSERT_TRUE(study.ok()) << model::Describe(study.error());
  const model::Model& m = study.value();
  EXPECT_EQ(m.x().a, AOfArea(0.85, 0.9));
  EXPECT_EQ(m.x().b, 0.9f);
  EXPECT_EQ(m.y().a, 1.2f);  // line 2 as in the file
  // A prevalence p is the ratio p / (1 - p): 0.3 gives about 0.4286 in place of the file's 1.
  EXPECT_EQ(m.ratio(), static_cast<float>(0.3 / 0.7));
  EXPECT_EQ(m.fpfX(), (std::vector<float>{0.1f, 0.3f, 0.6f}));
  EXPECT_EQ(m.categoriesY(), 5);
  // X keeps the FPFs of the file; only Y, given a number of categories, has its FPFs placed, hence
  // the single note.
  EXPECT_FALSE(FpfsPlaced(flags, Condition::kX));
  EXPECT_TRUE(FpfsPlaced(flags, Condition::kY));
  const std::vector<std::string> notes = PlacementNotes(flags, m);
  ASSERT_EQ(notes.size(), 1u);
  // rfind from position 0 can match only at the start, so this tests how the note begins.
  EXPECT_EQ(notes[0].rfind("--categories-y 5: the FPFs of condition Y placed", 0), 0u) << notes[0];
  std::remove(path.c_str());
}

}  // namespace
}  // namespace deruvive::plan

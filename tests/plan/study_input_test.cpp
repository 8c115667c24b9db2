// The study a planning command reads: a Model, or the one error that names
// the flag or file line at fault as its field.
#include "plan/study_input.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace deruvive::plan {
namespace {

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
  EXPECT_EQ(study.value().categoriesX(), 4);
  EXPECT_EQ(study.value().fpfY(), (std::vector<float>{0.2f, 0.5f}));
}

TEST(ReadStudy, AnErrorNamesTheFlagAtFaultAsItsField) {
  struct Row {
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
       "missing the ratio of actually positive to actually negative cases: give --ratio or an "
       "input data file"},
  }};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    StudyFlags flags = Flags();
    flags.*row.flag = row.value;
    const model::Result<model::Model> study = ReadStudy(flags);
    ASSERT_FALSE(study.ok());
    EXPECT_EQ(study.error().kind, model::PlanError::Kind::kBadInput);
    EXPECT_EQ(study.error().field, row.field);
    EXPECT_EQ(study.error().message, row.message);
  }
}

}  // namespace
}  // namespace deruvive::plan

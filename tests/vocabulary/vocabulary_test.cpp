// The vocabulary's names: each reads back as its value, and nothing else is
// one; the decimal a float was typed as.
#include "vocabulary/vocabulary.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace deruvive {
namespace {

TEST(Vocabulary, EveryNameReadsBackAsItsValue) {
  for (const TestKind kind : {TestKind::kBivariate, TestKind::kArea, TestKind::kTpf}) {
    EXPECT_EQ(TestKindNamed(Name(kind)), kind);
  }
  for (const Alternative a :
       {Alternative::kTwoSided, Alternative::kYGreater, Alternative::kYLess}) {
    EXPECT_EQ(AlternativeNamed(Name(a)), a);
  }
  for (const Method m : {Method::kApprox, Method::kExact}) EXPECT_EQ(MethodNamed(Name(m)), m);
  EXPECT_STREQ(Name(Alternative::kYGreater), "y-greater");
  EXPECT_STREQ(Name(Condition::kY), "Y");
  for (const char* other : {"", "all", "both", "Bivariate", "two sided", "approx "}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(TestKindNamed(other));
    EXPECT_FALSE(AlternativeNamed(other));
    EXPECT_FALSE(MethodNamed(other));
  }
}

TEST(Vocabulary, TheBivariateTestIsAlwaysTwoSided) {
  EXPECT_EQ(AlternativeOf({TestKind::kBivariate, 0.0f}, Alternative::kYLess),
            Alternative::kTwoSided);
  EXPECT_EQ(AlternativeOf({TestKind::kTpf, 0.1f}, Alternative::kYLess), Alternative::kYLess);
  EXPECT_EQ(ParameterCount(kMaxCategories, kMaxCategories), 24);
}

// The shortest decimal that reads back as the float, as a double: the
// double nearest to the decimal, not the float's own binary value (which
// differs unless the decimal is a binary fraction, as 1 and 0.5 are).
TEST(TypedValue, IsTheDecimalTheFloatWasTypedAs) {
  struct Row {
    float value;
    double typed;
    bool binaryFraction;
  };
  const std::array<Row, 6> rows{{{0.3f, 0.3, false},
                                 {0.7f, 0.7, false},
                                 {1.0f, 1.0, true},
                                 {0.5f, 0.5, true},
                                 {-0.036f, -0.036, false},
                                 {1.0e-7f, 1.0e-7, false}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.typed);
    EXPECT_EQ(TypedValue(row.value), row.typed);
    EXPECT_EQ(static_cast<double>(row.value) == row.typed, row.binaryFraction);
  }
}

}  // namespace
}  // namespace deruvive

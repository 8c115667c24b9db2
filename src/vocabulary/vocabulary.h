// The names of the planning questions, spoken by every layer above the float
// core: the three tests that compare the two curves, the alternative of the
// normal tests, the two methods of computing a power, the conditions and the
// kinds of case, and the limits of the rating model. Each has one definition
// here, with its printed name and its parsing.
#pragma once

#include <optional>
#include <string_view>

namespace deruvive {

// --- the rating model's limits ---------------------------------------------

// Each condition rates the cases on 3 to 10 ordered categories.
inline constexpr int kMinCategories = 3;
inline constexpr int kMaxCategories = 10;

// The model's parameters: A and B of both curves, both correlations, and the
// K - 1 cutoffs of each condition.
constexpr int ParameterCount(int categoriesX, int categoriesY) {
  return categoriesX + categoriesY + 4;
}
inline constexpr int kMaxParameters = ParameterCount(kMaxCategories, kMaxCategories);

enum class Condition { kX, kY };
enum class CaseKind { kNegative, kPositive };

// The decimal a 32-bit value was typed as: the shortest decimal that reads
// back as the same float, as a double (0.3f gives 0.3, not
// 0.30000001192092896). The exact method computes with it.
double TypedValue(float value);

// --- the questions ----------------------------------------------------------

// The bivariate test compares A and B of the two curves at once, the area
// test their areas, the TPF test their true-positive fractions at one FPF.
enum class TestKind { kBivariate, kArea, kTpf };

struct Test {
  TestKind kind = TestKind::kBivariate;
  // The FPF of a TPF test (0 for the others), held in 32 bits because the
  // approximate method computes with it; the exact method takes the decimal
  // it was written as.
  float fpf = 0.0f;

  friend bool operator==(const Test&, const Test&) = default;
};

// The alternative of the area and TPF tests, in terms of the two conditions'
// areas or true-positive fractions: "Y greater" is a negative difference X
// minus Y. The bivariate test is always two-sided. The two with a margin D
// (on the natural scale: the area, or the TPF at the test's FPF):
//   kNonInferior  Y not worse than X by D or more: H0 Y - X <= -D, one-sided;
//   kEquivalent   Y within D of X: H0 |Y - X| >= D, two one-sided tests.
enum class Alternative { kTwoSided, kYGreater, kYLess, kNonInferior, kEquivalent };

// Whether `alternative` is tested against a margin.
bool HasMargin(Alternative alternative);

// kApprox: the report's 32-bit arithmetic and published approximations;
// kExact: the same model in double precision with accurate functions.
enum class Method { kApprox, kExact };

// The alternative `test` is evaluated with: `requested`, but two-sided for
// the bivariate test.
Alternative AlternativeOf(const Test& test, Alternative requested);

// "bivariate", "area", "tpf"; "two-sided", "y-greater", "y-less",
// "non-inferior", "equivalent"; "approx",
// "exact"; "X", "Y".
const char* Name(TestKind kind);
const char* Name(Alternative alternative);
const char* Name(Method method);
const char* Name(Condition condition);

// The value of a name above, or nothing when `name` is none of them.
std::optional<TestKind> TestKindNamed(std::string_view name);
std::optional<Alternative> AlternativeNamed(std::string_view name);
std::optional<Method> MethodNamed(std::string_view name);

}  // namespace deruvive

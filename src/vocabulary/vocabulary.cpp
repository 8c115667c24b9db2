/*
 * Turns the planning enums into their printed names and back, and recovers the decimal behind a
 * 32-bit value. One table per enum serves both directions, so a printed name always parses to the
 * value it came from. Condition has no table, since it is only printed here.
 */
#include "vocabulary/vocabulary.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <utility>

#include "vocabulary/shortest_decimal.h"

namespace deruvive {
namespace {

template <class Enum, std::size_t N>
const char* NameIn(const std::array<std::pair<Enum, const char*>, N>& names, Enum value) {
  for (const auto& [v, name] : names) {
    if (v == value) return name;
  }
  // Reached by a value without a row, such as a new enumerator not yet added to its table.
  return "?";
}

template <class Enum, std::size_t N>
std::optional<Enum> ValueIn(const std::array<std::pair<Enum, const char*>, N>& names,
                            std::string_view name) {
  for (const auto& [v, text] : names) {
    // The whole name must match, case included: "area" gives kArea, "Area" nothing.
    if (name == text) return v;
  }
  return std::nullopt;
}

constexpr std::array<std::pair<TestKind, const char*>, 3> kTestKinds{
    {{TestKind::kBivariate, "bivariate"}, {TestKind::kArea, "area"}, {TestKind::kTpf, "tpf"}}};
// The size must equal the number of rows: a larger one compiles but leaves rows with a null name,
// which ValueIn would compare against.
constexpr std::array<std::pair<Alternative, const char*>, 5> kAlternatives{
    {{Alternative::kTwoSided, "two-sided"},
     {Alternative::kYGreater, "y-greater"},
     {Alternative::kYLess, "y-less"},
     {Alternative::kNonInferior, "non-inferior"},
     {Alternative::kEquivalent, "equivalent"}}};
constexpr std::array<std::pair<Method, const char*>, 2> kMethods{
    {{Method::kApprox, "approx"}, {Method::kExact, "exact"}}};

}  // namespace

double TypedValue(float value) {
  // One character more for the terminator, which WriteShortestText does not write and strtod
  // needs.
  char text[kShortestTextCapacity + 1];
  *WriteShortestText(text, value) = '\0';
  // strtod follows the C locale, so its decimal point must be '.'; with a comma, "0.3" would read
  // as 0.
  return std::strtod(text, nullptr);
}

Alternative AlternativeOf(const Test& test, Alternative requested) {
  return test.kind == TestKind::kBivariate ? Alternative::kTwoSided : requested;
}

bool HasMargin(Alternative alternative) {
  return alternative == Alternative::kNonInferior || alternative == Alternative::kEquivalent;
}

const char* Name(TestKind kind) {
  return NameIn(kTestKinds, kind);
}
const char* Name(Alternative alternative) {
  return NameIn(kAlternatives, alternative);
}
const char* Name(Method method) {
  return NameIn(kMethods, method);
}

const char* Name(Condition condition) {
  return condition == Condition::kX ? "X" : "Y";
}

std::optional<TestKind> TestKindNamed(std::string_view name) {
  return ValueIn(kTestKinds, name);
}
std::optional<Alternative> AlternativeNamed(std::string_view name) {
  return ValueIn(kAlternatives, name);
}
std::optional<Method> MethodNamed(std::string_view name) {
  return ValueIn(kMethods, name);
}

}  // namespace deruvive

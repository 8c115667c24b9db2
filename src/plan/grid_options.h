// The planning command's lists: sizes ("25,50,100" or "20:400:20", mixed
// freely), alpha levels and target powers ("0.01,0.05"), FPFs of the TPF
// test, test names and methods. Each parser returns the values or a message.
#pragma once

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "planning/planning.h"

namespace deruvive::plan {

template <class T>
struct Parsed {
  std::vector<T> values;
  std::string error;  // empty on success
};

// The values a list of fractions accepts, and how its messages say so.
struct FractionLimits {
  double lowest;      // the smallest value accepted
  double highest;     // the largest value accepted
  const char* range;  // "greater than 0 and less than 1"
};

// Every fraction of the open interval (0, 1).
inline constexpr FractionLimits kFractions{std::numeric_limits<double>::denorm_min(),
                                           1.0 - std::numeric_limits<double>::epsilon() / 2.0,
                                           "greater than 0 and less than 1"};
// Alpha levels and the FPFs of the TPF test: the report's arithmetic forms
// 1 - alpha / 2 and 1 - FPF in 32 bits, which cannot resolve a smaller value
// (below about 6E-8 it is 1, and the power 0 for any size).
inline constexpr FractionLimits kTestLevels{
    0.000001, 1.0 - std::numeric_limits<double>::epsilon() / 2.0, "from 0.000001 to below 1"};
// Target powers: the report's arithmetic holds a power in 32 bits, in which a
// target closer to 1 than 0.999999 is hardly told from 1.
inline constexpr FractionLimits kTargetPowers{std::numeric_limits<double>::denorm_min(), 0.999999,
                                              "greater than 0 and at most 0.999999"};

// Whole numbers of actually negative cases, 1 to 1000000, digits only.
Parsed<int> ParseSizes(const std::string& text);
// Numbers within `limits` (`what` names them in messages), each written in
// the one form of every number the programs read: digits, an optional
// leading minus sign, at most one decimal point.
Parsed<double> ParseFractions(const std::string& text, const std::string& what,
                              const FractionLimits& limits = kFractions);
// "bivariate", "area", "tpf" (the TPF test at each of `tpfFpfs`), "all".
Parsed<Test> ParseTests(const std::string& text, const std::vector<float>& tpfFpfs);
// "approx", "exact", "both".
Parsed<Method> ParseMethods(const std::string& text);
// "two-sided", "y-greater", "y-less".
Parsed<Alternative> ParseAlternative(const std::string& text);

// Keeps the first of the values with equal keys, in the order given, and for
// each value given more than once a note naming `flag` and the value (`name`
// of it). The keys seen are held in a set, so that a list of a million sizes
// takes no longer than sorting it.
template <class T, class Key, class Name>
void DropRepeats(std::vector<T>& values, const char* flag, Key key, Name name,
                 std::vector<std::string>& notes) {
  using KeyType = decltype(key(values.front()));
  std::set<KeyType> seen;
  std::set<std::string> noted;
  std::vector<T> kept;
  kept.reserve(values.size());
  for (const T& value : values) {
    const KeyType k = key(value);
    if (seen.insert(k).second) {
      kept.push_back(value);
      continue;
    }
    const std::string text = name(value);
    if (!noted.insert(text).second) continue;
    notes.push_back(std::string(flag) + " names " + text + " more than once; it is used once");
  }
  values = std::move(kept);
}

}  // namespace deruvive::plan

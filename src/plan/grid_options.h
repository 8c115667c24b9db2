// The planning command's lists: sizes ("25,50,100" or "20:400:20", mixed
// freely), alpha levels and target powers ("0.01,0.05"), FPFs of the TPF
// test, test names and methods. Each parser returns the values or a message.
#pragma once

#include <string>
#include <vector>

#include "model/design.h"
#include "vocabulary/vocabulary.h"

namespace deruvive::plan {

template <class T>
struct Parsed {
  std::vector<T> values;
  std::string error;  // empty on success
};

// The limits of the lists, defined with the design.
using model::FractionLimits;
using model::kFractions;
using model::kTargetPowers;
using model::kTestLevels;

// Whole numbers of actually negative cases, 1 to `largest` (1000000),
// digits only; `what` names a number in messages ("a whole number of cases").
Parsed<int> ParseSizes(const std::string& text, int largest = model::kLargestSearchedSize,
                       const std::string& what = "a whole number of cases");
// Numbers within `limits` (`what` names them in messages), each written in
// the one form of every number the programs read: digits, an optional
// leading minus sign, at most one decimal point.
Parsed<double> ParseFractions(const std::string& text, const std::string& what,
                              const FractionLimits& limits = kFractions);
// "bivariate", "area", "tpf", "all" (the three, in that order).
Parsed<TestKind> ParseTestKinds(const std::string& text);
// "approx", "exact", "both".
Parsed<Method> ParseMethods(const std::string& text);
// "two-sided", "y-greater", "y-less", "non-inferior", "equivalent".
Parsed<Alternative> ParseAlternative(const std::string& text);

using model::DropRepeats;

}  // namespace deruvive::plan

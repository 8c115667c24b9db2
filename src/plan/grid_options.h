// The planning command's lists: sizes ("25,50,100" or "20:400:20", mixed
// freely), alpha levels and target powers ("0.01,0.05"), FPFs of the TPF
// test, test names and methods. Each parser returns the values or a message.
#pragma once

#include <string>
#include <vector>

#include "planning/planning.h"

namespace deruvive::plan {

template <class T>
struct Parsed {
  std::vector<T> values;
  std::string error;  // empty on success
};

// Whole numbers of actually negative cases, 1 to 1000000.
Parsed<int> ParseSizes(const std::string& text);
// Numbers strictly between 0 and 1 (`what` names them in messages).
Parsed<double> ParseFractions(const std::string& text, const std::string& what);
// "bivariate", "area", "tpf" (the TPF test at each of `tpfFpfs`), "all".
Parsed<planning::TestChoice> ParseTests(const std::string& text, const std::vector<float>& tpfFpfs);
// "approx", "exact", "both".
Parsed<planning::Method> ParseMethods(const std::string& text);
// "two-sided", "y-greater", "y-less".
Parsed<planning::Sidedness> ParseSidedness(const std::string& text);

}  // namespace deruvive::plan

// THE design of a planning question: which tests, at which numbers of
// actually negative cases and alpha levels, by which methods, against which
// alternative, and the target powers of a size search; the report's own
// choices as defaults, and the limits every value is held to.
//
// MakeDesign forms the design from the values a caller parsed (the planner's
// flags): the TPF test at each of its FPFs, and each list without its
// repeated values, each repeat noted. The limits below are checked where the
// values are read, whose messages quote each value as it was written.
#pragma once

#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "vocabulary/vocabulary.h"

namespace deruvive::model {

// The largest number of actually negative cases a size search or a list of
// sizes takes.
inline constexpr int kLargestSearchedSize = 1000000;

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

// The report's six TPF-test FPFs, twelve numbers of negative cases and
// three alpha levels.
std::vector<float> ReportFpfs();
std::vector<int> ReportNegativeCases();
std::vector<double> ReportAlphas();
// Bivariate, area and the TPF test at the report's six FPFs.
std::vector<Test> ReportTests();

struct Design {
  std::vector<Test> tests = ReportTests();
  std::vector<int> negativeCases = ReportNegativeCases();
  std::vector<double> alphas = ReportAlphas();
  std::vector<Method> methods{Method::kApprox};
  Alternative alternative = Alternative::kTwoSided;  // of the area and TPF tests
  double margin = 0.0;               // of a margin alternative: on the natural scale, in [0, 1)
  std::vector<double> targets{0.8};  // of a size search
};

// The tests of `kinds` in order, the TPF test at each of `fpfs` in order.
std::vector<Test> TestsAt(const std::vector<TestKind>& kinds, const std::vector<float>& fpfs);

// The values of a design as a caller parsed them, each within its limits.
struct DesignValues {
  std::vector<TestKind> testKinds{TestKind::kBivariate, TestKind::kArea, TestKind::kTpf};
  std::vector<double> tpfFpfs;  // the FPFs of the TPF test, as written
  std::vector<double> alphas = ReportAlphas();
  std::vector<int> negativeCases = ReportNegativeCases();
  std::vector<Method> methods{Method::kApprox};
  Alternative alternative = Alternative::kTwoSided;
  double margin = 0.0;
  std::vector<double> targets{0.8};
};

// The names of the lists, for the notes ("--alpha").
struct DesignNames {
  std::string tests, tpfFpfs, alphas, sizes, targets;
};

// The design of `values`: the TPF test at each FPF held in 32 bits, in the
// order named; then each list without its repeated values, in the order
// FPFs, tests, alphas, sizes, targets, each repeat noted once in `notes`
// ("--alpha names 0.05 more than once; it is used once").
Design MakeDesign(const DesignValues& values, const DesignNames& names,
                  std::vector<std::string>& notes);

// Keeps the first of the values with equal keys, in the order given, and for
// each value given more than once a note naming `list` and the value (`name`
// of it). The keys seen are held in a set, so that a list of a million sizes
// takes no longer than sorting it.
template <class T, class Key, class Name>
void DropRepeats(std::vector<T>& values, const std::string& list, Key key, Name name,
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
    std::string note = list;
    note += " names " + text + " more than once; it is used once";
    notes.push_back(std::move(note));
  }
  values = std::move(kept);
}

}  // namespace deruvive::model

// Parses an arbitrary option value with one of the planning command's value
// parsers, chosen by the first byte: --sizes, the lists of fractions (--alpha,
// --tpf-fpf, --power, chosen by the second byte), --tests with the FPFs of
// --tpf-fpf ("FPFS|TESTS"), --method, --alternative and a merge group of the
// fit command. Checks what a value that parses must be: sizes 1 to 1000000
// and no more of them than there are sizes, fractions finite, within the
// limits of their list and equal to the decimal number written in the one
// number form, one test per name, a merge group a run of two or more ratings
// from 1 to 1000000.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ratings.h"
#include "fuzz_check.h"
#include "plan/grid_options.h"

namespace deruvive::fuzz {
namespace {

constexpr int kLargestSize = 1000000;
constexpr int kLargestRating = 1000000;

// Splits at every comma and keeps empty items, so "5,,7" gives three items, a trailing comma adds
// an empty one, and an empty text gives one empty item rather than none.
std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    // npos is the largest size_t, so min turns "no comma left" into the end of the text, which
    // ends the loop.
    const std::size_t end = std::min(text.find(',', at), text.size());
    items.push_back(text.substr(at, end - at));
    if (end == text.size()) return items;
    at = end + 1;
  }
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

void CheckSizes(const std::string& text) {
  const plan::Parsed<int> sizes = plan::ParseSizes(text);
  if (!sizes.error.empty()) return;
  Require(!sizes.values.empty(), "a size list holds a size");
  Require(sizes.values.size() <= static_cast<std::size_t>(kLargestSize),
          "a size list holds no more sizes than there are");
  for (const int n : sizes.values) Require(n >= 1 && n <= kLargestSize, "a size is 1 to 1000000");
  // A text with ':' need not give one size per item, so only plain comma lists are compared with
  // what was written.
  if (text.find(':') != std::string::npos) return;
  const std::vector<std::string> items = Items(text);
  Require(items.size() == sizes.values.size(), "one size per item");
  for (std::size_t i = 0; i < items.size(); ++i) {
    // Digits come first because strtol would also take leading blanks and a sign, and would stop
    // quietly at the first other character.
    Require(AllDigits(items[i]), "a size is written with digits only");
    Require(std::strtol(items[i].c_str(), nullptr, 10) == sizes.values[i],
            "a size is the number written");
  }
}

// The lists of fractions of the planning command, each with its limits.
struct FractionList {
  const char* what;
  const plan::FractionLimits* limits;
};
constexpr std::array<FractionList, 4> kFractionLists{{
    {"an alpha level", &plan::kTestLevels},
    {"an FPF", &plan::kTestLevels},
    {"a target power", &plan::kTargetPowers},
    {"a fraction", &plan::kFractions},
}};

// The first character picks the list by its remainder and the rest is the value: in "a0.05" the
// 'a' is 97, 97 % 4 is 1, and "0.05" is parsed as an FPF. An empty text has no character to pick
// with.
void CheckFractions(const std::string& text) {
  if (text.empty()) return;
  const FractionList& list =
      kFractionLists[static_cast<unsigned char>(text.front()) % kFractionLists.size()];
  const std::string values = text.substr(1);
  const plan::Parsed<double> fractions = plan::ParseFractions(values, list.what, *list.limits);
  if (!fractions.error.empty()) return;
  const std::vector<std::string> items = Items(values);
  Require(items.size() == fractions.values.size(), "one fraction per item");
  for (std::size_t i = 0; i < items.size(); ++i) {
    const double value = fractions.values[i];
    Require(std::isfinite(value), "a fraction is finite");
    Require(value > 0.0 && value < 1.0, "a fraction is between 0 and 1");
    Require(value >= list.limits->lowest && value <= list.limits->highest,
            "a fraction is within the limits of its list");
    // strtod also takes exponents, hexadecimal, a plus sign and leading blanks. With those
    // characters ruled out, the exact comparison below is with a plain decimal, and the parser
    // must arrive at the very same double.
    Require(items[i].find_first_not_of("0123456789.-") == std::string::npos,
            "a fraction is written with digits, a minus sign and a point only");
    const double written = std::strtod(items[i].c_str(), nullptr);
    Require(value == written, "a fraction is the number written");
  }
}

// For "0.1,0.2|area,tpf" the FPFs are 0.1 and 0.2 and the names "area,tpf", so 1 + 2 = 3 tests are
// expected. Without a '|' the names are empty, and the parser has to refuse them: Items would give
// one empty item, which names no test.
void CheckTests(const std::string& text) {
  const std::size_t bar = std::min(text.find('|'), text.size());
  const plan::Parsed<double> fpfs =
      plan::ParseFractions(text.substr(0, bar), "an FPF", plan::kTestLevels);
  if (!fpfs.error.empty()) return;
  std::vector<float> tpfFpfs;
  // Narrowed before TestsAt, so that the search below compares the same floats exactly.
  for (const double f : fpfs.values) tpfFpfs.push_back(static_cast<float>(f));
  const std::string names = bar < text.size() ? text.substr(bar + 1) : "";
  const plan::Parsed<TestKind> kinds = plan::ParseTestKinds(names);
  if (!kinds.error.empty()) return;
  const std::vector<Test> tests = model::TestsAt(kinds.values, tpfFpfs);
  std::size_t expected = 0;
  for (const std::string& item : Items(names)) {
    if (item == "bivariate" || item == "area") {
      expected += 1;
    } else if (item == "tpf") {
      expected += tpfFpfs.size();
    } else if (item == "all") {
      // "all" stands for bivariate, area and the TPF test at each FPF: four tests for two FPFs. A
      // name given twice counts twice.
      expected += 2 + tpfFpfs.size();
    } else {
      Require(false, "every test named is a test");
    }
  }
  Require(tests.size() == expected, "one test per name, the TPF test at each FPF");
  for (const Test& t : tests) {
    if (t.kind != TestKind::kTpf) continue;
    Require(std::find(tpfFpfs.begin(), tpfFpfs.end(), t.fpf) != tpfFpfs.end(),
            "the TPF test is at an FPF given");
  }
}

void CheckMethods(const std::string& text) {
  const plan::Parsed<Method> methods = plan::ParseMethods(text);
  if (!methods.error.empty()) return;
  // The whole text must be one of the three words, so a comma list such as "approx,exact" has to
  // be refused.
  Require(text == "approx" || text == "exact" || text == "both", "a method is named");
  Require(methods.values.size() == (text == "both" ? 2u : 1u), "both means both methods");
}

void CheckSidedness(const std::string& text) {
  const plan::Parsed<Alternative> alternative = plan::ParseAlternative(text);
  if (!alternative.error.empty()) return;
  Require(text == "two-sided" || text == "y-greater" || text == "y-less" ||
              text == "non-inferior" || text == "equivalent",
          "an alternative is named");
  Require(alternative.values.size() == 1, "one alternative");
  // Naming the value that was read must give back the text, which catches a word mapped to the
  // wrong alternative.
  Require(Name(alternative.values.front()) == text, "the alternative read is the one named");
}

void CheckRatingGroup(const std::string& text) {
  fit::RatingGroup group;
  if (!fit::ParseRatingGroup(text, group).empty()) return;
  // The size comes first, since front and back need a group that is not empty.
  Require(group.size() >= 2, "a merge joins two or more ratings");
  // Checking the two ends is enough, because the loop below proves that the ratings rise by one
  // from first to last.
  Require(group.front() >= 1 && group.back() <= kLargestRating, "a merged rating is 1 to 1000000");
  for (std::size_t i = 1; i < group.size(); ++i) {
    Require(group[i] - group[i - 1] == 1, "a merge joins consecutive ratings");
  }
}

}  // namespace
}  // namespace deruvive::fuzz

// The first byte modulo 6 picks the check, so the characters '0' to '5' (48 to 53) pick cases 0 to
// 5, and the input "05,10" checks the size list "5,10". A value the parser refuses is a normal
// outcome; only a broken property ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace deruvive::fuzz;
  if (size == 0) return 0;
  // Built from pointer and length, so zero bytes in the input reach the parsers too.
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 6) {
    case 0:
      CheckSizes(text);
      break;
    case 1:
      CheckFractions(text);
      break;
    case 2:
      CheckTests(text);
      break;
    case 3:
      CheckMethods(text);
      break;
    case 4:
      CheckSidedness(text);
      break;
    default:
      CheckRatingGroup(text);
      break;
  }
  return 0;
}

#include "plan/grid_options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "input/number_word.h"

namespace deruvive::plan {
namespace {

std::vector<std::string> Items(const std::string& text) {
  std::vector<std::string> items;
  std::size_t at = 0;
  for (;;) {
    const std::size_t end = text.find(',', at);
    items.push_back(text.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return items;
}

// Digits only.
bool WholeNumber(std::string_view text, int& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return false;
  const auto* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  return ec == std::errc() && ptr == end;
}

// A number of the one form, read in 64 bits (an exponent, a plus sign, "inf"
// or "nan" are not of the form).
// strtod rather than a floating-point std::from_chars, which some standard
// libraries (the WebAssembly build's) lack: both round correctly, and the
// form checked first leaves strtod no locale, exponent or hexadecimal to
// read. A value out of range (ERANGE) is no number, as from_chars says.
bool RealNumber(const std::string& text, double& value) {
  if (!HasNumberForm(text)) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return errno == 0 && end == text.c_str() + text.size() && std::isfinite(value);
}

// No list needs more sizes than there are different sizes; a longer one
// would only hold repeats, and its memory would grow with every range typed.
constexpr int kMostSizes = model::kLargestSearchedSize;

std::string TooManySizes() {
  return "the list holds more than " + std::to_string(kMostSizes) + " sizes";
}

bool ValidSize(int n, int largest) {
  return n >= 1 && n <= largest;
}

// "from:to:step" appended to `sizes`; an error text or "".
std::string AppendRange(const std::string& item, int largest, std::vector<int>& sizes) {
  const std::size_t first = item.find(':');
  const std::size_t second = item.find(':', first + 1);
  int from = 0;
  int to = 0;
  int step = 0;
  if (second == std::string::npos || !WholeNumber(item.substr(0, first), from) ||
      !WholeNumber(item.substr(first + 1, second - first - 1), to) ||
      !WholeNumber(item.substr(second + 1), step)) {
    return "'" + item + "' is not a range FROM:TO:STEP of whole numbers";
  }
  if (!ValidSize(from, largest) || !ValidSize(to, largest) || step < 1 || to < from) {
    return "'" + item + "' must run upwards from 1 to " + std::to_string(largest) +
           " with a step of 1 or more";
  }
  const int count = (to - from) / step + 1;
  if (count > kMostSizes - static_cast<int>(sizes.size())) return TooManySizes();
  for (int n = from;; n += step) {
    sizes.push_back(n);
    if (to - n < step) break;  // the next step would pass `to` (or overflow)
  }
  return "";
}

}  // namespace

Parsed<int> ParseSizes(const std::string& text, int largest, const std::string& what) {
  Parsed<int> parsed;
  for (const std::string& item : Items(text)) {
    if (item.find(':') != std::string::npos) {
      parsed.error = AppendRange(item, largest, parsed.values);
      if (!parsed.error.empty()) return parsed;
      continue;
    }
    int n = 0;
    if (!WholeNumber(item, n) || !ValidSize(n, largest)) {
      parsed.error = "'" + item + "' is not ";
      parsed.error += what + " from 1 to " + std::to_string(largest);
      return parsed;
    }
    if (parsed.values.size() >= static_cast<std::size_t>(kMostSizes)) {
      parsed.error = TooManySizes();
      return parsed;
    }
    parsed.values.push_back(n);
  }
  return parsed;
}

Parsed<double> ParseFractions(const std::string& text, const std::string& what,
                              const FractionLimits& limits) {
  Parsed<double> parsed;
  for (const std::string& item : Items(text)) {
    double value = 0.0;
    if (!RealNumber(item, value)) {
      parsed.error = "'" + item +
                     "' is not a number written with digits, an optional leading minus sign and "
                     "at most one decimal point";
      return parsed;
    }
    if (!(value >= limits.lowest && value <= limits.highest)) {
      parsed.error = "'" + item + "' is not ";
      parsed.error += what;
      parsed.error += " ";
      parsed.error += limits.range;
      return parsed;
    }
    parsed.values.push_back(value);
  }
  return parsed;
}

Parsed<TestKind> ParseTestKinds(const std::string& text) {
  Parsed<TestKind> parsed;
  for (const std::string& item : Items(text)) {
    if (item == "all") {
      parsed.values.insert(parsed.values.end(),
                           {TestKind::kBivariate, TestKind::kArea, TestKind::kTpf});
    } else if (const std::optional<TestKind> kind = TestKindNamed(item)) {
      parsed.values.push_back(*kind);
    } else {
      parsed.error = "'" + item + "' is not a test: use bivariate, area, tpf or all";
      return parsed;
    }
  }
  return parsed;
}

Parsed<Method> ParseMethods(const std::string& text) {
  Parsed<Method> parsed;
  if (text == "both") {
    parsed.values = {Method::kApprox, Method::kExact};
  } else if (const std::optional<Method> method = MethodNamed(text)) {
    parsed.values.push_back(*method);
  } else {
    parsed.error = "'" + text + "' is not a method: use approx, exact or both";
  }
  return parsed;
}

Parsed<Alternative> ParseAlternative(const std::string& text) {
  Parsed<Alternative> parsed;
  if (const std::optional<Alternative> alternative = AlternativeNamed(text)) {
    parsed.values.push_back(*alternative);
  } else {
    parsed.error = "'" + text +
                   "' is not an alternative: use two-sided, y-greater, y-less, non-inferior or "
                   "equivalent";
  }
  return parsed;
}

}  // namespace deruvive::plan

/*
 * Turns the --vary options into lists of values and numbers the combinations of those values.
 * Parsing takes one option at a time: the list is split at commas, ranges are expanded to decimal
 * texts, each text becomes a setting, and repeats are dropped; clashes and the total count are
 * checked once all options are read. No combination is stored: a scenario is just an index, from
 * which its settings, texts, flags and label are worked out on demand. This relies on `values` and
 * `texts` of a quantity staying parallel and non-empty.
 */
#include "plan/scenarios.h"

#include <cstdint>
#include <optional>
#include <string_view>

#include "input/number_word.h"
#include "model/design.h"
#include "plan/grid_options.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::plan {
namespace {

using model::Quantity;

// Empty items are kept, so "0.7,,0.8" gives three items and an empty text gives one; the result is
// never empty, and the number checks see each gap.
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

// A decimal of the one number form as a whole number of 10^-`decimals`
// units; false when it is no such number or too large to count in 64 bits.
bool ScaledDecimal(std::string_view text, int decimals, std::int64_t& units) {
  // The digit loops below subtract '0' without looking at the character, so they depend on this
  // check.
  if (!HasNumberForm(text)) return false;
  const bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view{} : text.substr(point + 1);
  // At most 9 whole digits, and at most 9 decimals as DecimalRange allows, keep the value below
  // 10^18, which 64 bits hold.
  if (whole.size() > 9 || fraction.size() > static_cast<std::size_t>(decimals)) return false;
  std::int64_t value = 0;
  for (const char c : whole) value = value * 10 + (c - '0');
  // Missing decimals count as zeros: "-1.5" with 2 decimals goes 1, 15, 150 and ends as -150.
  for (int i = 0; i < decimals; ++i) {
    const std::size_t at = static_cast<std::size_t>(i);
    value = value * 10 + (at < fraction.size() ? fraction[at] - '0' : 0);
  }
  units = negative ? -value : value;
  return true;
}

int DecimalsOf(std::string_view text) {
  const std::size_t point = text.find('.');
  return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

// `units` of 10^-`decimals` as the shortest decimal text.
std::string DecimalText(std::int64_t units, int decimals) {
  const bool negative = units < 0;
  std::string digits = std::to_string(negative ? -units : units);
  // Zeros in front leave at least one digit before the point: 5 with 2 decimals becomes "005",
  // then "0.05".
  if (static_cast<int>(digits.size()) <= decimals) {
    digits.insert(0, static_cast<std::size_t>(decimals) + 1 - digits.size(), '0');
  }
  std::string text = digits.substr(0, digits.size() - static_cast<std::size_t>(decimals));
  std::string fraction = digits.substr(digits.size() - static_cast<std::size_t>(decimals));
  while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
  if (!fraction.empty()) text += "." + fraction;
  return (negative && text != "0" ? "-" : "") + text;
}

// A prevalence the ratio's 32 bits hold with room, as --prevalence takes it.
constexpr model::FractionLimits kPrevalences{0.000001, 0.999999, "from 0.000001 to 0.999999"};

// The setting of `quantity` typed as `text`, or an error text.
std::optional<model::Setting> SettingOf(Quantity quantity, const std::string& text,
                                        std::string& error) {
  model::Setting setting{quantity, 0.0, 0.0f};
  if (quantity == Quantity::kAucX || quantity == Quantity::kAucY ||
      quantity == Quantity::kPrevalence) {
    const bool area = quantity != Quantity::kPrevalence;
    const Parsed<double> parsed =
        ParseFractions(text, area ? "an area under the ROC curve" : "a prevalence",
                       area ? model::kFractions : kPrevalences);
    if (!parsed.error.empty()) {
      error = parsed.error;
      return std::nullopt;
    }
    setting.decimal = parsed.values.front();
    setting.single = static_cast<float>(setting.decimal);
    return setting;
  }
  // The remaining quantities are checked for number form only; whether the model accepts the value
  // is not decided here. The decimal is derived from the parsed single, the reverse of the branch
  // above.
  const NumberWord word = ParseNumberWord(text);
  if (!word.valid) {
    error = "'" + text +
            "' is not a number written with digits, an optional leading minus sign and at most "
            "one decimal point";
    return std::nullopt;
  }
  setting.single = word.value;
  setting.decimal = TypedValue(word.value);
  return setting;
}

// The values of one list: numbers and ranges, mixed freely.
std::vector<std::string> ListTexts(const std::string& list, std::string& error) {
  std::vector<std::string> texts;
  for (const std::string& item : Items(list)) {
    if (item.find(':') == std::string::npos) {
      texts.push_back(item);
      continue;
    }
    std::vector<std::string> range = DecimalRange(item, error);
    // This test needs `error` to be empty on entry, or a good range would be dropped.
    if (!error.empty()) return {};
    texts.insert(texts.end(), range.begin(), range.end());
    // Ranges that pass one by one can add up: two of 6000 values each are refused at the second.
    // Repeats still count at this point.
    if (texts.size() > kMostScenarios) {
      error = "the list holds more than " + std::to_string(kMostScenarios) + " values";
      return {};
    }
  }
  return texts;
}

model::PlanError VaryError(const std::string& message) {
  return model::BadInput("--vary", message);
}

// Two quantities that set the same value of the model.
std::optional<model::PlanError> Clash(const std::vector<VariedQuantity>& varied) {
  const auto has = [&varied](Quantity q) {
    for (const VariedQuantity& v : varied) {
      if (v.quantity == q) return true;
    }
    return false;
  };
  struct Pair {
    Quantity first, second;
    const char* what;
  };
  // The order of the options does not matter, as both names are looked up among all the varied
  // quantities. Only the first clash found is reported.
  for (const Pair& p : {Pair{Quantity::kAucX, Quantity::kAX, "'A' of X"},
                        Pair{Quantity::kAucY, Quantity::kAY, "'A' of Y"},
                        Pair{Quantity::kRatio, Quantity::kPrevalence, "the ratio"}}) {
    if (has(p.first) && has(p.second)) {
      return VaryError(std::string(model::Name(p.first)) + " and " + model::Name(p.second) +
                       " both set " + p.what + "; vary one of them");
    }
  }
  return std::nullopt;
}

// The refusal of more than kMostScenarios scenarios, with their count and
// its factors: "the request gives 12000 scenarios (10 auc-y values x 1200
// b-y values), more than 10000; vary fewer values".
std::optional<model::PlanError> TooManyScenarios(const Scenarios& scenarios) {
  std::uint64_t product = 1;
  bool overflow = false;
  std::string factors;
  for (const VariedQuantity& v : scenarios.varied) {
    // After an overflow the || skips further multiplication, but the loop goes on so that the
    // message can list every factor.
    overflow = overflow || __builtin_mul_overflow(product, v.values.size(), &product);
    factors += (factors.empty() ? "" : " x ") + std::to_string(v.values.size()) + " " +
               model::Name(v.quantity) + (v.values.size() == 1 ? " value" : " values");
  }
  if (!overflow && product <= kMostScenarios) return std::nullopt;
  const std::string count = overflow ? "more than 18446744073709551615" : std::to_string(product);
  return VaryError("the request gives " + count + " scenarios (" + factors + "), more than " +
                   std::to_string(kMostScenarios) + "; vary fewer values");
}

}  // namespace

std::vector<std::string> DecimalRange(const std::string& item, std::string& error) {
  const std::size_t first = item.find(':');
  // Without any colon `first` is npos and first + 1 wraps to 0; the search fails again, and the
  // check for exactly two colons refuses the item.
  const std::size_t second = item.find(':', first + 1);
  const std::string bad = "'" + item + "' is not a range FROM:TO:STEP of numbers";
  if (second == std::string::npos || item.find(':', second + 1) != std::string::npos) {
    error = bad;
    return {};
  }
  const std::string parts[3] = {item.substr(0, first), item.substr(first + 1, second - first - 1),
                                item.substr(second + 1)};
  int decimals = 0;
  // All three parts are counted in the finest unit among them, so that they add as integers with
  // no rounding: 0.1:0.3:0.05 becomes 10, 30 and 5 hundredths.
  for (const std::string& p : parts) decimals = std::max(decimals, DecimalsOf(p));
  std::int64_t from = 0;
  std::int64_t to = 0;
  std::int64_t step = 0;
  if (decimals > 9 || !ScaledDecimal(parts[0], decimals, from) ||
      !ScaledDecimal(parts[1], decimals, to) || !ScaledDecimal(parts[2], decimals, step)) {
    error = bad;
    return {};
  }
  // A step of 0 would never end the loop below. Equal ends are allowed and give one value.
  if (step <= 0 || to < from) {
    error = "'" + item + "' must run upwards with a step above 0";
    return {};
  }
  // The range has one value more than this quotient: 0:9999:1 gives 9999 and passes with 10000
  // values, 0:10000:1 is refused.
  if ((to - from) / step >= static_cast<std::int64_t>(kMostScenarios)) {
    error = "'" + item + "' gives more than " + std::to_string(kMostScenarios) + " values";
    return {};
  }
  std::vector<std::string> texts;
  // The upper end is included only when a step lands on it: 0:1:0.4 gives 0, 0.4 and 0.8.
  for (std::int64_t v = from; v <= to; v += step) texts.push_back(DecimalText(v, decimals));
  return texts;
}

std::size_t Scenarios::count() const {
  std::size_t n = 1;
  // ParseScenarios has already refused products above kMostScenarios, so its results cannot
  // overflow here. With nothing varied the count is 1.
  for (const VariedQuantity& v : varied) n *= v.values.size();
  return n;
}

std::vector<model::Setting> Scenarios::SettingsOf(std::size_t index) const {
  std::vector<model::Setting> settings(varied.size());
  // The index is read as a number whose digits are positions in the lists, the last list being the
  // lowest digit. With lists of 2 and 3 values, index 4 gives 4 % 3 = 1, then 4 / 3 = 1 and 1 % 2
  // = 1: the second value of both. An index of count() or more wraps round without an error.
  for (std::size_t k = varied.size(); k-- > 0;) {
    const std::size_t n = varied[k].values.size();
    settings[k] = varied[k].values[index % n];
    index /= n;
  }
  return settings;
}

std::vector<std::string> Scenarios::TextsOf(std::size_t index) const {
  std::vector<std::string> texts(varied.size());
  // Must decode the index exactly as SettingsOf does, or labels and flags would name other values
  // than the model uses.
  for (std::size_t k = varied.size(); k-- > 0;) {
    const std::size_t n = varied[k].values.size();
    texts[k] = varied[k].texts[index % n];
    index /= n;
  }
  return texts;
}

std::string Scenarios::FlagsOf(std::size_t index) const {
  const std::vector<std::string> texts = TextsOf(index);
  std::string flags;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    flags += " --vary " + std::string(model::Name(varied[k].quantity)) + "=" + texts[k];
  }
  return flags;
}

std::string Scenarios::LabelOf(std::size_t index) const {
  const std::vector<std::string> texts = TextsOf(index);
  std::string label;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    label += (k == 0 ? "" : ", ") + std::string(model::Name(varied[k].quantity)) + "=" + texts[k];
  }
  return label;
}

model::Result<Scenarios> ParseScenarios(const std::vector<std::string>& specs,
                                        std::vector<std::string>& notes) {
  Scenarios scenarios;
  for (const std::string& spec : specs) {
    const std::size_t equals = spec.find('=');
    const std::string name = spec.substr(0, equals);
    const std::optional<Quantity> quantity = model::QuantityNamed(name);
    // Both tests are needed: without '=' the name is the whole option, so a bare "ratio" would
    // still be a known quantity.
    if (equals == std::string::npos || !quantity) {
      return VaryError("'" + spec +
                       "' is not NAME=LIST with NAME one of auc-x, auc-y, a-x, a-y, b-x, b-y, "
                       "r-negative, r-positive, ratio, prevalence");
    }
    for (const VariedQuantity& v : scenarios.varied) {
      if (v.quantity == *quantity) {
        return VaryError(name + " is varied twice; give all its values in one list");
      }
    }
    std::string error;
    std::vector<std::string> texts = ListTexts(spec.substr(equals + 1), error);
    VariedQuantity varied{*quantity, {}, {}};
    // Stops at the first bad value, and does not start when the list itself failed, so the message
    // tells of the earliest fault.
    for (std::size_t i = 0; error.empty() && i < texts.size(); ++i) {
      if (const auto setting = SettingOf(*quantity, texts[i], error)) {
        varied.values.push_back(*setting);
      }
    }
    if (!error.empty()) {
      std::string message = name + ": ";
      message += error;
      return VaryError(message);
    }
    // Each value as the outputs print it: the shortest decimal it reads as.
    for (const model::Setting& setting : varied.values) {
      varied.texts.push_back(ShortestText(setting.decimal));
    }
    // Values equal as the model holds them are one scenario.
    std::vector<std::size_t> order(varied.values.size());
    // Repeats are dropped from a list of indices, so that one pass decides for values and texts
    // together and the pairs stay aligned.
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    model::DropRepeats(
        order, "--vary " + name, [&varied](std::size_t i) { return varied.values[i].decimal; },
        [&varied](std::size_t i) { return varied.texts[i]; }, notes);
    VariedQuantity kept{*quantity, {}, {}};
    for (const std::size_t i : order) {
      kept.values.push_back(varied.values[i]);
      kept.texts.push_back(varied.texts[i]);
    }
    scenarios.varied.push_back(std::move(kept));
  }
  // Waits until all options are read, since either quantity of a clashing pair may come first.
  if (auto clash = Clash(scenarios.varied)) return *clash;
  // Counts what is left after repeats are dropped: "0.8,0.80" adds a factor of 1, not 2.
  if (auto tooMany = TooManyScenarios(scenarios)) return *tooMany;
  return scenarios;
}

}  // namespace deruvive::plan

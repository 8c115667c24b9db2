#include "plan/flag_reader.h"

#include <charconv>
#include <cstddef>
#include <type_traits>
#include <utility>
#include <variant>

#include "input/number_word.h"

namespace deruvive::plan {
namespace {

// "'a', 'b'"
std::string QuotedList(const std::vector<std::string>& items) {
  std::string list;
  for (const std::string& item : items) list += (list.empty() ? "'" : ", '") + item + "'";
  return list;
}

bool TakesValue(FlagKind kind) {
  return kind != FlagKind::kSwitch;
}

bool TakesOnce(FlagKind kind) {
  return kind != FlagKind::kSwitch && kind != FlagKind::kRepeatable;
}

// The values a flag was given, in the order given: one for each time, ""
// each time for a switch.
struct Given {
  std::vector<std::vector<std::string>> values;  // by the flag's place in its table
  std::vector<std::string> extras;               // unknown flags, and words no flag took
};

// A word that no flag takes: the command's argument when it is still free,
// else an extra, as the option library places a free word.
void PlaceWord(const std::string& word, const std::vector<FlagEntry>& table, Given& given) {
  if (!IsFlagWord(word)) {
    for (std::size_t i = 0; i < table.size(); ++i) {
      if (table[i].kind == FlagKind::kArgument && given.values[i].empty()) {
        given.values[i].push_back(word);
        return;
      }
    }
  }
  given.extras.push_back(word);
}

void Store(const FlagEntry& flag, std::vector<std::string>& values, CommandOptions& into) {
  std::visit(
      [&](auto* field) {
        using Field = std::remove_pointer_t<decltype(field)>;
        if constexpr (std::is_same_v<Field, bool>) {
          *field = true;
        } else if constexpr (std::is_same_v<Field, int>) {
          int n = 0;
          const std::string& text = values.back();
          std::from_chars(text.data(), text.data() + text.size(), n);
          *field = n;
        } else if constexpr (std::is_same_v<Field, std::vector<std::string>>) {
          *field = std::move(values);
        } else {
          *field = std::move(values.back());
        }
      },
      flag.field(into));
}

model::PlanError Refused(std::string message, std::string_view command) {
  return model::BadInput("", std::move(message) + OptionsHint(command));
}

}  // namespace

std::string ValueFault(const FlagEntry& flag, std::string& value) {
  if (flag.kind == FlagKind::kWholeNumber) {
    const std::string range = std::to_string(flag.least) + " to " + std::to_string(flag.most);
    if (value.empty()) return "the value given is empty; give a whole number from " + range;
    long long n = 0;
    const char* end = value.data() + value.size();
    const bool digits = value.find_first_not_of("0123456789") == std::string::npos;
    const auto [ptr, ec] = std::from_chars(value.data(), end, n);
    if (!digits || ec != std::errc() || ptr != end || n < flag.least || n > flag.most) {
      return "'" + value + "' is not a whole number from " + range;
    }
    value = std::to_string(n);
    return "";
  }
  if (flag.nonEmpty && value.empty()) return "the value given is empty";
  return "";
}

bool IsFlagWord(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && !ParseNumberWord(word).valid;
}

std::string UnexpectedWords(const std::vector<std::string>& extras) {
  for (const std::string& word : extras) {
    if (IsFlagWord(word)) return "unknown option " + word;
  }
  return std::string(extras.size() == 1 ? "unexpected argument " : "unexpected arguments ") +
         QuotedList(extras) +
         ": each command reads one file, and a list is one value with commas, as in --sizes "
         "25,50,100";
}

std::string OptionsHint(std::string_view command) {
  if (command.empty()) return " (deruvive-plan --help lists the commands)";
  return " (deruvive-plan " + std::string(command) + " --help lists the options)";
}

std::optional<model::PlanError> ReadFlags(std::string_view command, const GivenFlags& flags,
                                          CommandOptions& into) {
  const std::vector<FlagEntry>& table = *FlagTableOf(command);
  Given given;
  given.values.resize(table.size());
  // As the command line reads them: the argument first, then the flags,
  // a flag that needs a value and has no word left refused at once.
  for (const GivenFlag& flag : flags) {
    if (!flag.name.empty()) continue;
    for (const std::string& word : flag.words) PlaceWord(word, table, given);
  }
  std::vector<const GivenFlag*> named;
  for (const GivenFlag& flag : flags) {
    if (!flag.name.empty()) named.push_back(&flag);
  }
  for (std::size_t f = 0; f < named.size(); ++f) {
    const GivenFlag& flag = *named[f];
    const std::string name = "--" + flag.name;
    const FlagEntry* entry = FindFlag(table, name);
    const std::vector<std::string>* rest = &flag.words;  // the words left for others
    std::size_t taken = 0;
    if (entry == nullptr || entry->kind == FlagKind::kArgument) {
      given.extras.push_back(name);
    } else if (!TakesValue(entry->kind)) {
      given.values[static_cast<std::size_t>(entry - table.data())].emplace_back();
    } else if (!flag.words.empty()) {
      given.values[static_cast<std::size_t>(entry - table.data())].push_back(flag.words.front());
      taken = 1;
    } else if (f + 1 < named.size()) {
      // The command line's next word is the next flag, which a flag that
      // needs a value takes as its value, as the option library reads it.
      ++f;
      given.values[static_cast<std::size_t>(entry - table.data())].push_back("--" + named[f]->name);
      rest = &named[f]->words;
    } else {
      return Refused(name + " needs a value", command);
    }
    for (std::size_t w = taken; w < rest->size(); ++w) PlaceWord((*rest)[w], table, given);
  }
  // Then each flag given, in the table's order: its values by its rule,
  // then how often it was given.
  for (std::size_t i = 0; i < table.size(); ++i) {
    std::vector<std::string>& values = given.values[i];
    if (values.empty()) continue;
    const FlagEntry& flag = table[i];
    if (TakesValue(flag.kind)) {
      for (std::string& value : values) {
        if (std::string fault = ValueFault(flag, value); !fault.empty()) {
          return Refused(std::string(flag.name) + ": " + fault, command);
        }
      }
    }
    if (TakesOnce(flag.kind) && values.size() > 1) {
      return Refused(std::string(flag.name) + " is given " + std::to_string(values.size()) +
                         " times; give it once",
                     command);
    }
    Store(flag, values, into);
  }
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i].required && given.values[i].empty()) {
      return Refused("the " + std::string(table[i].name) + " argument is missing", command);
    }
  }
  if (!given.extras.empty()) return Refused(UnexpectedWords(given.extras), command);
  return std::nullopt;
}

}  // namespace deruvive::plan

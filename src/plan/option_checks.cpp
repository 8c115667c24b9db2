/*
 * Rewords the errors of the CLI11 option library as one-line messages of this program. The type of
 * the error picks a helper, which recognises the library's English text and builds a new sentence
 * from its parts; text it does not recognise passes through unchanged. A hint at the fitting help
 * is then added.
 */
#include "plan/option_checks.h"

#include <string_view>
#include <vector>

#include "plan/flag_reader.h"

namespace deruvive::plan {
namespace {

// The text of the option library's message after "NAME: ", and NAME.
bool SplitNamed(const std::string& what, std::string& name, std::string& rest) {
  // Splits at the first ": "; without one, `name` and `rest` are left as they were.
  const std::size_t colon = what.find(": ");
  if (colon == std::string::npos) return false;
  name = what.substr(0, colon);
  rest = what.substr(colon + 2);
  return true;
}

std::string Extras(const CLI::App& app) {
  // The true makes the library gather leftover words from subcommands as well.
  return UnexpectedWords(app.remaining(true));
}

std::string Mismatch(const std::string& what) {
  std::string name;
  std::string rest;
  if (!SplitNamed(what, name, rest)) return what;
  // Tested before " required ", which this text contains too. "--r: At Most 1 required but
  // received 2" becomes "--r is given 2 times; give it once".
  const std::string atMost = "At Most 1 required but received ";
  if (rest.rfind(atMost, 0) == 0) {
    return name + " is given " + rest.substr(atMost.size()) + " times; give it once";
  }
  if (rest.find(" required ") != std::string::npos) return name + " needs a value";
  return what;
}

std::string Required(const std::string& what) {
  if (what == "A subcommand is required") return "give a command: power, size, fit or simulate";
  const std::string suffix = " is required";
  // The length test keeps the subtraction from wrapping below zero. "STUDY is required" becomes
  // "the STUDY argument is missing".
  if (what.size() > suffix.size() &&
      what.compare(what.size() - suffix.size(), suffix.size(), suffix) == 0) {
    return "the " + what.substr(0, what.size() - suffix.size()) + " argument is missing";
  }
  return what;
}

std::string Conversion(const std::string& what) {
  const std::string prefix = "Could not convert: ";
  if (what.rfind(prefix, 0) == 0) {
    const std::string rest = what.substr(prefix.size());
    // "Could not convert: --seed = abc" becomes "--seed: 'abc' is not a value it takes".
    const std::size_t equals = rest.find(" = ");
    if (equals != std::string::npos) {
      return rest.substr(0, equals) + ": '" + rest.substr(equals + 3) + "' is not a value it takes";
    }
  }
  std::string name;
  std::string rest;
  if (SplitNamed(what, name, rest)) return name + " is a switch and takes no value";
  return what;
}

// The help that lists the options of the command line: the subcommand's, if
// one was named.
std::string HelpHint(const CLI::App& app) {
  const std::vector<CLI::App*> named = app.get_subcommands();
  return OptionsHint(named.empty() ? "" : named.front()->get_name());
}

}  // namespace

std::string ParseErrorMessage(const CLI::ParseError& error, const CLI::App& app) {
  const std::string what = error.what();
  // Error types not tested below keep the library's own words.
  std::string message = what;
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    message = Extras(app);
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr) {
    message = Mismatch(what);
  } else if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    message = Required(what);
  } else if (dynamic_cast<const CLI::ConversionError*>(&error) != nullptr) {
    message = Conversion(what);
  }
  return message + HelpHint(app);
}

}  // namespace deruvive::plan

/*
 * Turns a flag table into CLI11 options that write straight into a CommandOptions. NamedBy first
 * collects the flag names in argv, then AddFlags registers those entries with their help and
 * rules. CLI11 stores the values only when it parses later, so `options` must stay in place until
 * then.
 */
#include "plan/flag_registration.h"

#include <algorithm>
#include <string>
#include <variant>

#include "plan/flag_help.h"
#include "plan/flag_reader.h"

namespace deruvive::plan {
namespace {

// The flag's rule as a CLI11 check, which may rewrite the value (a whole
// number in plain decimal).
CLI::Validator RuleOf(const FlagEntry& flag) {
  return CLI::Validator([flag](std::string& value) { return ValueFault(flag, value); }, "");
}

CLI::Option* Added(CLI::App& app, const FlagEntry& flag, const std::string& help,
                   CommandOptions& options) {
  const std::string name(flag.name);
  return std::visit(
      [&](auto* field) -> CLI::Option* {
        if constexpr (std::is_same_v<decltype(field), bool*>) {
          return app.add_flag(name, *field, help);
        } else {
          return app.add_option(name, *field, help);
        }
      },
      flag.field(options));
}

// The argument has no "--" name to find in argv, so it is registered whatever was typed.
bool Named(const NamedFlags& named, const FlagEntry& flag) {
  return named.all || flag.kind == FlagKind::kArgument ||
         std::find(named.names.begin(), named.names.end(), flag.name) != named.names.end();
}

}  // namespace

NamedFlags NamedBy(int argc, char** argv) {
  NamedFlags named{false, {}};
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == "-h" || word.substr(0, 6) == "--help") return {};
    if (word.size() > 2 && word.substr(0, 2) == "--") {
      // Without '=' find gives npos and the whole word stays; "--sizes=25,50" gives "--sizes". The
      // views point into argv.
      named.names.push_back(word.substr(0, word.find('=')));
    }
  }
  return named;
}

void AddFlags(CLI::App& app, std::string_view command, CommandOptions& options,
              const NamedFlags& named) {
  for (const FlagEntry& flag : *FlagTableOf(command)) {
    if (!Named(named, flag)) continue;
    const FlagHelp* help = HelpOf(command, flag.name);
    CLI::Option* option = Added(app, flag, help != nullptr ? help->text : "", options);
    if (flag.required) option->required();
    if (help != nullptr && !help->typeName.empty()) option->type_name(help->typeName);
    if (flag.kind == FlagKind::kRepeatable) {
      if (flag.oneValueEach) option->expected(1);
      // A vector option would otherwise also take the words after its value. take_all then keeps a
      // second --merge-x, which expected(1) alone would refuse.
      option->allow_extra_args(false);
      if (flag.oneValueEach) option->take_all();
    }
    if (flag.showsDefault) option->capture_default_str();
    if (flag.kind == FlagKind::kWholeNumber) {
      // transform keeps the rewritten text, so "010" is converted as "10"; check would drop the
      // rewrite.
      option->transform(RuleOf(flag));
    } else if (flag.nonEmpty) {
      option->check(RuleOf(flag));
    }
  }
}

}  // namespace deruvive::plan

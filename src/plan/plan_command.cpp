#include "plan/plan_command.h"

#include <CLI/CLI.hpp>
#include <array>
#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "plan/command_options.h"
#include "plan/command_run.h"
#include "plan/flag_help.h"
#include "plan/flag_registration.h"
#include "plan/option_checks.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

// The subcommands' names and help lines, in the order --help lists them.
struct SubcommandTitle {
  const char* name;
  const char* description;
};
constexpr std::array<SubcommandTitle, 5> kSubcommandTitles{{
    {"power", "power of the tests for any study sizes and alpha levels"},
    {"size", "the smallest study whose power reaches a target"},
    {"fit", "fit the model to the ratings of a pilot study"},
    {"simulate", "check the predicted power by simulated studies, fitted and tested"},
    {"detectable", "the smallest difference of Y from X that each size detects with the power"},
}};

const char* DescriptionOf(std::string_view name) {
  for (const SubcommandTitle& t : kSubcommandTitles) {
    if (name == t.name) return t.description;
  }
  return "";
}

// Which subcommands a command line needs built with their options. Building
// every option of all five is most of a short run (some 0.3 ms of about 1 ms:
// bench/startup.sh), and CLI11 builds them before it reads a word. A line
// whose first word names a subcommand parses that one's options alone (CLI11
// takes one subcommand, and the others' names then read as words of it),
// and --help or an empty line show at most the subcommands' names and help
// lines. Any other line may name a subcommand later (--help power) and builds
// them all.
struct SubcommandsNeeded {
  bool all = true;
  std::string_view only;  // without `all`: the one built whole, or "" for none
};

SubcommandsNeeded NeededBy(int argc, char** argv) {
  if (argc < 2) return {false, ""};
  const std::string_view first = argv[1];
  for (const SubcommandTitle& t : kSubcommandTitles) {
    if (first == t.name) return {false, first};
  }
  if (argc == 2 && (first == "--help" || first == "-h")) return {false, ""};
  return {};
}

// A subcommand known by its name and help line only: never parsed.
CLI::App* TitleOnly(CLI::App& app, std::string_view name) {
  return app.add_subcommand(std::string(name), DescriptionOf(name));
}

// A subcommand with the flags of its table that the command line names, and
// its help.
CLI::App* AddSubcommand(CLI::App& app, std::string_view name, CommandOptions& options,
                        const NamedFlags& named) {
  CLI::App* subcommand = app.add_subcommand(std::string(name), DescriptionOf(name));
  AddFlags(*subcommand, name, options, named);
  subcommand->footer(FooterOf(name));
  return subcommand;
}

EmbeddedRun Ended(const Ending& ending) {
  return {ExitStatus(ending), ending.error, ending.saved};
}

}  // namespace

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  return RunEmbeddedCommand(argc, argv, out, err, Embedding{}).status;
}

EmbeddedRun RunEmbeddedCommand(int argc, char** argv, std::ostream& out, std::ostream& err,
                               const Embedding& embedding) {
  // --version alone is the line that CLI11's version flag prints below, written
  // without building the parser first: a third of such a run's time.
  if (argc == 2 && std::string_view(argv[1]) == "--version") {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Ended(Finish(out, err));
  }
  CLI::App app(
      "deruvive-plan: statistical power and study size for comparing two correlated "
      "ROC curves rated on ordinal categories",
      "deruvive-plan");
  app.set_version_flag("--version", std::string("deruvive-plan ") + DERUVIVE_VERSION);
  app.footer(FooterOf(""));
  app.require_subcommand(1);
  const SubcommandsNeeded needed = NeededBy(argc, argv);
  const NamedFlags named = NamedBy(argc, argv);
  std::array<CommandOptions, kSubcommandTitles.size()> options;
  std::array<CLI::App*, kSubcommandTitles.size()> subcommands{};
  for (std::size_t i = 0; i < kSubcommandTitles.size(); ++i) {
    const std::string_view name = kSubcommandTitles[i].name;
    subcommands[i] = needed.all || needed.only == name ? AddSubcommand(app, name, options[i], named)
                                                       : TitleOnly(app, name);
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();  // the help of the subcommand named, if any
    return Ended(Finish(out, err));
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return Ended(Finish(out, err));
  } catch (const CLI::CallForVersion&) {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Ended(Finish(out, err));
  } catch (const CLI::ParseError& e) {
    return Ended(Failed(err, model::BadInput("", ParseErrorMessage(e, app))));
  }
  // A parse that succeeds has parsed one subcommand, built whole.
  std::size_t parsed = 0;
  while (parsed + 1 < subcommands.size() && !subcommands[parsed]->parsed()) ++parsed;
  return RunSubcommand(kSubcommandTitles[parsed].name, options[parsed], out, err, embedding);
}

}  // namespace deruvive::plan

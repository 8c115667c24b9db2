// The man pages: both render with groff without a warning, deruvive-plan's
// has every option of every subcommand that the program's --help lists,
// each with its description, and cmake --install puts the pages, the
// documentation and the examples where the README and the pages say.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::filesystem::path kManDir = DERUVIVE_MAN_DIR;

// What a shell command wrote to standard output and error, and its status.
struct Shell {
  std::string out, err;
  int status = -1;
};

Shell RunShell(const Workspace& workspace, const std::string& command) {
  const std::string dir = workspace.dir().string();
  const int raw = std::system(("cd '" + dir + "' && " + command + " > .out 2> .err").c_str());
  return {workspace.Read(".out"), workspace.Read(".err"), WIFEXITED(raw) ? WEXITSTATUS(raw) : -1};
}

using support::Lines;

std::string Trimmed(const std::string& s) {
  const auto first = s.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

int Words(const std::string& s) {
  std::stringstream in(s);
  int n = 0;
  for (std::string word; in >> word;) ++n;
  return n;
}

std::string Help(const Workspace& workspace, const std::string& subcommand) {
  const Shell help =
      RunShell(workspace, std::string("'") + DERUVIVE_PLAN_BINARY + "' " + subcommand + " --help");
  EXPECT_EQ(help.status, 0) << subcommand;
  return help.out;
}

// The entry lines ("  --x TEXT   description") of the sections of a help
// text whose heading is `heading`.
std::vector<std::string> Entries(const std::string& help, const std::string& heading) {
  std::vector<std::string> entries;
  bool in = false;
  for (const std::string& line : Lines(help)) {
    if (line == heading) {
      in = true;
    } else if (in && line.empty()) {
      in = false;
    } else if (in && line.rfind("  ", 0) == 0 && line[2] != ' ') {
      entries.push_back(Trimmed(line));
    } else if (in) {
      entries.back() += " " + Trimmed(line);  // a description on the next line
    }
  }
  return entries;
}

// The page as plain text, or what groff said.
Shell Rendered(const Workspace& workspace, const std::string& page) {
  return RunShell(workspace,
                  "groff -man -Tascii -ww -P-c -P-b -P-u '" + (kManDir / page).string() + "'");
}

TEST(ManPages, RenderWithoutAWarning) {
  Workspace workspace;
  for (const char* page : {"deruvive.1", "deruvive-plan.1"}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(std::filesystem::exists(kManDir / page));
    const Shell utf8 =
        RunShell(workspace, "groff -man -Tutf8 -ww -z '" + (kManDir / page).string() + "'");
    EXPECT_EQ(utf8.status, 0);
    EXPECT_EQ(utf8.err, "");
    const Shell text = Rendered(workspace, page);
    EXPECT_EQ(text.err, "");
    EXPECT_NE(text.out.find("deruvive 1.0"), std::string::npos);
  }
}

// Each subcommand's part of the page (from its heading, a line of three
// blanks and its name, to the next heading) holds each entry of its help:
// the name alone on its line, then the start of its description.
TEST(ManPages, PlanPageHasEveryOptionOfEverySubcommand) {
  Workspace workspace;
  const Shell page = Rendered(workspace, "deruvive-plan.1");
  ASSERT_EQ(page.status, 0);
  const std::vector<std::string> lines = Lines(page.out);
  const std::vector<std::string> subcommands = Entries(Help(workspace, ""), "Subcommands:");
  ASSERT_GE(subcommands.size(), 4u);
  for (const std::string& entry : subcommands) {
    const std::string name = entry.substr(0, entry.find(' '));
    SCOPED_TRACE(name);
    std::size_t at = 0;
    while (at < lines.size() && lines[at] != "   " + name) ++at;
    ASSERT_LT(at, lines.size()) << "no part of the page for " << name;
    // The next heading: a section's, unindented, or a subcommand's, three blanks in.
    const auto heading = [](const std::string& line) {
      return !line.empty() && (line[0] != ' ' || line.find_first_not_of(' ') == 3);
    };
    std::size_t end = at + 1;
    while (end < lines.size() && !heading(lines[end])) ++end;
    const std::string help = Help(workspace, name);
    for (const char* section : {"Positionals:", "Options:"}) {
      for (const std::string& option : Entries(help, section)) {
        SCOPED_TRACE(option);
        std::size_t line = at;
        std::string tag;
        for (; line < end; ++line) {
          tag = Trimmed(lines[line]);
          const std::string flag = option.substr(0, option.find_first_of(" ,"));
          if (tag.rfind(flag, 0) == 0 &&
              (tag.size() == flag.size() || tag[flag.size()] == ' ' || tag[flag.size()] == ',')) {
            break;
          }
        }
        ASSERT_LT(line + 1, end) << "not on the page";
        // "-h, --help" on the page is "-h,--help" in the help.
        std::string compact = tag;
        for (std::size_t c; (c = compact.find(", -")) != std::string::npos;)
          compact.erase(c + 1, 1);
        ASSERT_EQ(option.rfind(compact, 0), 0u) << "tag: " << tag;
        EXPECT_LE(Words(compact), 3) << "tag: " << tag;
        const std::string description = Trimmed(option.substr(compact.size()));
        const std::string next = Trimmed(lines[line + 1]);
        const std::string start = description.substr(0, description.find(' '));
        EXPECT_EQ(next.rfind(start, 0), 0u) << "description: " << next;
      }
    }
  }
}

TEST(ManPages, InstallPutsThePagesDocumentationAndExamplesInPlace) {
  Workspace workspace;
  const std::filesystem::path prefix = workspace.dir() / "prefix";
  const Shell install =
      RunShell(workspace, std::string("'") + DERUVIVE_CMAKE_COMMAND + "' --install '" +
                              DERUVIVE_BUILD_DIR + "' --prefix '" + prefix.string() + "'");
  ASSERT_EQ(install.status, 0) << install.err;
  for (const char* file :
       {"bin/deruvive", "bin/deruvive-plan", "share/man/man1/deruvive.1",
        "share/man/man1/deruvive-plan.1", "share/doc/deruvive/README.md",
        "share/doc/deruvive/CHANGELOG.md", "share/doc/deruvive/LICENSE",
        "share/doc/deruvive/CITATION.cff", "share/doc/deruvive/docs/methods.md",
        "share/doc/deruvive/docs/power.png", "share/doc/deruvive/examples/STUDY1.DAT",
        "share/doc/deruvive/examples/pilot.csv"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(prefix / file)) << file;
  }
}

}  // namespace
}  // namespace deruvive::e2e

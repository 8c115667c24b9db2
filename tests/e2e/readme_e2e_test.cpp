// Every planning command the README shows, run as written from the
// repository's root (with the examples folder), prints what the README says
// it prints. A line "..." in the README stands for any number of lines.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/csv_text.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::filesystem::path kSource = DERUVIVE_SOURCE_DIR;

struct Example {
  std::string command;
  std::vector<std::string> output;
};

using support::Lines;

// The indented blocks of the README that start with "$ deruvive-plan".
std::vector<Example> Examples() {
  std::ifstream in(kSource / "README.md");
  std::stringstream text;
  text << in.rdbuf();
  std::vector<Example> examples;
  bool inExample = false;
  for (const std::string& line : Lines(text.str())) {
    if (line.rfind("    $ deruvive-plan ", 0) == 0) {
      examples.push_back({line.substr(6), {}});
      inExample = true;
    } else if (inExample && (line.empty() || line.rfind("    ", 0) == 0) &&
               line.rfind("    $ ", 0) != 0) {
      examples.back().output.push_back(line.empty() ? line : line.substr(4));
    } else {
      inExample = false;
    }
  }
  for (Example& e : examples) {
    while (!e.output.empty() && e.output.back().empty()) e.output.pop_back();
  }
  return examples;
}

// Matches `actual` against `expected`, "..." matching any run of lines.
bool Matches(const std::vector<std::string>& expected, std::size_t e,
             const std::vector<std::string>& actual, std::size_t a) {
  if (e == expected.size()) return a == actual.size();
  if (expected[e] == "...") {
    for (std::size_t skip = a; skip <= actual.size(); ++skip) {
      if (Matches(expected, e + 1, actual, skip)) return true;
    }
    return false;
  }
  return a < actual.size() && expected[e] == actual[a] && Matches(expected, e + 1, actual, a + 1);
}

TEST(ReadmeExamples, PrintWhatTheReadmeShows) {
  const std::vector<Example> examples = Examples();
  ASSERT_GE(examples.size(), 2u);
  Workspace workspace;
  std::filesystem::copy(kSource / "examples", workspace.dir() / "examples");
  for (const Example& example : examples) {
    SCOPED_TRACE(example.command);
    const std::string command = "cd '" + workspace.dir().string() + "' && '" +
                                DERUVIVE_PLAN_BINARY + "'" +
                                example.command.substr(std::string("deruvive-plan").size()) +
                                " > .readme-out 2> .readme-err";
    const int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0);
    std::vector<std::string> actual = Lines(workspace.Read(".readme-out"));
    while (!actual.empty() && actual.back().empty()) actual.pop_back();
    EXPECT_TRUE(Matches(example.output, 0, actual, 0))
        << workspace.Read(".readme-out") << workspace.Read(".readme-err");
  }
}

}  // namespace
}  // namespace deruvive::e2e

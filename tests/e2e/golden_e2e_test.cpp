// The dialog program's output, byte for byte, on captured sessions: thirty
// saved parameter sets read in one session (K from 3 to 10, ratios from 0.1 to
// 10, loss-of-significance and no-inverse sets among them), a typed session
// with every kind of bad line, and sessions that store files and read them
// back. The expected outputs were captured from the program before its
// computing stages were reorganised; the date and time lines are masked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

const std::filesystem::path kGolden = DERUVIVE_GOLDEN_DIR;

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The DATE line opens a page, after its form feed.
std::string MaskDateAndTime(const std::string& output) {
  static const std::regex kStamp("(^|\n)(\f? +(DATE|TIME) - )[^\n]*");
  return std::regex_replace(output, kStamp, "$1$2(masked)");
}

class GoldenSession : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenSession, PrintsAndSavesTheCapturedBytes) {
  const std::string name = GetParam();
  Workspace workspace;
  for (const auto& entry : std::filesystem::directory_iterator(kGolden)) {
    if (entry.path().extension() == ".DAT") {
      workspace.Write(entry.path().filename().string(), ReadFile(entry.path()));
    }
  }
  const Outcome outcome = workspace.Run(ReadFile(kGolden / (name + ".typed")));
  const std::string printed =
      MaskDateAndTime(outcome.output) + "status " + std::to_string(outcome.status) + "\n";
  EXPECT_EQ(printed, ReadFile(kGolden / (name + ".expected")));
  for (const auto& entry : std::filesystem::directory_iterator(kGolden)) {
    const std::string file = entry.path().filename().string();
    const std::string prefix = name + ".";
    if (file.rfind(prefix, 0) != 0 || entry.path().extension() != ".saved") continue;
    const std::string saved = file.substr(prefix.size(), file.size() - prefix.size() - 6);
    SCOPED_TRACE(saved);
    EXPECT_EQ(workspace.Read(saved), ReadFile(entry.path()));
  }
}

INSTANTIATE_TEST_SUITE_P(Captured, GoldenSession, ::testing::Values("files", "typed", "stored"));

}  // namespace
}  // namespace deruvive::e2e

// A few hundred generated dialogs through the real program: whatever is typed,
// every session ends cleanly (after Q with status 0, or at the end of the
// keyboard input or of a short data file with its message and a non-zero
// status), in time, and no printed
// number is "nan" or "inf".
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/parameters.h"
#include "support/workspace.h"

namespace deruvive::e2e {
namespace {

class Typist {
 public:
  explicit Typist(unsigned seed) : random_(seed) {}

  std::string Session() {
    std::string typed;
    const int runs = Pick(0, 3);
    for (int run = 0; run < runs; ++run) typed += Run();
    if (Pick(0, 3) != 0) typed += Choose({"Q", "q", "quit", "  Q"}) + "\n";
    return typed;
  }

 private:
  int Pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

  std::string Choose(const std::vector<std::string>& options) {
    return options[static_cast<std::size_t>(Pick(0, static_cast<int>(options.size()) - 1))];
  }

  std::string Noise() {
    switch (Pick(0, 7)) {
      case 0:
        return "";
      case 1:
        return "   ";
      case 2:
        return "x1.5 y";
      case 3:
        return std::string(static_cast<std::size_t>(Pick(81, 200)), '7');
      case 4:
        return "1\t2";
      case 5:
        return "0.5 \xe9\xff 0.5";
      case 6:
        return Choose({"-. -.", "0.6 0.3 0.1"});
      default:
        return std::to_string(Pick(-5, 20)) + " " + std::to_string(Pick(-5, 20));
    }
  }

  std::string Number(double low, double high) {
    std::ostringstream text;
    text << std::uniform_real_distribution<double>(low, high)(random_);
    return text.str();
  }

  // An item's line: usually valid, sometimes noise before it.
  std::string Line(const std::string& valid) {
    std::string lines;
    while (Pick(0, 4) == 0) lines += Noise() + "\n";
    return lines + valid + "\n";
  }

  // K - 1 FPFs in increasing order (noise lines bring the other orders).
  std::string Fpfs(int k) {
    std::vector<double> fpfs;
    for (int j = 1; j < k; ++j)
      fpfs.push_back(std::uniform_real_distribution<double>(0.01, 0.99)(random_));
    std::sort(fpfs.begin(), fpfs.end());
    std::string line;
    for (const double fpf : fpfs) {
      std::ostringstream text;
      text << fpf;
      line += text.str() + " ";
    }
    return line;
  }

  std::string Run() {
    if (Pick(0, 5) == 0) return Line("y") + Line(Choose({"GOOD.DAT", "SHORT.DAT", "NONE.DAT"}));
    std::string typed = Line(Choose({"n", "N", "no"})) + Line(Choose({"n", "N"}));
    if (Pick(0, 9) == 0) return typed;  // the input ends in the entry
    typed += Line(Number(-1, 4) + " " + Number(0.2, 3));
    typed += Line(Number(-1, 4) + " " + Number(0.2, 3));
    typed += Line(Number(-0.95, 0.95) + " " + Number(-0.95, 0.95));
    typed += Line(Choose({"1", "0.5", "2", "0.001", Number(0.05, 5)}));
    const int kx = Pick(3, 10);
    const int ky = Pick(3, 10);
    typed += Line(std::to_string(kx)) + Line(Fpfs(kx));
    typed += Line(std::to_string(ky)) + Line(Fpfs(ky));
    return typed;
  }

  std::mt19937 random_;
};

// The printed numbers of the reports: every line after the running notice.
bool HasBadNumber(const std::string& output) {
  std::istringstream lines(output);
  bool inReport = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("please wait") != std::string::npos) inReport = true;
    if (line.find("Do you want") != std::string::npos) inReport = false;
    if (inReport &&
        (line.find("nan") != std::string::npos || line.find("inf") != std::string::npos)) {
      return true;
    }
  }
  return false;
}

TEST(ScriptedDialogs, EverySessionEndsCleanly) {
  constexpr int kSessions = 300;
  Workspace workspace;
  const std::string saved = support::kExampleInputFile;
  workspace.Write("GOOD.DAT", saved);
  workspace.Write("SHORT.DAT", saved.substr(0, 40));
  for (int session = 0; session < kSessions; ++session) {
    Typist typist(static_cast<unsigned>(session));
    const std::string typed = typist.Session();
    SCOPED_TRACE("session " + std::to_string(session) + ":\n" + typed);
    const auto start = std::chrono::steady_clock::now();
    const Outcome outcome = workspace.Run(typed);
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(seconds.count(), 20.0);
    const bool quit =
        outcome.output.size() >= 27 &&
        outcome.output.compare(outcome.output.size() - 27, 27, "Stop - Program terminated.\n") == 0;
    if (quit) {
      EXPECT_EQ(outcome.status, 0);
    } else {
      EXPECT_NE(outcome.status, 0);
      const bool endOfInput = outcome.output.find("End of keyboard input") != std::string::npos ||
                              outcome.output.find("(SHORT.DAT) ended") != std::string::npos;
      EXPECT_TRUE(endOfInput);
    }
    EXPECT_FALSE(HasBadNumber(outcome.output));
  }
}

}  // namespace
}  // namespace deruvive::e2e

/*
 * Turns parsed planning values into the list of tests and the lists of sizes, alphas and targets
 * that a design holds. MakeDesign rounds the FPFs to 32 bits, has TestsAt cross them with the test
 * kinds, then passes the lists through DropRepeats, which adds its notes to the caller's vector.
 * The report's own choices are read from the constants of ReportTestConstants, apart from the
 * alphas, which are written here.
 */
#include "model/design.h"

#include "evaluation/evaluation.h"
#include "vocabulary/shortest_decimal.h"

namespace deruvive::model {
namespace {

// The shortest text of a value, for the notes.
std::string DecimalText(double value) {
  return ShortestText(value);
}

}  // namespace

std::vector<Test> TestsAt(const std::vector<TestKind>& kinds, const std::vector<float>& fpfs) {
  std::vector<Test> tests;
  for (const TestKind kind : kinds) {
    if (kind != TestKind::kTpf) {
      // The FPF is a fixed 0 here, so a kind named twice gives equal keys in MakeDesign and is
      // dropped there.
      tests.push_back({kind, 0.0f});
      continue;
    }
    // With no FPFs this adds nothing, so the TPF kind alone yields no test.
    for (const float fpf : fpfs) tests.push_back({TestKind::kTpf, fpf});
  }
  return tests;
}

std::vector<float> ReportFpfs() {
  const RunControl& c = ReportTestConstants();
  // The table counts from 1, so slot 0 is skipped.
  return {c.tpfFpf.begin() + 1, c.tpfFpf.end()};
}

std::vector<int> ReportNegativeCases() {
  const RunControl& c = ReportTestConstants();
  std::vector<int> sizes;
  for (int i = 1; i <= kTableRows; ++i) sizes.push_back(static_cast<int>(c.negativeCases[i]));
  return sizes;
}

std::vector<double> ReportAlphas() {
  // Written as decimals, so that the exact method uses 0.05 and the
  // approximate one the float nearest to it, the report's own.
  return {0.01, 0.05, 0.10};
}

std::vector<Test> ReportTests() {
  return TestsAt({TestKind::kBivariate, TestKind::kArea, TestKind::kTpf}, ReportFpfs());
}

Design MakeDesign(const DesignValues& values, const DesignNames& names,
                  std::vector<std::string>& notes) {
  // The TPF test is evaluated at the FPF held in 32 bits.
  std::vector<double> fpfs = values.tpfFpfs;
  // Two decimals that round to the same float count as one FPF. This must come before TestsAt,
  // while the note can still quote the decimal.
  DropRepeats(
      fpfs, names.tpfFpfs, [](double f) { return static_cast<float>(f); }, DecimalText, notes);
  std::vector<float> tpfFpfs;
  tpfFpfs.reserve(fpfs.size());
  for (const double f : fpfs) tpfFpfs.push_back(static_cast<float>(f));
  Design d;
  d.tests = TestsAt(values.testKinds, tpfFpfs);
  d.alphas = values.alphas;
  d.negativeCases = values.negativeCases;
  d.methods = values.methods;
  d.alternative = values.alternative;
  d.margin = values.margin;
  d.targets = values.targets;
  const auto itself = [](auto value) { return value; };
  DropRepeats(
      d.tests, names.tests,
      [](const Test& t) {
        // The FPF is part of the key, or the TPF test would survive at its first FPF only. The
        // note carries just the kind's name, so naming the TPF test twice at six FPFs drops six
        // tests but adds one note.
        return std::pair{t.kind, t.fpf};
      },
      [](const Test& t) { return std::string(Name(t.kind)); }, notes);
  DropRepeats(d.alphas, names.alphas, itself, DecimalText, notes);
  DropRepeats(
      d.negativeCases, names.sizes, itself, [](int n) { return std::to_string(n); }, notes);
  DropRepeats(d.targets, names.targets, itself, DecimalText, notes);
  return d;
}

}  // namespace deruvive::model

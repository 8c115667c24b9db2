// The simulated power as the text shows it: the marks of a partial run.
#include "output/simulation_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/example_model.h"
#include "support/parameters.h"
#include "support/simulated_row.h"

namespace deruvive::output {

using results::SimulatedRow;
using support::PartialRow;
namespace {

// One bivariate row at 50 cases: 40 studies of 50 asked for, 4 not fitted, 5
// not tested, 9 rejections.
SimulationReport PartialReport() {
  SimulationReport report{
      {"simulate", "", "", support::ModelOf(support::ExampleParameters()), {}, {}, {}},
      0,
      0,
      false,
      {},
      {}};
  report.seed = 9;
  report.replicates = 50;
  report.sizes = {{50, 50}, {100, 100}};
  report.result.studiesDone = 40;
  report.result.studiesRequested = 100;
  report.result.sizes.resize(2);
  report.result.sizes[0].studies = 40;
  report.result.sizes[0].outcomes[static_cast<std::size_t>(fit::FitOutcome::kConverged)] = 36;
  report.result.sizes[0].outcomes[static_cast<std::size_t>(fit::FitOutcome::kEmptyCategory)] = 4;
  report.result.sizes[0].convergedIterations = 180;
  return report;
}

TEST(WriteSimulationResults, TextOfAPartialRunIsMarkedAtBothEndsAndOnEveryRow) {
  std::ostringstream out;
  WriteSimulationResults(out, Format::kText, PartialReport(),
                         results::Share(std::vector<SimulatedRow>{PartialRow()}));
  const std::string text = out.str();
  const std::string note = "PARTIAL RESULTS: the run was interrupted after 40 of its 100 studies";
  EXPECT_EQ(text.rfind(note, 0), 0U) << text;
  EXPECT_NE(text.find("\n" + note), std::string::npos) << text;
  EXPECT_NE(text.find("       50        50       100        40         0        36           4  "
                      "       5.0  4 empty category  partial\n"),
            std::string::npos)
      << text;
  // The intervals of 9 of 40 and of 9 of 35, by bisection on the binomial
  // tails: .10840 to .38451, .12489 to .43256.
  EXPECT_NE(
      text.find("       50        50     100   0.05    .250   .313    .225  .0660    .108-.385    "
                "     5   .257  .0739    .125-.433  partial\n"),
      std::string::npos)
      << text;
  // The size not reached is left out.
  EXPECT_EQ(text.find("      100       100"), std::string::npos) << text;
}

}  // namespace
}  // namespace deruvive::output

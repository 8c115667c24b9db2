// The fit command's results as text (a summary for a reader), CSV (tidy: one
// row per reported quantity, a header row, RFC 4180 line ends, NA where a
// column does not apply) and JSON (the inputs, the program version, every
// estimate, the goodness of fit, the tests and the operating points).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "fit/fit.h"
#include "fit/fit_summary.h"
#include "fit/ratings.h"
#include "output/plan_output.h"

namespace deruvive::fit {

// Where the fitted numbers come from, as every format states it.
struct FitContext {
  std::string version;
  std::string source;  // the ratings file
  Scale scaleX, scaleY;
  bool reverse = false;
  int negativeCases = 0, positiveCases = 0;
  std::string saved;  // the study file written, or ""
  std::vector<std::string> warnings;
};

void WriteFitResults(std::ostream& out, output::Format format, const FitContext& context,
                     const FitResult& fit, const FitSummary& summary);

}  // namespace deruvive::fit

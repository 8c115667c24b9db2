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

namespace deruvive::output {

// Where the fitted numbers come from, as every format states it.
struct FitContext {
  std::string version;
  std::string source;  // the ratings file
  fit::Scale scaleX, scaleY;
  bool reverse = false;
  int negativeCases = 0, positiveCases = 0;
  std::string saved;  // the study file written, or ""
  std::vector<std::string> warnings;
};

// The CSV rows are those of results::FitTable.
void WriteFitResults(std::ostream& out, Format format, const FitContext& context,
                     const fit::FitResult& fit, const fit::FitSummary& summary);

}  // namespace deruvive::output

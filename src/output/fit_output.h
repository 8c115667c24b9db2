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
  std::string source;  // the ratings file, "-" for standard input
  fit::Scale scaleX, scaleY;
  bool reverse = false;
  int negativeCases = 0, positiveCases = 0;
  std::string saved;  // the study file written, or ""
  std::vector<std::string> warnings;
  fit::FileLayout layout;                // how the file was read
  std::string nameX = "X", nameY = "Y";  // the conditions, from the header
};

// How a file was read, e.g. "';'-separated with a header: truth from
// 'status' (no/yes), X from 'CT', Y from 'MRI'; ignored: 'id'".
std::string ReadingText(const fit::FileLayout& layout);

// The rows dropped: "3 rows with an empty or NA rating (lines 4, 9, 12)".
std::string DroppedText(const fit::FileLayout& layout);

// The CSV rows are those of results::FitTable.
void WriteFitResults(std::ostream& out, Format format, const FitContext& context,
                     const fit::FitResult& fit, const fit::FitSummary& summary);

}  // namespace deruvive::output

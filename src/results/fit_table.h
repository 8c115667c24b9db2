// The fit command's results as one table: one row per reported quantity
// (each estimate, the fit's figures, the goodness of fit, each pilot test
// and each operating point), the CSV rows of the fit. The fit's JSON is a
// document of its own (estimates, goodness of fit, tests and operating points
// each under its key), so these columns have no JSON rows.
#pragma once

#include <string>

#include "fit/fit.h"
#include "fit/fit_summary.h"
#include "results/result_table.h"

namespace deruvive::results {

// One reported quantity; a value that does not apply, or is not finite, is NaN.
struct FitQuantity {
  // "input", "estimate", "fit", "test", "margin_test_<alternative>" or
  // "operating_point"
  std::string section;
  std::string name;  // "aX", "log_likelihood", "bivariate", "fpfX1", ...
  double fpf;        // of a TPF test
  double value;
  double standardError;
  double lower, upper;   // the 95 % interval
  int degreesOfFreedom;  // 0: does not apply
  double pValue;
};

// The counts of the ratings file that the fit rests on, its first rows.
struct FitInputs {
  int negativeCases = 0, positiveCases = 0;
  int droppedRows = 0;  // with an empty or NA rating
};

// section, name, fpf, value, standard_error, ci_lower, ci_upper, df, p_value.
ResultTable FitTable(const FitInputs& inputs, const fit::FitResult& fit,
                     const fit::FitSummary& summary);

}  // namespace deruvive::results

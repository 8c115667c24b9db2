// The checks every parameter set must pass before it is evaluated: the same
// rules the entry applies to a typed value or a line of an input data file.
#pragma once

#include "records/core_status.h"
#include "records/run_parameters.h"

namespace deruvive {

// The item of the parameter set, in the order of the input data file's lines.
enum class ParameterField {
  kNone,
  kCurveX,        // line 1: aX, bX
  kCurveY,        // line 2: aY, bY
  kCorrelations,  // line 3: rNegative, rPositive
  kRatio,         // line 4
  kCategoriesX,   // line 5
  kFpfX,          // line 6
  kCategoriesY,   // line 7
  kFpfY,          // line 8
};

enum class ParameterRule {
  kNone,
  kFinite,            // a finite number
  kPositiveB,         // a 'B' value greater than 0
  kCorrelationRange,  // greater than -1 and less than +1, magnitude below 0.999999
  kPositive,          // greater than 0
  kCategoryCount,     // a whole number from 3 to 10
  kFractionRange,     // greater than 0 and less than 1
  kIncreasing,        // strictly increasing
  kDerivedCounts,     // nCuts, nBounds, nGaps, ratioNotOne or the FPF borders disagree
};

struct ParameterProblem {
  CoreStatus status = CoreStatus::kOk;  // kOk or kInvalidParameter
  ParameterField field = ParameterField::kNone;
  ParameterRule rule = ParameterRule::kNone;
  bool ok() const { return status == CoreStatus::kOk; }
};

// The line of the input data file that holds `field` (1 to 8), 0 for kNone.
int DataFileLine(ParameterField field);
// "the 'A' and 'B' values of condition X", "the ratio", ...
const char* Describe(ParameterField field);
// "must be greater than 0 and less than 1", ...
const char* Describe(ParameterRule rule);

// The magnitude at and above which a correlation is refused: the bivariate
// normal routine cannot use it.
inline constexpr float kCorrelationLimit = 0.999999f;

// The rules of one value, as the entry applies them.
bool IsValidCurveValue(float value);
// 'B' is the ratio of the standard deviations of the latent ratings of the
// actually negative and the actually positive cases: finite and above 0.
bool IsValidCurveB(float value);
bool IsValidCorrelation(float value);
bool IsValidRatio(float value);
bool IsValidCategoryCount(int value);
bool IsValidFpf(float value);

// The first problem of the set, in the order of the file's lines, or kOk.
ParameterProblem ValidateRunParameters(const RunParameters& parameters);

}  // namespace deruvive

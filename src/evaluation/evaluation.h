// The one evaluation call: everything the program computes from one
// parameter set, as a value the caller owns. Reentrant: it reads only its
// argument, keeps nothing and prints nothing, so any number of evaluations
// may run at once on different threads.
#pragma once

#include "evaluation/validation.h"
#include "records/category_tables.h"
#include "records/core_status.h"
#include "records/cutoff_set.h"
#include "records/information_matrix.h"
#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {

struct Evaluation {
  // kOk, or why nothing below was computed: the set failed its checks
  // (kInvalidParameter, with `problem`).
  CoreStatus status = CoreStatus::kOk;
  ParameterProblem problem;
  RunParameters parameters;
  RunControl control;  // test constants, case numbers, reference numbers of cases
  CutoffSet cutoffSet;
  CategoryTables categoryTables;        // bivariateNormalFailures counts MDBNOR's failed calls
  InformationMatrix informationMatrix;  // matrix, packed factor and inverse
  InversionOutcome inversion;
  // The covariance block at refNegatives and refPositives cases, the two areas
  // and the power tables; valid unless the inversion gave kNoInverse.
  PowerAccumulators powerAccumulators;

  bool HasPower() const {
    return status == CoreStatus::kOk && inversion.status != CoreStatus::kNoInverse;
  }
};

// The test constants at the report's alpha levels and TPF-test FPFs, built
// once on first use (thread-safe) and never changed.
const RunControl& ReportTestConstants();

// The constants with the case numbers of `parameters`: the positive cases of
// the twelve rows and the reference numbers of cases.
RunControl MakeRunControl(const RunParameters& parameters);

// The whole part of cases x ratio + 0.5, formed in 64-bit from the stored
// 32-bit ratio, as every case number of the program is.
float MatchingCases(float cases, float ratio);

// Checks the set, then derives the cutoffs, the category tables and the
// information matrix, inverts it and computes the power of the three tests
// at the report's twelve rows and three alpha levels.
Evaluation Evaluate(const RunParameters& parameters);

// Evaluate without the power tables of the report's twelve rows (left 0):
// the covariance block and the two areas, bit for bit those of Evaluate,
// for callers that compute power at sizes of their own. About half the
// evaluation's work for a small study.
Evaluation EvaluateCovariance(const RunParameters& parameters);

}  // namespace deruvive

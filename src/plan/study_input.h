// The study a planning command evaluates: a saved input data file (or the
// lines of the one that a pilot's fit would save) and/or one flag per item,
// flags overriding the file, every value read and checked as the dialog
// reads and checks it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "datafile/saved_lines.h"
#include "model/model.h"
#include "model/plan_error.h"

namespace deruvive::plan {

// The text of each flag as given on the command line (nothing when absent).
struct StudyFlags {
  std::string file;  // a saved input data file, or empty
  // The text of `file`, when the caller read it (the library's callers do):
  // read in place of the file, and named in messages as `file`.
  std::optional<std::string> fileText;
  std::optional<std::string> curveX, curveY, correlations, ratio, fpfX, fpfY;
  // In place of `file`: the lines that `fit --save` writes for the fit of
  // --pilot, named in messages as `fittedSource` ("--pilot pilot.csv"), and
  // the words that give the same pilot again (for suggested commands).
  std::optional<datafile::Lines> fitted;
  std::string fittedSource;
  std::vector<std::string> pilotWords;
  // The same items in the terms of a plan: the area under each curve with
  // its 'B' (1 unless given), in place of --x and --y; the prevalence, in
  // place of the ratio; a number of categories whose FPFs are placed by
  // model::EqualShareFpfs, unless --fpf-x or --fpf-y gives them.
  std::optional<std::string> areaX, areaY, bX, bY, prevalence, categoriesX, categoriesY;
};

// The complete model, or the one kBadInput error that names the flag or the
// file line at fault and the rule it breaks.
model::Result<model::Model> ReadStudy(const StudyFlags& flags);

// Whether the FPFs of condition `c` were placed by the equal-shares rule
// (its number of categories given without its FPFs).
bool FpfsPlaced(const StudyFlags& flags, Condition c);

// A note for each condition whose FPFs were placed, naming the FPFs chosen
// as they can be typed back with --fpf-x or --fpf-y.
std::vector<std::string> PlacementNotes(const StudyFlags& flags, const model::Model& model);

}  // namespace deruvive::plan

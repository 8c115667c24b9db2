// The planning stack's Model of a parameter record that a test built with
// the helpers of parameters.h: the same values, made by MakeModel (a record
// that is not a valid model ends the test program, naming the rule).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <vector>

#include "model/model.h"
#include "records/run_parameters.h"
#include "support/parameters.h"

namespace deruvive::support {

inline model::ModelValues ValuesOf(const RunParameters& p) {
  model::ModelValues v;
  v.x = {p.aX, p.bX};
  v.y = {p.aY, p.bY};
  v.rNegative = p.rNegative;
  v.rPositive = p.rPositive;
  v.ratio = p.ratio;
  for (int i = 2; i <= p.categoriesX; ++i) v.fpfX.push_back(p.fpfX[static_cast<std::size_t>(i)]);
  for (int i = 2; i <= p.categoriesY; ++i) v.fpfY.push_back(p.fpfY[static_cast<std::size_t>(i)]);
  return v;
}

// The example of the README (ExampleParameters) as the model's values.
inline model::ModelValues ExampleValues() {
  return ValuesOf(ExampleParameters());
}

inline model::Model ModelOf(const RunParameters& p) {
  model::Result<model::Model> made = model::MakeModel(ValuesOf(p));
  if (!made.ok()) {
    ADD_FAILURE() << "not a model: " << model::Describe(made.error());
    std::abort();
  }
  return made.value();
}

}  // namespace deruvive::support

// Plans the power of every saved parameter set it is given, as
// `deruvive-plan power FILE --format csv --method both` plans it, for the
// comparison of the WebAssembly build with the native one
// (tools/compare_wasm.sh): the same program is built by both, and the native
// build's output is checked against the planning command's own.
//
//   corpus_plan FILE...
//
// For each file a line "=== FILE status S" (S as the command's exit status:
// 0 for results, 1 when the model gives no result, 2 for bad input), then
// the CSV the command writes on standard output; the message of a failure
// goes to standard error, as the command writes it.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "model/design.h"
#include "output/plan_output.h"
#include "plan/study_input.h"
#include "planning/planning.h"
#include "results/result_table.h"

namespace {

using deruvive::Method;
namespace model = deruvive::model;
namespace planning = deruvive::planning;
namespace results = deruvive::results;

// The command's defaults (the report's tests, alphas and sizes), both methods.
model::Design CommandDesign() {
  model::DesignValues values;
  values.tpfFpfs = {0.02, 0.05, 0.10, 0.15, 0.20, 0.25};
  values.methods = {Method::kApprox, Method::kExact};
  std::vector<std::string> notes;
  return model::MakeDesign(values, {"--tests", "--tpf-fpf", "--alpha", "--sizes", "--power"},
                           notes);
}

int Failed(const model::PlanError& error) {
  std::cerr << "deruvive-plan: " << model::Describe(error) << "\n";
  return error.kind == model::PlanError::Kind::kBadInput ? 2 : 1;
}

// Writes the CSV of `file` on `out`; the status the command would exit with.
int PlanFile(const std::string& file, const model::Design& design, std::ostream& out) {
  deruvive::plan::StudyFlags flags;
  flags.file = file;
  const model::Result<model::Model> study = deruvive::plan::ReadStudy(flags);
  if (!study.ok()) return Failed(study.error());
  const model::Result<planning::PowerModel> made = planning::PowerModel::Make(study.value(), true);
  if (!made.ok()) return Failed(made.error());
  const deruvive::output::PlanContext context{"power", "", file, study.value(), design, {}};
  deruvive::output::WritePowerResults(out, deruvive::output::Format::kCsv, context,
                                      results::Share(planning::PowerGrid(made.value(), design)));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const model::Design design = CommandDesign();
  for (int i = 1; i < argc; ++i) {
    std::ostringstream out;
    const int status = PlanFile(argv[i], design, out);
    std::cout << "=== " << argv[i] << " status " << status << "\n" << out.str();
  }
  std::cout.flush();
  return std::cout ? 0 : 1;
}

// The page's module: the planning command itself, `deruvive-plan COMMAND
// FLAGS...`, as C functions for JavaScript (ccall), with the texts of the
// files it reads given in the call (a saved input data file, a ratings CSV):
// the module has no file system.
//
//   deruvive_run(command, flagsJson, filesJson)  runs the command with the
//       flags of a JSON object (web/command_call.h), e.g. {"auc-x": "0.85",
//       "method": "both"}, reading the files of `filesJson` ({"/pilot.csv":
//       "..."}), and returns its exit status: 0 results, 1 no result, 2 bad
//       input;
//   deruvive_output()       the bytes the command wrote on standard output (the
//       results as --format asks: text, CSV or JSON);
//   deruvive_diagnostics()  what it wrote on standard error, as JSON:
//       {"status": 2, "error": {"flag": "--alpha", "message": "..."},
//        "warnings": [...], "notes": [...]}, the command's own sentences
//       (JSON results carry their warnings in the results' "warnings");
//   deruvive_saved()        fit --save's input data file, as text ("" without --save);
//   deruvive_power_text(power, exact)  a power as the command's text table
//       prints it (".812"), for the page's tables.
//
// A simulation's progress goes to Module.onProgress(done, total). Reading
// the flags by the command's own flag tables and running its own checks and
// writers is what makes the page's downloads
// the command's bytes and its messages the command's words. Each call's
// results stay until the next call: the module's only state, as a
// program's are.
#include <emscripten/emscripten.h>

#include <string>

#include "output/plan_output.h"
#include "web/command_call.h"

// The page's progress bar: Module.onProgress(done, total), when the page set it.
EM_JS(void, deruvive_report_progress, (double done, double total), {
  if (Module["onProgress"]) Module["onProgress"](done, total);
});

namespace {

deruvive::web::CommandCall last;
std::string lastPowerText;

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE const char* deruvive_output() {
  return last.output.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* deruvive_diagnostics() {
  return last.diagnostics.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* deruvive_saved() {
  return last.saved.c_str();
}

EMSCRIPTEN_KEEPALIVE int deruvive_run(const char* command, const char* flagsJson,
                                      const char* filesJson) {
  last = {};
  last = deruvive::web::RunCommand(command, flagsJson, filesJson, [](double done, double total) {
    deruvive_report_progress(done, total);
  });
  return last.status;
}

EMSCRIPTEN_KEEPALIVE const char* deruvive_power_text(double power, int exact) {
  const deruvive::Method method = exact != 0 ? deruvive::Method::kExact : deruvive::Method::kApprox;
  lastPowerText = deruvive::output::PowerField(power, method);
  lastPowerText.erase(0, lastPowerText.find_first_not_of(' '));
  return lastPowerText.c_str();
}

}  // extern "C"

// deruvive-plan fit: the maximum-likelihood fit of the rating model to the
// ratings of a pilot study, and the input data file of the fitted model.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "datafile/file_writer.h"
#include "datafile/saved_lines.h"
#include "files/safe_save.h"
#include "fit/fit.h"
#include "fit/fit_advice.h"
#include "fit/fit_summary.h"
#include "fit/ratings.h"
#include "output/fit_output.h"
#include "output/plan_text.h"
#include "plan/command_options.h"
#include "plan/flag_table.h"
#include "plan/grid_options.h"
#include "plan/large_sample_warning.h"
#include "plan/pilot.h"

#ifndef DERUVIVE_VERSION
// Carries one fit from parsed flags to printed results. The flags are checked first, so a bad
// option is refused before the pilot's ratings are read; the fit, its summary, the optional save
// and the output follow. Results go to one stream, and notes, warnings and failures to the other.
// The save comes before the printing because the printed context names the saved file, yet a
// failed save is reported only once the results are out.
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

// --- the options --------------------------------------------------------------

std::string ExistsMessage(const std::string& path) {
  return path + " exists; give --force to replace it";
}

// The checked form of the flags. When error is not empty the other fields may be only partly
// filled, and RunFit returns before it uses them.
struct Request {
  std::vector<double> tpfFpfs;
  fit::MarginRequest margin;
  output::Format format = output::Format::kText;
  std::string error;
  std::vector<std::string> notes;  // repeated FPFs dropped
};

// The margin tests of --alternative non-inferior or equivalent with --margin;
// the two-sided tests are always given.
std::string ParseMargin(const FitFlags& o, fit::MarginRequest& margin) {
  if (o.alternative.empty()) {
    return o.margin.empty() ? ""
                            : "--margin: a margin is used only with --alternative non-inferior "
                              "or equivalent";
  }
  const std::optional<Alternative> alternative = AlternativeNamed(o.alternative);
  // An alternative that has no margin is refused just like an unknown name.
  if (!alternative || !HasMargin(*alternative)) {
    return "--alternative: '" + o.alternative +
           "' is not an alternative of fit: use non-inferior or equivalent (with --margin); the "
           "two-sided tests are always given";
  }
  if (o.margin.empty()) {
    return "--alternative: " + o.alternative +
           " needs --margin D, the difference on the natural scale, e.g. --margin 0.05";
  }
  // The upper bound is the largest double below 1: epsilon is 2^-52, so the bound is 1 - 2^-53,
  // and a margin of exactly 1 lies outside the range.
  const Parsed<double> value = ParseFractions(
      o.margin, "a margin",
      {0.0, 1.0 - std::numeric_limits<double>::epsilon() / 2.0, "from 0 to below 1"});
  if (!value.error.empty()) return "--margin: " + value.error;
  // The parser accepts a list, so "0.05,0.1" gets this far and is refused here; front() below
  // relies on there being exactly one value.
  if (value.values.size() != 1) return "--margin: give one margin";
  // Assigned only after every check has passed, so an error leaves the caller's margin as it was.
  margin = {*alternative, value.values.front()};
  return "";
}

// Each later check runs only while error is still empty, so the first problem found is the one
// reported: --tpf-fpf, then the margin, the format and the save path.
Request Prepare(const FitFlags& o, bool keepsSaved) {
  Request r;
  const Parsed<double> fpfs = ParseFractions(o.tpfFpfs, "an FPF", kTestLevels);
  r.error = fpfs.error.empty() ? "" : "--tpf-fpf: " + fpfs.error;
  r.tpfFpfs = fpfs.values;
  // A list such as 0.1,0.2,0.1 leaves 0.1 and 0.2; the note on the dropped value waits in notes
  // until RunFit prints it.
  DropRepeats(
      r.tpfFpfs, "--tpf-fpf", [](double f) { return f; },
      [](double f) { return output::Shortest(f, Method::kExact); }, r.notes);
  if (r.error.empty()) r.error = ParseMargin(o, r.margin);
  if (r.error.empty()) {
    const model::Result<output::Format> format = ParseFormat(o.format);
    if (format.ok()) {
      r.format = format.value();
    } else {
      r.error = model::Describe(format.error());
    }
  }
  // Checked before the fit so that no work is done for a result that may not be saved. With
  // keepsSaved no file is written, so an existing one does not matter.
  if (r.error.empty() && !o.save.empty() && !o.force && !keepsSaved) {
    std::error_code ignored;
    // symlink_status does not follow links, so a link whose target is gone still counts as an
    // existing name.
    if (std::filesystem::symlink_status(o.save, ignored).type() !=
        std::filesystem::file_type::not_found) {
      r.error = "--save: " + ExistsMessage(o.save);
    }
  }
  return r;
}

// --- the input data file --------------------------------------------------------

// --- the run ------------------------------------------------------------------

Ending BadFitInput(std::ostream& err, std::string message) {
  return Failed(err, model::BadInput("", std::move(message)), "fit: ");
}

Ending NoFit(std::ostream& err, std::string message) {
  return Failed(err, model::NoResult(std::move(message)), "fit: ");
}

// What became of the input data file of --save.
struct Saved {
  // Kept apart from error because RunFit ends at once, as on bad input, when the name is taken,
  // but still prints the results after any other failure.
  bool taken = false;  // the name exists and --force was not given: nothing was written
  std::string error;   // why it could not be written, or ""
  std::optional<std::string> text;  // the file's text, when kept rather than written
};

// Writes the input data file of --save whole or not at all: a failed or
// interrupted save leaves an old file as it was and no new one.
Saved SaveStudy(const FitFlags& o, const fit::FitResult& result, const fit::FitSummary& summary,
                bool keepsSaved) {
  const model::Result<FittedFile> file = FittedStudyFile(result, summary);
  if (!file.ok()) return {false, file.error().message, std::nullopt};
  // The text goes back to the caller through the Ending, and the path in o.save is not touched.
  if (keepsSaved) return {false, "", datafile::FileText(file.value().lines)};
  // kKeep covers the time between the check in Prepare and this write: a name created meanwhile
  // comes back as kExists instead of being replaced.
  const files::SaveResult saved = datafile::SaveFile(
      o.save, file.value().lines, o.force ? files::Existing::kReplace : files::Existing::kKeep);
  switch (saved.kind) {
    case files::SaveResult::kSaved:
      // A default Saved means success, and it also stands for "no --save given", so RunFit has to
      // look at o.save to tell the two apart.
      return {};
    case files::SaveResult::kExists:
      return {true, "", std::nullopt};
    case files::SaveResult::kFailed:
      break;
  }
  return {false, "cannot write the input data file " + o.save + ": " + saved.reason, std::nullopt};
}

}  // namespace

Ending RunFit(const FitFlags& o, std::ostream& out, std::ostream& err, const Embedding& embedding) {
  const Request request = Prepare(o, embedding.keepsSaved);
  if (!request.error.empty()) return BadFitInput(err, request.error);
  const model::Result<PilotTable> read = ReadPilot(o.pilot, std::cin);
  if (!read.ok()) return Failed(err, read.error(), "fit: ");
  const fit::RatingsFile& file = read.value().file;
  const fit::RatingsTable& table = read.value().table;
  const std::string name = ShownRatingsName(o.pilot.ratings);
  if (file.layout.droppedRows > 0) {
    err << "deruvive-plan: note: " << name << ": dropped " << output::DroppedText(file.layout)
        << "\n";
  }
  // Text and JSON say how the file was read in their heading and inputs.
  if (request.format == output::Format::kCsv) {
    err << "deruvive-plan: note: " << name << " read as " << output::ReadingText(file.layout)
        << "\n";
  }
  // Printed before the fit, so the merges are known even when the fit then fails.
  for (const std::string& merge : table.merges) err << "deruvive-plan: warning: " << merge << "\n";
  fit::FitOptions fitOptions;
  fitOptions.maxIterations = o.pilot.maxIterations;
  const fit::FitResult result = fit::FitCellCounts(table.counts, fitOptions);
  // Any outcome but convergence ends the run here, with nothing saved and no results printed.
  if (result.outcome != fit::FitOutcome::kConverged) {
    return NoFit(err, FitFailure(o.pilot, table, result));
  }
  const fit::FitSummary summary =
      fit::Summarise(result, table.counts, request.tpfFpfs, request.margin);
  for (const std::string& warning : AreaWarnings(summary, o.pilot.reverse)) {
    err << "deruvive-plan: warning: " << warning << "\n";
  }
  output::FitContext context;
  context.version = DERUVIVE_VERSION;
  context.source = o.pilot.ratings;
  context.scaleX = table.scaleX;
  context.scaleY = table.scaleY;
  context.reverse = o.pilot.reverse;
  context.negativeCases = table.negativeCases;
  context.positiveCases = table.positiveCases;
  context.layout = file.layout;
  context.nameX = file.nameX;
  context.nameY = file.nameY;
  const Saved saved =
      o.save.empty() ? Saved{} : SaveStudy(o, result, summary, embedding.keepsSaved);
  // Another run took the name since it was checked: refused as that check refuses it.
  if (saved.taken) return BadFitInput(err, "--save: " + ExistsMessage(o.save));
  // Set for a written file and for text kept in memory alike; after a failure it stays empty, and
  // the results name no file.
  if (!o.save.empty() && saved.error.empty()) context.saved = o.save;
  for (const std::string& note : request.notes) err << "deruvive-plan: note: " << note << "\n";
  // Command words for the thin-pilot warning. --tpf-fpf is added only when it differs from the
  // default, in the user's own spelling.
  std::vector<std::string> testWords{"--tests", "bivariate,area,tpf"};
  if (o.tpfFpfs != FitFlags{}.tpfFpfs) testWords.insert(testWords.end(), {"--tpf-fpf", o.tpfFpfs});
  // The study is named by its saved file if there is one, and otherwise by words made from the
  // fitted model.
  const std::vector<std::string> study =
      context.saved.empty() ? FittedStudyWords(result, summary) : std::vector{context.saved};
  if (const auto w = ThinPilotWarning(PilotCheckOf(table, result, study, testWords))) {
    context.warnings.push_back(*w);
    // With JSON the warning goes into the context alone; with text and CSV it is also printed to
    // err.
    if (request.format != output::Format::kJson) err << "deruvive-plan: warning: " << *w << "\n";
  }
  output::WriteFitResults(out, request.format, context, result, summary);
  Ending written = Finish(out, err);
  // The results are already written, but a failed save still decides how the run ends, in place of
  // the Ending from Finish.
  if (!saved.error.empty()) return NoFit(err, "--save: " + saved.error);
  written.saved = saved.text;
  return written;
}

}  // namespace deruvive::plan

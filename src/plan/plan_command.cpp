#include "plan/plan_command.h"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <string>

#include "evaluation/evaluation.h"
#include "output/plan_output.h"
#include "plan/grid_options.h"
#include "plan/plot_figure.h"
#include "plan/study_input.h"
#include "planning/planning.h"

#ifndef DERUVIVE_VERSION
#define DERUVIVE_VERSION "unknown"
#endif

namespace deruvive::plan {
namespace {

constexpr int kResult = 0;
constexpr int kNoResult = 1;
constexpr int kBadInput = 2;

// Everything the options of `power` and `size` hold, as typed.
struct Options {
  StudyFlags study;
  std::string tests = "all";
  std::string tpfFpfs = "0.02,0.05,0.10,0.15,0.20,0.25";
  std::string alphas = "0.01,0.05,0.10";
  std::string sizes;  // default: the report's twelve
  std::string targets = "0.8";
  std::string method = "approx";
  std::string alternative = "two-sided";
  std::string format = "text";
  std::string plot;
};

const char* const kFooter = R"(
Examples:
  deruvive-plan power STUDY.DAT
  deruvive-plan power STUDY.DAT --sizes 20:400:20 --alpha 0.05 --plot power.png
  deruvive-plan size STUDY.DAT --power 0.8,0.9 --tests bivariate,area
  deruvive-plan power --x 1.5,0.8 --y 1.2,1.1 --r 0.3,0.5 --ratio 1 \
      --fpf-x 0.1,0.3,0.6 --fpf-y 0.2,0.5 --method both --format csv

STUDY is an input data file as the dialog program deruvive saves it (eight
lines); each flag overrides its line. Numbers are written as the dialog reads
them: digits, an optional leading minus sign, at most one decimal point.
Exit status: 0 results, 1 the model gives none, 2 bad input.)";

void AddStudyOptions(CLI::App& app, Options& o) {
  app.add_option("STUDY", o.study.file, "input data file saved by deruvive (8 lines)");
  app.add_option("--x", o.study.curveX, "'A' and 'B' of condition X, e.g. 1.5,0.8");
  app.add_option("--y", o.study.curveY, "'A' and 'B' of condition Y, e.g. 1.2,1.1");
  app.add_option("--r", o.study.correlations,
                 "correlations of the actually negative and positive cases, e.g. 0.3,0.5");
  app.add_option("--ratio", o.study.ratio, "actually positive per actually negative case, e.g. 1");
  app.add_option(
      "--fpf-x", o.study.fpfX,
      "the 2 to 9 increasing FPFs of condition X (3 to 10 categories), e.g. 0.1,0.3,0.6");
  app.add_option("--fpf-y", o.study.fpfY, "the FPFs of condition Y, e.g. 0.2,0.5");
}

void AddGridOptions(CLI::App& app, Options& o) {
  app.add_option("--tests", o.tests, "bivariate, area, tpf or all, comma-separated")
      ->capture_default_str();
  app.add_option("--tpf-fpf", o.tpfFpfs, "FPFs at which the TPF test compares the curves")
      ->capture_default_str();
  app.add_option("--alpha", o.alphas, "alpha levels, each in (0, 1)")->capture_default_str();
  app.add_option("--alternative", o.alternative,
                 "two-sided, y-greater or y-less (area and TPF tests; the bivariate test is "
                 "two-sided)")
      ->capture_default_str();
  app.add_option("--method", o.method,
                 "approx (the report's arithmetic), exact (double precision, exact "
                 "distributions) or both")
      ->capture_default_str();
  app.add_option("--format", o.format, "text, csv or json")->capture_default_str();
  app.add_option("--plot", o.plot, "write a plot of power against size to FILE (.svg, .png, .pdf)");
}

struct Prepared {
  planning::PlanRequest request;
  output::Format format = output::Format::kText;
  std::string error;
};

template <class T>
bool Take(planning::PlanRequest&, const Parsed<T>& parsed, std::vector<T>& into, std::string& error,
          const char* flag) {
  if (!parsed.error.empty()) {
    error = std::string(flag) + ": " + parsed.error;
    return false;
  }
  into = parsed.values;
  return true;
}

Prepared PrepareRequest(const Options& o, bool sizeCommand) {
  Prepared p;
  planning::PlanRequest& r = p.request;
  std::vector<double> fpfs;
  if (!Take(r, ParseFractions(o.tpfFpfs, "an FPF"), fpfs, p.error, "--tpf-fpf")) return p;
  std::vector<float> tpfFpfs;
  tpfFpfs.reserve(fpfs.size());
  for (const double f : fpfs) tpfFpfs.push_back(static_cast<float>(f));
  if (!Take(r, ParseTests(o.tests, tpfFpfs), r.tests, p.error, "--tests")) return p;
  if (!Take(r, ParseFractions(o.alphas, "an alpha level"), r.alphas, p.error, "--alpha")) return p;
  if (!Take(r, ParseMethods(o.method), r.methods, p.error, "--method")) return p;
  std::vector<planning::Sidedness> sidedness;
  if (!Take(r, ParseSidedness(o.alternative), sidedness, p.error, "--alternative")) return p;
  r.sidedness = sidedness.front();
  if (!o.sizes.empty() && !Take(r, ParseSizes(o.sizes), r.negativeCases, p.error, "--sizes")) {
    return p;
  }
  if (sizeCommand &&
      !Take(r, ParseFractions(o.targets, "a target power"), r.targets, p.error, "--power")) {
    return p;
  }
  if (o.format == "text") {
    p.format = output::Format::kText;
  } else if (o.format == "csv") {
    p.format = output::Format::kCsv;
  } else if (o.format == "json") {
    p.format = output::Format::kJson;
  } else {
    p.error = "--format: '" + o.format + "' is not a format: use text, csv or json";
  }
  return p;
}

std::vector<std::string> Warnings(const Evaluation& e) {
  std::vector<std::string> warnings;
  if (e.categoryTables.bivariateNormalFailures > 0) {
    warnings.push_back(std::to_string(e.categoryTables.bivariateNormalFailures) +
                       " bivariate normal probabilities could not be computed (MDBNOR, IER = 129)");
  }
  if (e.inversion.status == CoreStatus::kLossOfSignificance) {
    warnings.push_back("loss of significance in the inversion of the information matrix at step " +
                       std::to_string(e.inversion.step + 1) +
                       "; powers from a covariance that is not positive definite are shown as "
                       "not computable");
  }
  return warnings;
}

int Finish(std::ostream& out, std::ostream& err) {
  out.flush();
  if (out) return kResult;
  err << "deruvive-plan: cannot write the results: " << std::strerror(errno) << "\n";
  return kNoResult;
}

int Run(const Options& o, bool sizeCommand, std::ostream& out, std::ostream& err) {
  const Prepared prepared = PrepareRequest(o, sizeCommand);
  if (!prepared.error.empty()) {
    err << "deruvive-plan: " << prepared.error << "\n";
    return kBadInput;
  }
  const StudyInput study = ReadStudy(o.study);
  if (!study.ok()) {
    err << "deruvive-plan: " << study.error << "\n";
    return kBadInput;
  }
  const Evaluation evaluation = Evaluate(study.parameters);
  if (!evaluation.HasPower()) {
    err << "deruvive-plan: the information matrix of this study has no inverse, so no power can "
           "be computed (too few cases of one kind, or categories the model cannot separate)\n";
    return kNoResult;
  }
  output::PlanContext context{sizeCommand ? "size" : "power",
                              DERUVIVE_VERSION,
                              o.study.file,
                              study.parameters,
                              prepared.request,
                              Warnings(evaluation)};
  if (prepared.format != output::Format::kJson) {
    for (const std::string& w : context.warnings) err << "deruvive-plan: warning: " << w << "\n";
  }
  bool withExact = false;
  for (const planning::Method m : prepared.request.methods) {
    withExact = withExact || m == planning::Method::kExact;
  }
  const planning::PowerModel model(evaluation, withExact);
  std::string plotError;
  if (sizeCommand) {
    const auto rows = planning::SizeGrid(model, prepared.request);
    output::WriteSizeResults(out, prepared.format, context, rows);
    if (!o.plot.empty()) plotError = WriteSizePlot(o.plot, model, context, rows);
  } else {
    const auto rows = planning::PowerGrid(model, prepared.request);
    output::WritePowerResults(out, prepared.format, context, rows);
    if (!o.plot.empty()) plotError = WritePowerPlot(o.plot, context, rows);
  }
  const int status = Finish(out, err);
  if (!plotError.empty()) {
    err << "deruvive-plan: " << plotError << "\n";
    return kNoResult;
  }
  return status;
}

}  // namespace

int RunPlanCommand(int argc, char** argv, std::ostream& out, std::ostream& err) {
  CLI::App app(
      "deruvive-plan: statistical power and study size for comparing two correlated "
      "ROC curves rated on ordinal categories",
      "deruvive-plan");
  app.set_version_flag("--version", std::string("deruvive-plan ") + DERUVIVE_VERSION);
  app.footer(kFooter);
  app.require_subcommand(1);
  Options power;
  Options size;
  CLI::App* powerCommand =
      app.add_subcommand("power", "power of the tests for any study sizes and alpha levels");
  AddStudyOptions(*powerCommand, power);
  AddGridOptions(*powerCommand, power);
  powerCommand->add_option("--sizes", power.sizes,
                           "numbers of actually negative cases: 25,50,100 or 20:400:20 "
                           "(default: the report's twelve, 25 to 500)");
  powerCommand->footer(kFooter);
  CLI::App* sizeCommand =
      app.add_subcommand("size", "the smallest study whose power reaches a target");
  AddStudyOptions(*sizeCommand, size);
  AddGridOptions(*sizeCommand, size);
  sizeCommand->add_option("--power", size.targets, "target powers, each in (0, 1)")
      ->capture_default_str();
  sizeCommand->footer(kFooter);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    out << app.help();  // the help of the subcommand named, if any
    return Finish(out, err);
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return Finish(out, err);
  } catch (const CLI::CallForVersion&) {
    out << "deruvive-plan " << DERUVIVE_VERSION << "\n";
    return Finish(out, err);
  } catch (const CLI::ParseError& e) {
    err << "deruvive-plan: " << e.what() << "\nRun 'deruvive-plan --help' for the options.\n";
    return kBadInput;
  }
  if (powerCommand->parsed()) return Run(power, false, out, err);
  return Run(size, true, out, err);
}

}  // namespace deruvive::plan

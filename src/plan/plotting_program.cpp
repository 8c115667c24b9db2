// The statically linked deruvive-plan and its plots. Linked statically, the
// program starts in about two thirds of the time of one linked to the shared
// C library (no loader, no libc.so and libm.so to map and relocate, no symbol
// to look up), but it cannot load the plotting module: a module loaded into a
// static program would bring a second C library, with a heap of its own,
// into the process. So a command line that asks for a plot runs, in place of
// this program, deruvive-plan-plot: the same program linked to the shared
// libraries, which loads the module (output/plot/plot_module.h). It is looked
// for where the module is, beside the program first.
//
// This file also defines the four functions of plot_module.h for the static
// program, so that the loader's object, which would call dlopen, is not
// linked into it at all. They are reached only by a plot that a command line
// asks for in a way that AsksForPlot does not see, and refuse it as a missing
// module is refused.
#include "plan/plotting_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "output/plot/plot_folders.h"
#include "output/plot/plot_module.h"

namespace deruvive::plan {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPlotFlag = "--plot";

// The file that --plot names, for the message of a plot that cannot be drawn.
std::string PlotPath(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word == kPlotFlag && i + 1 < argc) return argv[i + 1];
    if (word.substr(0, kPlotFlag.size() + 1) == "--plot=") {
      return std::string(word.substr(kPlotFlag.size() + 1));
    }
  }
  return "";
}

std::string CannotDraw(const std::string& path, const std::string& reason) {
  return "cannot draw the plot file \"" + path + "\": " + reason;
}

plot::PlotError Refused(const std::string& path) {
  return {plot::PlotError::kNoBackEnd,
          CannotDraw(path,
                     "this deruvive-plan is linked statically, and only " DERUVIVE_PLOTTING_PROGRAM
                     ", which it runs for a command line with --plot, draws plots")};
}

}  // namespace

bool AsksForPlot(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::string_view(argv[i]).substr(0, kPlotFlag.size()) == kPlotFlag) return true;
  }
  return false;
}

std::string RunPlottingProgram(int argc, char** argv) {
  const std::vector<fs::path> folders = plot::PlotFolders();
  if (const std::optional<fs::path> program =
          plot::FindInFolders(folders, DERUVIVE_PLOTTING_PROGRAM)) {
    execv(program->c_str(), argv);
    return CannotDraw(PlotPath(argc, argv), "the plotting program " + program->string() +
                                                " cannot be run: " + std::strerror(errno));
  }
  return CannotDraw(PlotPath(argc, argv),
                    "the plotting program " DERUVIVE_PLOTTING_PROGRAM " is not in " +
                        plot::FolderList(folders) +
                        " (it is installed with deruvive-plan: install deruvive again)");
}

}  // namespace deruvive::plan

namespace deruvive::plot {

PlotError WritePlotWithModule(const Figure& /*figure*/, const std::string& path) {
  return plan::Refused(path);
}

PlotError CheckPlotModule(const std::string& path) {
  return plan::Refused(path);
}

PlotError FigurePageSizeWithModule(const Figure& /*figure*/, const std::string& path,
                                   PageSize& /*page*/) {
  return plan::Refused(path);
}

PlotError MinimumPageSizeWithModule(const Figure& /*figure*/, const std::string& path,
                                    PageSize& /*page*/) {
  return plan::Refused(path);
}

}  // namespace deruvive::plot

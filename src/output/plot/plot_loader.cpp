// WritePlot through the plotting module (plot_module.h): found beside the
// program, under its installed prefix or under the configured one, opened
// with dlopen, called through its one entry point.
#include <dlfcn.h>

#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "output/plot/plot.h"
#include "output/plot/plot_folders.h"
#include "output/plot/plot_module.h"

namespace deruvive::plot {
namespace {

namespace fs = std::filesystem;

std::string NotFound(const std::vector<fs::path>& folders) {
  return "the plotting module " DERUVIVE_PLOT_MODULE " is not in " + FolderList(folders) +
         " (it is installed with deruvive-plan: install deruvive again)";
}

PlotError NoBackEnd(const std::string& path, const std::string& reason) {
  return {PlotError::kNoBackEnd, "cannot draw the plot file \"" + path + "\": " + reason};
}

// Why the module cannot do `operation`, or "" when it is of this build and
// has done it, writing `error` or `page`. RTLD_NODELETE: the module stays
// loaded when its handle is closed, so that the next call of the run finds it
// loaded and the fonts cairo keeps for the process (fontconfig's caches) are
// never unmapped under it.
std::string CallModule(const fs::path& module, int operation, const Figure* figure,
                       const std::string& path, PlotError& error, PageSize& page) {
  void* handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (handle == nullptr) {
    const char* reason = dlerror();
    return "the plotting module " + module.string() +
           " cannot be loaded: " + (reason != nullptr ? reason : "no reason given");
  }
  // dlsym's void* is the entry's address (POSIX guarantees the conversion).
  auto* entry = reinterpret_cast<DeruvivePlotCall*>(dlsym(handle, kPlotEntryName));
  const int status = entry == nullptr ? kPlotOtherInterface
                                      : entry(DERUVIVE_PLOT_INTERFACE, operation, figure,
                                              path.c_str(), &error, &page);
  dlclose(handle);
  if (status == kPlotOutOfMemory) throw std::bad_alloc();
  if (status != kPlotDone) {
    return "the plotting module " + module.string() +
           " is not the one built with this deruvive-plan (install deruvive again)";
  }
  return "";
}

// The module found and called; its answer in `error` and `page`, or the
// kNoBackEnd error of a module that cannot be found or called.
PlotError Call(int operation, const Figure* figure, const std::string& path, PageSize& page) {
  const std::vector<fs::path> folders = PlotFolders();
  const std::optional<fs::path> module = FindInFolders(folders, DERUVIVE_PLOT_MODULE);
  if (!module) return NoBackEnd(path, NotFound(folders));
  PlotError error;
  if (std::string problem = CallModule(*module, operation, figure, path, error, page);
      !problem.empty()) {
    return NoBackEnd(path, problem);
  }
  return error;
}

}  // namespace

PlotError WritePlotWithModule(const Figure& figure, const std::string& path) {
  PageSize unused;
  return Call(kPlotWrite, &figure, path, unused);
}

PlotError CheckPlotModule(const std::string& path) {
  PageSize unused;
  return Call(kPlotProbe, nullptr, path, unused);
}

PlotError FigurePageSizeWithModule(const Figure& figure, const std::string& path, PageSize& page) {
  PageSize measured;
  PlotError error = Call(kPlotPageSize, &figure, path, measured);
  if (error.ok()) page = measured;
  return error;
}

PlotError MinimumPageSizeWithModule(const Figure& figure, const std::string& path, PageSize& page) {
  PageSize measured;
  PlotError error = Call(kPlotMinimumPageSize, &figure, path, measured);
  if (error.ok()) page = measured;
  return error;
}

}  // namespace deruvive::plot

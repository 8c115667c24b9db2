// The entry point of the plotting module, deruvive-plot.so (plot_module.h):
// the cairo back end behind one C function, the only symbol the module
// exports.
#include "output/plot/plot_module.h"

#include <cstring>
#include <new>

#include "output/plot/plot.h"

namespace deruvive::plot {
namespace {

int Perform(int operation, const Figure* figure, const char* path, PlotError* error,
            PageSize* page) {
  switch (operation) {
    case kPlotWrite:
      *error = WritePlot(*figure, path);
      break;
    case kPlotPageSize:
      *page = FigurePageSize(*figure);
      break;
    case kPlotMinimumPageSize:
      *page = MinimumPageSize(*figure);
      break;
    default:  // kPlotProbe
      break;
  }
  return kPlotDone;
}

}  // namespace
}  // namespace deruvive::plot

// NOLINTNEXTLINE(readability-identifier-naming): a C symbol, looked up by name.
extern "C" __attribute__((visibility("default"))) int deruvive_plot_call(
    const char* interfaceTag, int operation, const deruvive::plot::Figure* figure, const char* path,
    deruvive::plot::PlotError* error, deruvive::plot::PageSize* page) {
  if (std::strcmp(interfaceTag, DERUVIVE_PLOT_INTERFACE) != 0) {
    return deruvive::plot::kPlotOtherInterface;
  }
  try {
    return deruvive::plot::Perform(operation, figure, path, error, page);
  } catch (const std::bad_alloc&) {
    return deruvive::plot::kPlotOutOfMemory;
  }
}

// The entry point of the plotting module, deruvive-plot.so (plot_module.h):
// WritePlot behind one C function, the only symbol the module exports.
#include "output/plot/plot_module.h"

#include <cstring>
#include <new>

#include "output/plot/plot.h"

// NOLINTNEXTLINE(readability-identifier-naming): a C symbol, looked up by name.
extern "C" __attribute__((visibility("default"))) int deruvive_plot_write(
    const char* interfaceTag, const deruvive::plot::Figure* figure, const char* path,
    deruvive::plot::PlotError* error) {
  if (std::strcmp(interfaceTag, DERUVIVE_PLOT_INTERFACE) != 0) {
    return deruvive::plot::kPlotOtherInterface;
  }
  if (figure == nullptr) return deruvive::plot::kPlotWritten;
  try {
    *error = deruvive::plot::WritePlot(*figure, path);
  } catch (const std::bad_alloc&) {
    return deruvive::plot::kPlotOutOfMemory;
  }
  return deruvive::plot::kPlotWritten;
}

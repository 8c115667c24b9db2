// The plots drawn by a module loaded when a plot is asked for. cairo and the
// twenty-odd libraries it brings (pixman, fontconfig, freetype, libpng, X11's
// client libraries...) would otherwise be loaded and relocated at the start of
// every run, which costs several times what the rest of a one-size run does.
// So the cairo back end (WritePlot, FigurePageSize and MinimumPageSize of
// plot.h, which measure text with cairo) is built as a module of its own,
// deruvive-plot.so, and the program loads it with dlopen on its first plot.
//
// The module is looked for, in this order: beside the program (the build
// tree); in the library folder relative to the program's folder as installed
// (bin/../lib/deruvive, so that a prefix moved after installation still
// works); in the library folder of the prefix it was configured for. The
// program's folder is read from /proc/self/exe.
//
// The module and the program pass C++ values (Figure, PlotError, PageSize)
// through one C entry point, so they must be built from the same headers by
// the same compiler: each is built with an interface tag made of both, and
// the module does nothing for a program whose tag differs.
#pragma once

#include <string>

#include "output/plot/plot.h"

namespace deruvive::plot {

// What the entry point is asked to do, and how it ended.
enum PlotOperation : int {
  kPlotProbe = 0,            // nothing: only whether the tags agree
  kPlotWrite = 1,            // *error = WritePlot(*figure, path)
  kPlotPageSize = 2,         // *page = FigurePageSize(*figure)
  kPlotMinimumPageSize = 3,  // *page = MinimumPageSize(*figure)
};
enum PlotCallStatus : int {
  kPlotDone = 0,
  kPlotOtherInterface = 1,  // another tag: nothing else was read or written
  kPlotOutOfMemory = 2,     // the caller throws std::bad_alloc again on its side,
                            // since no exception may cross a C function
};

inline constexpr const char* kPlotEntryName = "deruvive_plot_call";

// WritePlot in the module, loaded (once per process, and kept) on the first
// call. A module that cannot be found or loaded, or one of another build, is
// a kNoBackEnd error naming the module, and no file is made.
PlotError WritePlotWithModule(const Figure& figure, const std::string& path);

// What WritePlotWithModule would say of the module before it drew anything
// into `path`: kOk when the module loads and is of this build, so that a
// command can refuse a plot it cannot draw before it computes or prints.
PlotError CheckPlotModule(const std::string& path);

// FigurePageSize and MinimumPageSize in the module, into `page`; the error of
// a module that cannot draw `path`, as above, leaves `page` as it was.
PlotError FigurePageSizeWithModule(const Figure& figure, const std::string& path, PageSize& page);
PlotError MinimumPageSizeWithModule(const Figure& figure, const std::string& path, PageSize& page);

}  // namespace deruvive::plot

// The module's one entry point, found by dlsym under kPlotEntryName: does
// `operation` (a PlotOperation) and returns a PlotCallStatus. `figure` and
// `path` are read, `error` and `page` written, as the operation needs.
extern "C" {
using DeruvivePlotCall = int(const char* interfaceTag, int operation,
                             const deruvive::plot::Figure* figure, const char* path,
                             deruvive::plot::PlotError* error, deruvive::plot::PageSize* page);
}

// The plots drawn by a module loaded when a plot is asked for. cairo and the
// twenty-odd libraries it brings (pixman, fontconfig, freetype, libpng, X11's
// client libraries...) would otherwise be loaded and relocated at the start of
// every run, which costs several times what the rest of a one-size run does.
// So the cairo back end (WritePlot of plot.h) is built as a module of its own,
// deruvive-plot.so, and the program loads it with dlopen on its first plot.
//
// The module is looked for, in this order: beside the program (the build
// tree); in the library folder relative to the program's folder as installed
// (bin/../lib/deruvive, so that a prefix moved after installation still
// works); in the library folder of the prefix it was configured for. The
// program's folder is read from /proc/self/exe.
//
// The module and the program pass C++ values (Figure, PlotError) through one
// C entry point, so they must be built from the same plot.h by the same
// compiler: each is built with an interface tag made of both, and the module
// draws nothing for a program whose tag differs.
#pragma once

#include <string>

#include "output/plot/plot.h"

// The module's one entry point, found by dlsym under kPlotEntryName: writes
// what WritePlot returns into `error` and returns kPlotWritten; returns
// kPlotOtherInterface, having read nothing else, for an `interfaceTag` other
// than its own, and kPlotOutOfMemory when the memory ran out (the caller
// throws std::bad_alloc again on its side, since no exception may cross a C
// function). For a null `figure` it draws nothing and returns kPlotWritten
// when the tags agree.
extern "C" {
using DeruvivePlotWrite = int(const char* interfaceTag, const deruvive::plot::Figure* figure,
                              const char* path, deruvive::plot::PlotError* error);
}

namespace deruvive::plot {

inline constexpr const char* kPlotEntryName = "deruvive_plot_write";
inline constexpr int kPlotWritten = 0;
inline constexpr int kPlotOtherInterface = 1;
inline constexpr int kPlotOutOfMemory = 2;

// WritePlot in the module, loaded (once per process, and kept) on the first
// call. A module that cannot be found or loaded, or one of another build, is
// a kNoBackEnd error naming the module, and no file is made.
PlotError WritePlotWithModule(const Figure& figure, const std::string& path);

// What WritePlotWithModule would say of the module before it drew anything
// into `path`: kOk when the module loads and is of this build, so that a
// command can refuse a plot it cannot draw before it computes or prints.
PlotError CheckPlotModule(const std::string& path);

}  // namespace deruvive::plot

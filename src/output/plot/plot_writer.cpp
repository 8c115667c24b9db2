// Writes a figure in the format its file name asks for. The figure is drawn
// into memory first and then saved whole (files/safe_save.h): a plot that
// cannot be written is reported with the system's reason, and an old plot of
// the same name is left as it was, never replaced by a part of the new one.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>

#include "files/safe_save.h"
#include "output/plot/figure_layout.h"
#include "output/plot/figure_painter.h"
#include "output/plot/plot.h"
#include "output/plot/text_meter.h"

namespace deruvive::plot {
namespace {

// The bytes of the file as cairo writes them.
cairo_status_t WriteToMemory(void* closure, const unsigned char* data, unsigned int length) {
  // cairo calls this from C code, which an exception must not cross, so a failed append becomes a
  // status. cairo keeps it as the surface's error, or returns it from the PNG call, and it reaches
  // WritePlot that way.
  try {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  } catch (const std::bad_alloc&) {
    return CAIRO_STATUS_NO_MEMORY;
  }
  return CAIRO_STATUS_SUCCESS;
}

PlotError CannotWrite(const std::string& path, const std::string& reason) {
  return {PlotError::kCannotWrite, "cannot write the plot file \"" + path + "\": " + reason};
}

// Makes a title of several lines fit a one-line metadata field: "A\nB" becomes "A B".
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// Draws the layout, which is in points, with `scale` device units to the point. A cairo context
// keeps its first error and ignores later drawing, and one made on a failed surface starts out in
// error, so a single status read at the end covers it all. It must be read before the context is
// destroyed.
cairo_status_t Paint(cairo_surface_t* surface, double scale, const Figure& figure,
                     const FigureLayout& layout) {
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  PaintFigure(cr, figure, layout);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

constexpr double kPointsPerInch = 72.0;

// The whole image is painted first and encoded into `bytes` afterwards, each step only if the one
// before succeeded. The surface is destroyed on every path; cairo allows that for one in error
// too.
cairo_status_t RenderPng(const Figure& figure, const FigureLayout& layout, std::string& bytes) {
  const int width = PixelsOf(layout.width, figure.page.dpi);
  const int height = PixelsOf(layout.height, figure.page.dpi);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = Paint(surface, figure.page.dpi / kPointsPerInch, figure, layout);
  }
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, WriteToMemory, &bytes);
  }
  cairo_surface_destroy(surface);
  return status;
}

// The caller owns the surface and must check its status. The surface holds a pointer to `bytes`
// and writes there until it is finished, so `bytes` has to outlive it.
cairo_surface_t* CreateVectorSurface(PlotFormat format, const Figure& figure,
                                     const FigureLayout& layout, std::string& bytes) {
  if (format == PlotFormat::kSvg) {
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(WriteToMemory, &bytes, layout.width, layout.height);
    // The layout's width and height are points, so the SVG has to state its size in that unit to
    // match the PDF's page.
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    return surface;
  }
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteToMemory, &bytes, layout.width, layout.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, OneLine(figure.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "deruvive");
  return surface;
}

// SVG and PDF are streamed as they are drawn; finishing flushes the last of it.
cairo_status_t RenderVector(PlotFormat format, const Figure& figure, const FigureLayout& layout,
                            std::string& bytes) {
  cairo_surface_t* surface = CreateVectorSurface(format, figure, layout, bytes);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = Paint(surface, 1.0, figure, layout);
  // The last bytes go through WriteToMemory during this call and may fail there, hence the second
  // look at the surface's status. An error from painting is kept in preference to a later one.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

// Panels are numbered from 1 in the message, so index 0 reads "panel 1".
PlotError CheckSeries(const Series& series, std::size_t panelIndex) {
  const std::string where =
      "panel " + std::to_string(panelIndex + 1) + ", series \"" + series.label + "\": ";
  if (series.x.size() != series.y.size()) {
    return {PlotError::kInvalidFigure, where + "x and y differ in length"};
  }
  const bool noBars = series.errorLow.empty() && series.errorHigh.empty();
  // Both vectors of bounds must match the points, or both be empty: with 5 points, 5 low bounds
  // and no high ones, neither condition holds and the series is refused.
  const bool barPerPoint =
      series.errorLow.size() == series.x.size() && series.errorHigh.size() == series.x.size();
  if (!noBars && !barPerPoint) {
    return {PlotError::kInvalidFigure, where + "the error bounds are not one per point"};
  }
  return {};
}

std::string Points(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

PlotError CheckPage(const Figure& figure) {
  const PageRequest& page = figure.page;
  // Written as negated comparisons so that a NaN, for which every comparison is false, is refused
  // as well. A width or height of 0 passes, since it asks for the default; a dpi of 0 does not.
  if (!(page.dpi > 0.0) || !(page.width >= 0.0) || !(page.height >= 0.0)) {
    return {PlotError::kInvalidFigure, "the page's size or dpi is not a positive number"};
  }
  // Measured only after the dpi has been checked, because MinimumPageSize converts its result to
  // pixels with it.
  const PageSize least = MinimumPageSize(figure);
  if (page.width > 0.0 && page.width < least.width) {
    return {PlotError::kInvalidFigure, "a page " + Points(page.width) +
                                           " points wide is narrower than the " +
                                           Points(least.width) + " the figure needs"};
  }
  if (page.height > 0.0 && page.height < least.height) {
    return {PlotError::kInvalidFigure, "a page " + Points(page.height) +
                                           " points high is lower than the " +
                                           Points(least.height) + " the figure needs"};
  }
  return {};
}

// Returns the first problem found. The page comes last because checking it measures the figure,
// which by then has panels and series of matching lengths.
PlotError CheckFigure(const Figure& figure) {
  if (figure.panels.empty()) return {PlotError::kInvalidFigure, "the figure has no panels"};
  for (std::size_t p = 0; p < figure.panels.size(); ++p) {
    for (const Series& series : figure.panels[p].series) {
      if (PlotError error = CheckSeries(series, p); !error.ok()) return error;
    }
  }
  return CheckPage(figure);
}

}  // namespace

// 252 points at 144 dpi give 504 pixels; 100.3 points give 200.6, rounded to 201.
int PixelsOf(double points, double dpi) {
  return static_cast<int>(std::lround(points * dpi / kPointsPerInch));
}

// Uses the same layout and rounding as WritePlot and RenderPng, so the size reported is the size
// written.
PageSize FigurePageSize(const Figure& figure) {
  const FigureLayout layout = LayOutFigure(figure, TextMeter{});
  return {layout.width, layout.height, PixelsOf(layout.width, figure.page.dpi),
          PixelsOf(layout.height, figure.page.dpi)};
}

// CheckPage calls this, so it cannot run CheckFigure itself without recursing endlessly.
PageSize MinimumPageSize(const Figure& figure) {
  const MinimumPage least = MinimumPageOf(figure, TextMeter{});
  return {least.width, least.height, PixelsOf(least.width, figure.page.dpi),
          PixelsOf(least.height, figure.page.dpi)};
}

// Everything that can refuse the figure comes before the drawing, and the drawing is complete in
// `bytes` before the disk is touched. A failed render therefore returns without reaching
// SaveWhole, and its partial bytes are dropped.
PlotError WritePlot(const Figure& figure, const std::string& path) {
  const std::optional<PlotFormat> format = FormatFromPath(path);
  if (!format) {
    return {PlotError::kUnknownFormat, "cannot tell the format of the plot file \"" + path +
                                           "\": its name must end in .svg, .png or .pdf"};
  }
  if (PlotError invalid = CheckFigure(figure); !invalid.ok()) return invalid;
  const FigureLayout layout = LayOutFigure(figure, TextMeter{});

  std::string bytes;
  const cairo_status_t status = *format == PlotFormat::kPng
                                    ? RenderPng(figure, layout, bytes)
                                    : RenderVector(*format, figure, layout, bytes);
  if (status != CAIRO_STATUS_SUCCESS) return CannotWrite(path, cairo_status_to_string(status));
  const files::SaveResult saved = files::SaveWhole(path, bytes, files::Existing::kReplace);
  if (!saved.ok()) return CannotWrite(path, saved.reason);
  return {};
}

}  // namespace deruvive::plot

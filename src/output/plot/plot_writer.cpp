// Writes a figure in the format its file name asks for. The file is opened
// here rather than by cairo, so that a failure reports the system's reason,
// and every write, the surface's finish and the close are checked: a plot
// that could not be written whole is reported and removed, never left half
// written without a word.
#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "output/plot/figure_layout.h"
#include "output/plot/figure_painter.h"
#include "output/plot/plot.h"
#include "output/plot/text_meter.h"

namespace deruvive::plot {
namespace {

struct FileSink {
  std::FILE* file = nullptr;
  int error = 0;  // errno of the first failed write, 0 while all went well
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length) {
  auto* sink = static_cast<FileSink*>(closure);
  if (sink->error != 0) return CAIRO_STATUS_WRITE_ERROR;
  errno = 0;
  if (std::fwrite(data, 1, length, sink->file) != length) {
    sink->error = errno != 0 ? errno : EIO;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

std::string SystemReason(int error) {
  return std::generic_category().message(error);
}

PlotError CannotWrite(const std::string& path, const std::string& reason) {
  return {PlotError::kCannotWrite, "cannot write the plot file \"" + path + "\": " + reason};
}

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

cairo_status_t Paint(cairo_surface_t* surface, double scale, const Figure& figure,
                     const FigureLayout& layout) {
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, scale, scale);
  PaintFigure(cr, figure, layout);
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  return status;
}

cairo_status_t RenderPng(const Figure& figure, const FigureLayout& layout, FileSink& sink) {
  const int width = static_cast<int>(layout.width) * kPngPixelsPerPoint;
  const int height = static_cast<int>(layout.height) * kPngPixelsPerPoint;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) {
    status = Paint(surface, kPngPixelsPerPoint, figure, layout);
  }
  if (status == CAIRO_STATUS_SUCCESS) {
    status = cairo_surface_write_to_png_stream(surface, WriteToSink, &sink);
  }
  cairo_surface_destroy(surface);
  return status;
}

cairo_surface_t* CreateVectorSurface(PlotFormat format, const Figure& figure,
                                     const FigureLayout& layout, FileSink& sink) {
  if (format == PlotFormat::kSvg) {
    cairo_surface_t* surface =
        cairo_svg_surface_create_for_stream(WriteToSink, &sink, layout.width, layout.height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PT);
    return surface;
  }
  cairo_surface_t* surface =
      cairo_pdf_surface_create_for_stream(WriteToSink, &sink, layout.width, layout.height);
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, OneLine(figure.title).c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "deruvive");
  return surface;
}

// SVG and PDF are written as they are drawn; finishing flushes the last of it.
cairo_status_t RenderVector(PlotFormat format, const Figure& figure, const FigureLayout& layout,
                            FileSink& sink) {
  cairo_surface_t* surface = CreateVectorSurface(format, figure, layout, sink);
  cairo_status_t status = cairo_surface_status(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = Paint(surface, 1.0, figure, layout);
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  return status;
}

PlotError CheckSeries(const Series& series, std::size_t panelIndex) {
  const std::string where =
      "panel " + std::to_string(panelIndex + 1) + ", series \"" + series.label + "\": ";
  if (series.x.size() != series.y.size()) {
    return {PlotError::kInvalidFigure, where + "x and y differ in length"};
  }
  const bool noBars = series.errorLow.empty() && series.errorHigh.empty();
  const bool barPerPoint =
      series.errorLow.size() == series.x.size() && series.errorHigh.size() == series.x.size();
  if (!noBars && !barPerPoint) {
    return {PlotError::kInvalidFigure, where + "the error bounds are not one per point"};
  }
  return {};
}

PlotError CheckFigure(const Figure& figure) {
  if (figure.panels.empty()) return {PlotError::kInvalidFigure, "the figure has no panels"};
  for (std::size_t p = 0; p < figure.panels.size(); ++p) {
    for (const Series& series : figure.panels[p].series) {
      if (PlotError error = CheckSeries(series, p); !error.ok()) return error;
    }
  }
  return {};
}

}  // namespace

std::optional<PlotFormat> FormatFromPath(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".svg") return PlotFormat::kSvg;
  if (extension == ".png") return PlotFormat::kPng;
  if (extension == ".pdf") return PlotFormat::kPdf;
  return std::nullopt;
}

PageSize FigurePageSize(const Figure& figure) {
  const FigureLayout layout = LayOutFigure(figure, TextMeter{});
  return {static_cast<int>(layout.width), static_cast<int>(layout.height)};
}

PlotError WritePlot(const Figure& figure, const std::string& path) {
  const std::optional<PlotFormat> format = FormatFromPath(path);
  if (!format) {
    return {PlotError::kUnknownFormat, "cannot tell the format of the plot file \"" + path +
                                           "\": its name must end in .svg, .png or .pdf"};
  }
  if (PlotError invalid = CheckFigure(figure); !invalid.ok()) return invalid;
  const FigureLayout layout = LayOutFigure(figure, TextMeter{});

  FileSink sink{std::fopen(path.c_str(), "wb")};
  if (sink.file == nullptr) return CannotWrite(path, SystemReason(errno));
  const cairo_status_t status = *format == PlotFormat::kPng
                                    ? RenderPng(figure, layout, sink)
                                    : RenderVector(*format, figure, layout, sink);
  errno = 0;
  const bool closed = std::fclose(sink.file) == 0;
  const int closeError = errno != 0 ? errno : EIO;
  if (status == CAIRO_STATUS_SUCCESS && sink.error == 0 && closed) return {};

  std::remove(path.c_str());
  if (sink.error != 0) return CannotWrite(path, SystemReason(sink.error));
  if (status != CAIRO_STATUS_SUCCESS) return CannotWrite(path, cairo_status_to_string(status));
  return CannotWrite(path, SystemReason(closeError));
}

}  // namespace deruvive::plot

// Draws a laid-out figure on any cairo surface, in points; the caller scales
// the context for a raster canvas.
#pragma once

#include <cairo.h>

#include "output/plot/figure_layout.h"
#include "output/plot/plot.h"

namespace deruvive::plot {

void PaintFigure(cairo_t* cr, const Figure& figure, const FigureLayout& layout);

}  // namespace deruvive::plot

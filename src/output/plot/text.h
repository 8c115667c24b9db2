// Text on a cairo context with the toy font API, set up alike on every surface.
#pragma once

#include <cairo.h>

#include <string>

#include "output/plot/text_meter.h"

namespace deruvive::plot {

// Unhinted metrics, greyscale antialiasing: the same glyph shapes everywhere.
void ApplyTextOptions(cairo_t* cr);
void SelectFont(cairo_t* cr, Font font);

// The advance of `text` in the current font.
double TextWidth(cairo_t* cr, const std::string& text);

// The height of a capital letter above the baseline in the current font; labels
// are centred on it, since they hold digits, capitals and few descenders.
double CapHeight(cairo_t* cr);

}  // namespace deruvive::plot

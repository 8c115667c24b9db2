/*
 * Sets up, draws with and measures fonts through cairo's toy text calls, where options and font
 * are state held by the context.
 */
#include "output/plot/text.h"

namespace deruvive::plot {

void ApplyTextOptions(cairo_t* cr) {
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  // cairo copies the options into the context, so the local object can be destroyed right after.
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
}

void SelectFont(cairo_t* cr, Font font) {
  cairo_select_font_face(cr, kFontFamily, CAIRO_FONT_SLANT_NORMAL,
                         font.bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, font.size);
}

double TextWidth(cairo_t* cr, const std::string& text) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.c_str(), &extents);
  return extents.x_advance;
}

double CapHeight(cairo_t* cr) {
  cairo_text_extents_t extents;
  cairo_text_extents(cr, "H", &extents);
  // cairo's y axis points down, so the top of "H" has a negative bearing; negating it gives a
  // positive height.
  return -extents.y_bearing;
}

struct TextMeter::Context {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  // Built from `surface`, so it must stay declared after it.
  cairo_t* cr = cairo_create(surface);

  Context() { ApplyTextOptions(cr); }
  ~Context() {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
  }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
};

TextMeter::TextMeter() : context_(std::make_unique<Context>()) {}
TextMeter::~TextMeter() = default;

double TextMeter::Width(Font font, const std::string& text) const {
  SelectFont(context_->cr, font);
  return TextWidth(context_->cr, text);
}

double TextMeter::CapHeight(Font font) const {
  SelectFont(context_->cr, font);
  // The qualifier is needed because the member of the same name hides the free function.
  return plot::CapHeight(context_->cr);
}

}  // namespace deruvive::plot

// The fonts of the figure, and a measure of text for laying it out before
// any page exists. Metrics are taken unhinted, so a text's width in points is
// the same on the PNG canvas (2 pixels a point) as on the SVG and PDF pages,
// and the layout measured once serves every format.
#pragma once

#include <memory>
#include <string>

namespace deruvive::plot {

struct Font {
  double size = 8.0;  // points
  bool bold = false;
};

inline constexpr const char* kFontFamily = "DejaVu Sans";
inline constexpr Font kTitleFont{10.0, true};
inline constexpr Font kSubtitleFont{8.5, false};
inline constexpr Font kPanelTitleFont{9.0, true};
inline constexpr Font kAxisLabelFont{8.5, false};
inline constexpr Font kTickFont{7.5, false};
inline constexpr Font kLegendFont{8.0, false};
inline constexpr Font kMarkerLabelFont{7.0, false};

// Measures text on a scratch cairo context of its own.
class TextMeter {
 public:
  TextMeter();
  ~TextMeter();
  TextMeter(const TextMeter&) = delete;
  TextMeter& operator=(const TextMeter&) = delete;

  double Width(Font font, const std::string& text) const;  // the advance, in points
  double CapHeight(Font font) const;                       // of "H" above the baseline

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};

}  // namespace deruvive::plot

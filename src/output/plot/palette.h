// The colours and strokes of the figure. Series colours are the eight of
// Okabe and Ito (2008, "Color Universal Design", https://jfly.uni-koeln.de/color/),
// told apart by readers with any common colour-vision deficiency; the
// order puts the strongest contrasts on white first and yellow last.
#pragma once

#include <array>

namespace deruvive::plot {

struct Colour {
  double red = 0.0;
  double green = 0.0;
  double blue = 0.0;
};

constexpr Colour FromHex(unsigned rgb) {
  return {static_cast<double>((rgb >> 16) & 0xFFu) / 255.0,
          static_cast<double>((rgb >> 8) & 0xFFu) / 255.0,
          static_cast<double>(rgb & 0xFFu) / 255.0};
}

inline constexpr std::array<Colour, 8> kSeriesColours{
    FromHex(0x0072B2),  // blue
    FromHex(0xD55E00),  // vermillion
    FromHex(0x009E73),  // bluish green
    FromHex(0xCC79A7),  // reddish purple
    FromHex(0xE69F00),  // orange
    FromHex(0x56B4E9),  // sky blue
    FromHex(0x000000),  // black
    FromHex(0xF0E442),  // yellow
};

// Any colour index maps onto the palette, negative ones included.
inline Colour SeriesColour(int index) {
  const int size = static_cast<int>(kSeriesColours.size());
  return kSeriesColours[static_cast<std::size_t>(((index % size) + size) % size)];
}

inline constexpr Colour kInk = FromHex(0x222222);         // text, frame, ticks
inline constexpr Colour kGridColour = FromHex(0xE3E3E3);  // grid lines under the data
inline constexpr Colour kTargetColour = FromHex(0x707070);
inline constexpr Colour kPaper = FromHex(0xFFFFFF);
inline constexpr double kLabelPatchOpacity = 0.8;  // a curve behind a label shows faintly

// Stroke widths and dash patterns, in points.
inline constexpr double kCurveWidth = 1.3;
inline constexpr double kFrameWidth = 0.6;
inline constexpr double kGridWidth = 0.5;
inline constexpr double kTargetWidth = 0.7;
inline constexpr double kErrorBarWidth = 0.8;
inline constexpr double kLeaderWidth = 0.5;
inline constexpr std::array<double, 2> kDashedPattern{4.5, 2.5};
// Round caps turn the dotted pattern's near-empty dashes into dots.
inline constexpr std::array<double, 2> kDottedPattern{0.01, 2.4};
inline constexpr std::array<double, 2> kTargetPattern{2.0, 2.0};

// Markers, in points.
inline constexpr double kSizeMarkerRadius = 2.6;   // filled: the size reaching a target ...
inline constexpr double kSizeMarkerRim = 0.8;      // ... with a rim of paper between neighbours
inline constexpr double kPointMarkerRadius = 2.2;  // open: a simulated point
inline constexpr double kPointMarkerStroke = 1.0;
inline constexpr double kErrorCapHalfWidth = 1.8;

}  // namespace deruvive::plot

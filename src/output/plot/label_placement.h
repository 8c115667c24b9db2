// Placement of the small labels beside point markers ("n = 175") so that no
// two labels overlap, no label covers a marker, and labels stay inside the
// plot area. Point-feature labelling as in Christensen, Marks and Shieber
// (1995, ACM Transactions on Graphics 14(3), 203-232): each label has a fixed
// set of candidate positions, those touching its marker and a grid further
// out reached by a leader line; a greedy pass and rounds of local repair give
// a start, simulated annealing over the candidates then lowers the total cost,
// and a last round of repair settles it. Hard rules (no label overlapping
// another label or any marker, none outside the bounds) weigh far more than
// the soft costs: a leader through another label (the dearest), a leader
// crossing another or passing under a marker, distance from the marker,
// covering curves or target lines, and a nearer marker of the same colour,
// which would mislead the reader. The annealing draws from a fixed-seed
// minstd_rand, so the same figure always gets the same layout.
#pragma once

#include <vector>

#include "output/plot/geometry.h"

namespace deruvive::plot {

struct LabelRequest {
  Point anchor;         // centre of the marker
  double width = 0.0;   // of the label's box, paper patch included
  double height = 0.0;  // of the label's box, paper patch included
  int group = 0;        // markers of one group look alike (one colour) and are easily confused
};

// What labels should keep clear of, in page coordinates.
struct LabelObstacles {
  std::vector<std::vector<Point>> polylines;  // curves, each a connected run of points
  std::vector<double> horizontalLines;        // page y of the target lines
  double markerRadius = 0.0;                  // every anchor is a marker this large
};

struct PlacedLabel {
  Rect box;
  bool leader = false;  // the label sits apart from its marker: draw a line to it
};

// One placed label per request, in request order. If the plot is so crowded
// that the hard rules cannot all be kept, the labels take the places that
// break them least, so every marker keeps its label.
std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelRequest>& requests, const Rect& bounds,
                                     const LabelObstacles& obstacles);

}  // namespace deruvive::plot

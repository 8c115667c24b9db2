#include "output/plot/label_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>

namespace deruvive::plot {
namespace {

constexpr double kGap = 2.0;             // between a marker's edge and an adjacent label
constexpr double kLabelClearance = 1.0;  // kept free between two labels
constexpr double kCurveCost = 1.5;       // per curve the label covers
constexpr double kTargetLineCost = 6.0;  // per target line the label covers
constexpr double kLeaderCost = 1.0;      // for needing a leader at all
constexpr double kDistanceCost = 2.0;    // per label height from the marker
constexpr double kAmbiguityCost = 6.0;   // per marker of the label's colour nearer than its own
constexpr double kNeighbourCost = 1.0;   // per marker of another colour nearer, without leader
constexpr double kLeaderConflictCost = 16.0;      // a leader through a marker or across a leader
constexpr double kLeaderThroughLabelCost = 80.0;  // a leader striking through another label
constexpr int kFarStepsX = 12;                    // far candidates: +-3 widths in quarters ...
constexpr double kFarStepX = 0.25;
constexpr int kFarStepsY = 8;  // ... and +-8 heights around the marker
constexpr int kRepairRounds = 3;
// The annealing's schedule: the temperature falls while the weight of the
// hard rules grows, so that early on a label may pass through a conflict to
// reach a better place, and at the end no conflict pays.
constexpr int kAnnealingStepsPerLabel = 3000;
constexpr double kStartTemperature = 10.0;
constexpr double kEndTemperature = 0.02;
constexpr double kStartViolationWeight = 0.2;  // per square point of a broken hard rule
constexpr double kEndViolationWeight = 50.0;
constexpr double kFinalViolationWeight = 1e6;  // the last repair: hard rules first
constexpr std::uint_fast32_t kSeed = 20240611u;

// One position a label may take, with everything about it that does not
// depend on the other labels already summed into `cost`.
struct Candidate {
  Rect box;
  bool leader = false;
  Point leaderStart;       // the marker's centre
  Point leaderEnd;         // the point of the box nearest to it
  Rect extent;             // box and leader, with the clearance: apart from it nothing clashes
  double cost = 0.0;       // soft costs
  double violation = 0.0;  // broken hard rules that involve no other label, square points
};

Rect Enclosing(const Rect& box, Point point) {
  const double left = std::min(box.left, point.x);
  const double top = std::min(box.top, point.y);
  return {left, top, std::max(box.right(), point.x) - left, std::max(box.bottom(), point.y) - top};
}

Candidate MakeCandidate(Point anchor, const Rect& box, bool leader, double preference) {
  const Rect extent = leader ? Enclosing(box, anchor) : box;
  return {box,        leader, anchor, NearestPoint(box, anchor), extent.Inflated(kLabelClearance),
          preference, 0.0};
}

// Positions touching the marker: the four corners, which keep off any line
// through the marker, first; then boxes sliding along its four sides (the
// slider model of van Kreveld, Strijk and Wolff 1999, Computational Geometry
// 13(1), 21-47), so that two markers close together can take labels that
// each sit clearly by their own marker.
void AddAdjacentCandidates(const LabelRequest& request, double radius,
                           std::vector<Candidate>& candidates) {
  constexpr int kSlides = 6;           // steps along a side
  constexpr double kSideCost = 0.1;    // a side is a little worse than a corner ...
  constexpr double kCentreCost = 0.1;  // ... and its middle a little worse again
  const double w = request.width;
  const double h = request.height;
  const Point a = request.anchor;
  const double side = radius + kGap;
  const double corner = radius / std::numbers::sqrt2 + kGap;
  const Rect corners[] = {
      {a.x + corner, a.y + corner, w, h},
      {a.x - corner - w, a.y - corner - h, w, h},
      {a.x + corner, a.y - corner - h, w, h},
      {a.x - corner - w, a.y + corner, w, h},
  };
  for (const Rect& box : corners) candidates.push_back(MakeCandidate(a, box, false, 0.0));
  for (int step = 0; step <= kSlides; ++step) {
    const double t = static_cast<double>(step) / kSlides;  // 0: box to the right/below
    const double cost = kSideCost + kCentreCost * (1.0 - std::abs(2.0 * t - 1.0));
    const double left = a.x - t * w;
    const double top = a.y - t * h;
    candidates.push_back(MakeCandidate(a, {left, a.y - side - h, w, h}, false, cost));  // above
    candidates.push_back(MakeCandidate(a, {left, a.y + side, w, h}, false, cost));      // below
    candidates.push_back(MakeCandidate(a, {a.x + side, top, w, h}, false, cost));       // right
    candidates.push_back(MakeCandidate(a, {a.x - side - w, top, w, h}, false, cost));   // left
  }
}

// A grid of boxes further out, each reached by a leader; the cost grows with
// the leader's length so the nearest free place wins.
void AddFarCandidates(const LabelRequest& request, std::vector<Candidate>& candidates) {
  const double w = request.width;
  const double h = request.height;
  for (int ix = -kFarStepsX; ix <= kFarStepsX; ++ix) {
    for (int iy = -kFarStepsY; iy <= kFarStepsY; ++iy) {
      const double dx = ix * kFarStepX * (w + kGap);
      const double dy = iy * (h + kGap);
      if (std::abs(dy) < h + kGap && std::abs(dx) < w + kGap) continue;  // adjacent already
      const Rect box{request.anchor.x + dx - 0.5 * w, request.anchor.y + dy - 0.5 * h, w, h};
      Candidate candidate = MakeCandidate(request.anchor, box, true, 0.0);
      const double length = std::hypot(candidate.leaderEnd.x - request.anchor.x,
                                       candidate.leaderEnd.y - request.anchor.y);
      candidate.cost = kLeaderCost + kDistanceCost * length / h;
      candidates.push_back(candidate);
    }
  }
}

// Parametric clipping (Liang and Barsky 1984, ACM Transactions on Graphics
// 3(1), 1-22): does segment p-q meet `box`?
bool SegmentMeetsRect(Point p, Point q, const Rect& box) {
  double t0 = 0.0;
  double t1 = 1.0;
  const double dx = q.x - p.x;
  const double dy = q.y - p.y;
  const double edges[4][2] = {{-dx, p.x - box.left},
                              {dx, box.right() - p.x},
                              {-dy, p.y - box.top},
                              {dy, box.bottom() - p.y}};
  for (const auto& edge : edges) {
    const double denominator = edge[0];
    const double numerator = edge[1];
    if (denominator == 0.0) {
      if (numerator < 0.0) return false;  // parallel to this edge and outside it
      continue;
    }
    const double t = numerator / denominator;
    if (denominator < 0.0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    if (t0 > t1) return false;
  }
  return true;
}

double Cross(Point o, Point a, Point b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Proper crossing of two segments (touching ends do not count).
bool SegmentsCross(Point p, Point q, Point r, Point s) {
  const double d1 = Cross(r, s, p);
  const double d2 = Cross(r, s, q);
  const double d3 = Cross(p, q, r);
  const double d4 = Cross(p, q, s);
  return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
         ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

bool PolylineMeetsRect(const std::vector<Point>& polyline, const Rect& box) {
  if (polyline.size() == 1) return SegmentMeetsRect(polyline[0], polyline[0], box);
  for (std::size_t i = 1; i < polyline.size(); ++i) {
    if (SegmentMeetsRect(polyline[i - 1], polyline[i], box)) return true;
  }
  return false;
}

double OverlapArea(const Rect& a, const Rect& b) {
  const double w = std::min(a.right(), b.right()) - std::max(a.left, b.left);
  const double h = std::min(a.bottom(), b.bottom()) - std::max(a.top, b.top);
  return w > 0.0 && h > 0.0 ? w * h : 0.0;
}

double Distance(const Rect& box, Point point) {
  const Point nearest = NearestPoint(box, point);
  return std::hypot(nearest.x - point.x, nearest.y - point.y);
}

Rect MarkerBox(Point anchor, double radius) {
  return {anchor.x - radius, anchor.y - radius, 2.0 * radius, 2.0 * radius};
}

// Hard rules that involve only this label and the fixed markers: inside the
// bounds, over no marker. Square points.
double FixedViolation(const Candidate& c, const Rect& bounds,
                      const std::vector<LabelRequest>& requests, double radius) {
  // Rounding in the bounds' area leaves crumbs of a square point at most.
  const double outside = c.box.width * c.box.height - OverlapArea(c.box, bounds);
  double violation = outside < 1e-6 ? 0.0 : outside;
  for (const LabelRequest& request : requests) {
    if (Distance(c.box, request.anchor) < radius + 0.5) violation += radius * radius;
  }
  return violation;
}

// A leader through another marker hides it and seems to belong to it.
double LeaderThroughMarkersCost(std::size_t self, const Candidate& c,
                                const std::vector<LabelRequest>& requests, double radius) {
  if (!c.leader) return 0.0;
  double cost = 0.0;
  for (std::size_t j = 0; j < requests.size(); ++j) {
    if (j != self &&
        SegmentMeetsRect(c.leaderStart, c.leaderEnd, MarkerBox(requests[j].anchor, radius))) {
      cost += kLeaderConflictCost;
    }
  }
  return cost;
}

// A label belongs to the nearest marker in the reader's eye. A nearer marker
// of the same colour misleads even when a leader is drawn; one of another
// colour costs a little, and nothing once a leader says where the label goes.
double AmbiguityCost(std::size_t self, const Candidate& c,
                     const std::vector<LabelRequest>& requests) {
  const double own = Distance(c.box, requests[self].anchor);
  double cost = 0.0;
  for (std::size_t j = 0; j < requests.size(); ++j) {
    if (j == self || Distance(c.box, requests[j].anchor) >= own + kGap) continue;
    if (requests[j].group == requests[self].group) {
      cost += kAmbiguityCost;
    } else if (!c.leader) {
      cost += kNeighbourCost;
    }
  }
  return cost;
}

Rect PolylineExtent(const std::vector<Point>& polyline) {
  Rect extent{polyline.front().x, polyline.front().y, 0.0, 0.0};
  for (const Point& point : polyline) extent = Enclosing(extent, point);
  return extent.Inflated(0.5);
}

// The curves cut into short runs, each with its extent, and the runs filed
// in the cells of a grid over the page by the cells their extents span, so
// that a box is tested against the runs near it only: a label's box beside a
// curve of a hundred thousand points meets the few runs of the cells it
// covers, not every run of the curve.
struct Obstacles {
  struct Run {
    std::size_t curve;  // index of the polyline the run belongs to
    std::vector<Point> points;
    Rect extent;
  };
  std::vector<Run> runs;
  std::size_t curves = 0;
  std::vector<double> horizontalLines;
  Rect grid;  // encloses every run
  std::size_t columns = 0;
  std::size_t rows = 0;
  std::vector<std::vector<std::size_t>> cells;  // run indices, ascending, row by row

  struct Span {
    std::size_t first = 0;
    std::size_t last = 0;
  };
  static Span SpanOf(double from, double to, double origin, double length, std::size_t count) {
    const double scale = static_cast<double>(count) / length;
    const double end = static_cast<double>(count - 1);
    return {static_cast<std::size_t>(std::clamp(std::floor((from - origin) * scale), 0.0, end)),
            static_cast<std::size_t>(std::clamp(std::floor((to - origin) * scale), 0.0, end))};
  }
  Span ColumnsOf(const Rect& r) const {
    return SpanOf(r.left, r.right(), grid.left, grid.width, columns);
  }
  Span RowsOf(const Rect& r) const {
    return SpanOf(r.top, r.bottom(), grid.top, grid.height, rows);
  }
};

constexpr std::size_t kRunSegments = 8;
constexpr std::size_t kGridCells = 64;  // a side of the grid, at most

void FileRunsInCells(Obstacles& indexed) {
  if (indexed.runs.empty()) return;
  Rect grid = indexed.runs.front().extent;
  for (const Obstacles::Run& run : indexed.runs) {
    const double left = std::min(grid.left, run.extent.left);
    const double top = std::min(grid.top, run.extent.top);
    grid = {left, top, std::max(grid.right(), run.extent.right()) - left,
            std::max(grid.bottom(), run.extent.bottom()) - top};
  }
  // Runs are inflated, so the grid has a size; the floor only guards the division.
  grid.width = std::max(grid.width, 1e-6);
  grid.height = std::max(grid.height, 1e-6);
  indexed.grid = grid;
  indexed.columns = std::min(kGridCells, indexed.runs.size());
  indexed.rows = indexed.columns;
  indexed.cells.assign(indexed.columns * indexed.rows, {});
  for (std::size_t r = 0; r < indexed.runs.size(); ++r) {
    const Obstacles::Span columns = indexed.ColumnsOf(indexed.runs[r].extent);
    const Obstacles::Span rows = indexed.RowsOf(indexed.runs[r].extent);
    for (std::size_t row = rows.first; row <= rows.last; ++row) {
      for (std::size_t column = columns.first; column <= columns.last; ++column) {
        indexed.cells[row * indexed.columns + column].push_back(r);
      }
    }
  }
}

Obstacles IndexObstacles(const LabelObstacles& obstacles) {
  Obstacles indexed;
  for (const auto& polyline : obstacles.polylines) {
    for (std::size_t first = 0; first < polyline.size(); first += kRunSegments) {
      const std::size_t last = std::min(first + kRunSegments, polyline.size() - 1);
      std::vector<Point> points(polyline.begin() + static_cast<std::ptrdiff_t>(first),
                                polyline.begin() + static_cast<std::ptrdiff_t>(last) + 1);
      const Rect extent = PolylineExtent(points);
      indexed.runs.push_back({indexed.curves, std::move(points), extent});
      if (last + 1 == polyline.size()) break;
    }
    ++indexed.curves;
  }
  indexed.horizontalLines = obstacles.horizontalLines;
  FileRunsInCells(indexed);
  return indexed;
}

// What the box covers: curves (once each, however finely they are sampled)
// and target lines. `covered` is scratch, one flag per curve, all clear on
// entry and on return.
double ObstacleCost(const Rect& box, const Obstacles& obstacles, std::vector<char>& covered) {
  std::vector<std::size_t> coveredCurves;
  if (!obstacles.cells.empty() && box.Intersects(obstacles.grid)) {
    const Obstacles::Span columns = obstacles.ColumnsOf(box);
    const Obstacles::Span rows = obstacles.RowsOf(box);
    for (std::size_t row = rows.first; row <= rows.last; ++row) {
      for (std::size_t column = columns.first; column <= columns.last; ++column) {
        for (const std::size_t r : obstacles.cells[row * obstacles.columns + column]) {
          const Obstacles::Run& run = obstacles.runs[r];
          if (covered[run.curve] != 0 || !run.extent.Intersects(box)) continue;
          if (PolylineMeetsRect(run.points, box)) {
            covered[run.curve] = 1;
            coveredCurves.push_back(run.curve);
          }
        }
      }
    }
  }
  for (const std::size_t curve : coveredCurves) covered[curve] = 0;
  double cost = 0.0;
  for (std::size_t i = 0; i < coveredCurves.size(); ++i) cost += kCurveCost;
  for (double y : obstacles.horizontalLines) {
    if (y > box.top && y < box.bottom()) cost += kTargetLineCost;
  }
  return cost;
}

// Between two placed labels: the broken hard rule (overlap, in square points)
// and the soft costs of their leaders: striking through the other label, which
// is nearly as bad, or crossing the other leader.
struct PairTerms {
  double violation = 0.0;
  double cost = 0.0;
};

PairTerms BetweenLabels(const Candidate& a, const Candidate& b) {
  if (!a.extent.Intersects(b.extent)) return {};
  PairTerms terms{OverlapArea(a.box, b.box.Inflated(kLabelClearance)), 0.0};
  if (a.leader && SegmentMeetsRect(a.leaderStart, a.leaderEnd, b.box)) {
    terms.cost += kLeaderThroughLabelCost;
  }
  if (b.leader && SegmentMeetsRect(b.leaderStart, b.leaderEnd, a.box)) {
    terms.cost += kLeaderThroughLabelCost;
  }
  if (a.leader && b.leader &&
      SegmentsCross(a.leaderStart, a.leaderEnd, b.leaderStart, b.leaderEnd)) {
    terms.cost += kLeaderConflictCost;
  }
  return terms;
}

class LabelSearch {
 public:
  LabelSearch(const std::vector<LabelRequest>& requests, const Rect& bounds,
              const LabelObstacles& obstacles)
      : candidates_(requests.size()), chosen_(requests.size(), 0), placed_(requests.size(), 0) {
    const Obstacles indexed = IndexObstacles(obstacles);
    std::vector<char> covered(indexed.curves, 0);
    for (std::size_t i = 0; i < requests.size(); ++i) {
      AddAdjacentCandidates(requests[i], obstacles.markerRadius, candidates_[i]);
      AddFarCandidates(requests[i], candidates_[i]);
      for (Candidate& c : candidates_[i]) {
        c.cost += ObstacleCost(c.box, indexed, covered) + AmbiguityCost(i, c, requests) +
                  LeaderThroughMarkersCost(i, c, requests, obstacles.markerRadius);
        c.violation = FixedViolation(c, bounds, requests, obstacles.markerRadius);
      }
    }
  }

  // The cost of label i at candidate k, given the labels placed so far.
  double CostAt(std::size_t i, std::size_t k, double weight) const {
    const Candidate& c = candidates_[i][k];
    double violation = c.violation;
    double cost = c.cost;
    for (std::size_t j = 0; j < chosen_.size(); ++j) {
      if (j == i || !placed_[j]) continue;
      const PairTerms terms = BetweenLabels(c, candidates_[j][chosen_[j]]);
      violation += terms.violation;
      cost += terms.cost;
    }
    return cost + weight * violation;
  }

  // Moves label i to its cheapest candidate given the others.
  void Repair(std::size_t i, double weight) {
    std::size_t best = 0;
    double bestCost = CostAt(i, 0, weight);
    for (std::size_t k = 1; k < candidates_[i].size(); ++k) {
      const double cost = CostAt(i, k, weight);
      if (cost < bestCost) {
        bestCost = cost;
        best = k;
      }
    }
    chosen_[i] = best;
    placed_[i] = 1;
  }

  double TotalCost(double weight) const {
    double total = 0.0;
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
      const Candidate& c = candidates_[i][chosen_[i]];
      double violation = c.violation;
      double cost = c.cost;
      for (std::size_t j = i + 1; j < chosen_.size(); ++j) {
        const PairTerms terms = BetweenLabels(c, candidates_[j][chosen_[j]]);
        violation += terms.violation;
        cost += terms.cost;
      }
      total += cost + weight * violation;
    }
    return total;
  }

  // Metropolis moves of one label to a random candidate; keeps the best state
  // seen under the final weight.
  void Anneal() {
    std::minstd_rand random(kSeed);
    const auto uniform = [&random]() {
      return static_cast<double>(random() - std::minstd_rand::min()) /
             static_cast<double>(std::minstd_rand::max() - std::minstd_rand::min());
    };
    const std::size_t labels = chosen_.size();
    const std::size_t steps = kAnnealingStepsPerLabel * labels;
    double bestTotal = TotalCost(kFinalViolationWeight);
    std::vector<std::size_t> best = chosen_;
    for (std::size_t step = 0; step < steps; ++step) {
      const double progress = static_cast<double>(step) / static_cast<double>(steps);
      const double temperature =
          kStartTemperature * std::pow(kEndTemperature / kStartTemperature, progress);
      const double weight =
          kStartViolationWeight * std::pow(kEndViolationWeight / kStartViolationWeight, progress);
      const std::size_t i = random() % labels;
      const std::size_t k = random() % candidates_[i].size();
      const double delta = CostAt(i, k, weight) - CostAt(i, chosen_[i], weight);
      if (delta > 0.0 && uniform() >= std::exp(-delta / temperature)) continue;
      chosen_[i] = k;
      if (step % labels == 0 || delta < 0.0) {
        const double total = TotalCost(kFinalViolationWeight);
        if (total < bestTotal) {
          bestTotal = total;
          best = chosen_;
        }
      }
    }
    chosen_ = best;
  }

  PlacedLabel Result(std::size_t i) const {
    const Candidate& c = candidates_[i][chosen_[i]];
    return {c.box, c.leader};
  }

 private:
  std::vector<std::vector<Candidate>> candidates_;
  std::vector<std::size_t> chosen_;
  std::vector<unsigned char> placed_;  // still waiting for the greedy pass while 0
};

}  // namespace

std::vector<PlacedLabel> PlaceLabels(const std::vector<LabelRequest>& requests, const Rect& bounds,
                                     const LabelObstacles& obstacles) {
  if (requests.empty()) return {};
  LabelSearch search(requests, bounds, obstacles);
  // The greedy start goes from the top left, where the curves of a power
  // plot crowd.
  std::vector<std::size_t> order(requests.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const Point pa = requests[a].anchor;
    const Point pb = requests[b].anchor;
    return pa.y < pb.y || (pa.y == pb.y && pa.x < pb.x);
  });
  for (int round = 0; round < kRepairRounds; ++round) {
    for (std::size_t i : order) search.Repair(i, kFinalViolationWeight);
  }
  search.Anneal();
  for (int round = 0; round < kRepairRounds; ++round) {
    for (std::size_t i : order) search.Repair(i, kFinalViolationWeight);
  }
  std::vector<PlacedLabel> placed;
  for (std::size_t i = 0; i < requests.size(); ++i) placed.push_back(search.Result(i));
  return placed;
}

}  // namespace deruvive::plot

#include "planning/detectable.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

#include "evaluation/margin_power.h"
#include "exact/curve_tests.h"
#include "exact/exact_plan.h"
#include "exact/normal.h"

namespace deruvive::planning {
namespace {

using Outcome = DetectableResult::Outcome;

constexpr double kNotComputable = std::numeric_limits<double>::quiet_NaN();
// The top of the range: the area or TPF 1 - kTopGap, whose A is finite.
constexpr double kTopGap = 1e-6;
// The search ends when its two ends are this close in A (relative to 1 or A).
constexpr double kTolerance = 1e-7;
constexpr int kMostSteps = 200;
// Phi^-1 of a power is bounded by that of these, so that a power of 0 or 1
// still gives a finite step.
constexpr double kSmallestPower = 1e-15;

// The cutoff of the TPF test's FPF on the negative axis, in double.
double CutoffOf(const Test& test) {
  return exact::NormalUpperQuantile(TypedValue(test.fpf));
}

double Wide(float x) {
  return static_cast<double>(x);
}

// A of Y whose area (B of Y held) is `area`, or whose TPF at cutoff c is `tpf`.
double AForArea(double area, double bY) {
  return exact::NormalLowerQuantile(area) * std::sqrt(1.0 + bY * bY);
}
double AForTpf(double tpf, double bY, double c) {
  return exact::NormalLowerQuantile(tpf) + bY * c;
}

// A of Y where the test sees no difference between the curves.
double NullA(const Model& model, const Test& test) {
  const double aX = Wide(model.x().a), bX = Wide(model.x().b), bY = Wide(model.y().b);
  switch (test.kind) {
    case TestKind::kBivariate:
      return aX;
    case TestKind::kArea:
      return aX / std::sqrt(1.0 + bX * bX) * std::sqrt(1.0 + bY * bY);
    case TestKind::kTpf:
      break;
  }
  const double c = CutoffOf(test);
  return aX - bX * c + bY * c;
}

// The model with each A of Y tried, evaluated once by one method: the scan
// of every size and alpha of a test tries the same values, and one
// evaluation answers them all.
class CurveCache {
 public:
  CurveCache(const Model& model, Method method) : model_(model), method_(method) {}

  struct Entry {
    Model model;
    std::optional<PowerModel> approx;           // kApprox: the float core's evaluation
    std::optional<exact::PreparedModel> exact;  // kExact: the information per case
  };

  // The evaluation at `a`, kept for later calls when `keep` (the scan's
  // values), else held only until the next call (a root search's own).
  const Entry& At(float a, bool keep) {
    const auto found = entries_.find(a);
    if (found != entries_.end()) return found->second;
    if (!keep) {
      scratch_.emplace(Evaluated(a));
      return *scratch_;
    }
    return entries_.emplace(a, Evaluated(a)).first->second;
  }

  Method method() const { return method_; }

 private:
  Entry Evaluated(float a) const {
    Entry entry{::deruvive::model::WithCurveY(model_, {a, model_.y().b}), std::nullopt,
                std::nullopt};
    if (method_ == Method::kExact) {
      entry.exact = exact::PrepareModel(ToExact(entry.model));
    } else if (Result<PowerModel> made = PowerModel::Make(entry.model, false); made.ok()) {
      entry.approx.emplace(std::move(made).value());
    }
    return entry;
  }

  const Model& model_;
  Method method_;
  std::map<float, Entry> entries_;
  std::optional<Entry> scratch_;
};

// One test at one size and alpha by one method, for any A of Y.
struct PowerOfA {
  CurveCache& cache;
  Test test;
  Alternative alternative;
  double margin;
  int negativeCases;
  double alpha;

  // The power at `a`, its evaluation kept when `keep`.
  double operator()(float a, bool keep = false) const {
    const CurveCache::Entry& entry = cache.At(a, keep);
    const Method method = cache.method();
    if (method == Method::kApprox) {
      if (!entry.approx) return kNotComputable;
      return entry.approx->Power(method, test, alternative, negativeCases, alpha, margin);
    }
    const StudySize study = StudyOf(entry.model, method, negativeCases);
    if (study.fault != StudyFault::kNone) return kNotComputable;
    const exact::PreparedTests tests =
        exact::PrepareTests(entry.exact->curves, {test}, {alpha}, alternative, margin);
    const exact::PlanRow row =
        exact::PowerAtSize(*entry.exact, tests, negativeCases, study.positiveCases).front();
    return row.status == exact::Status::kOk ? row.power : kNotComputable;
  }
};

// Phi^-1(power) - Phi^-1(target): the power on a scale on which it is
// nearly linear in a difference of the curves.
double Gap(double power, double target) {
  const double p = std::clamp(power, kSmallestPower, 1.0 - kSmallestPower);
  return exact::NormalLowerQuantile(p) - exact::NormalLowerQuantile(target);
}

bool Close(float a, float b) {
  const double gap = std::fabs(Wide(a) - Wide(b));
  return gap <= kTolerance * std::max(1.0, std::fabs(Wide(a))) || std::nextafter(a, b) == b ||
         a == b;
}

struct Bracket {
  float fail = 0.0f, reach = 0.0f;  // A of Y where the power is below, and at least, the target
  double failGap = 0.0, reachGap = 0.0, reachPower = 0.0;
};

// The Illinois variant of regula falsi on Gap, bisecting when a step would
// not fall strictly inside the bracket as a float.
Bracket Narrow(Bracket b, const PowerOfA& power, double target, int& evaluations) {
  int sameSide = 0;  // successive steps that kept the fail end
  for (int step = 0; step < kMostSteps && !Close(b.fail, b.reach); ++step) {
    double x = (Wide(b.fail) * b.reachGap - Wide(b.reach) * b.failGap) / (b.reachGap - b.failGap);
    auto candidate = static_cast<float>(x);
    const float lo = std::min(b.fail, b.reach), hi = std::max(b.fail, b.reach);
    if (!std::isfinite(x) || !(candidate > lo && candidate < hi)) {
      candidate = static_cast<float>(0.5 * (Wide(b.fail) + Wide(b.reach)));
      if (!(candidate > lo && candidate < hi)) break;
    }
    const double p = power(candidate);
    ++evaluations;
    if (std::isnan(p)) break;
    const double g = Gap(p, target);
    if (p >= target) {
      b.reach = candidate;
      b.reachGap = g;
      b.reachPower = p;
      if (++sameSide >= 2) b.failGap *= 0.5;  // Illinois: the stale end's value halved
    } else {
      b.fail = candidate;
      b.failGap = g;
      sameSide = 0;
    }
  }
  return b;
}

// The two values the result reports, X's and Y's, as the cache's method
// computes them.
void Report(DetectableResult& r, CurveCache& cache, const Test& test, SolveFor solveFor) {
  const CurveCache::Entry& entry = cache.At(r.aY, false);
  const bool tpf = solveFor == SolveFor::kTpfY;
  if (cache.method() == Method::kExact) {
    const exact::CurveParameters c = exact::CurvesOf(ToExact(entry.model));
    const double fpf = TypedValue(test.fpf);
    r.valueX = tpf ? exact::BinormalTpf(c.aX, c.bX, fpf) : exact::BinormalArea(c.aX, c.bX);
    r.valueY = tpf ? exact::BinormalTpf(c.aY, c.bY, fpf) : exact::BinormalArea(c.aY, c.bY);
    return;
  }
  const Evaluation& e = entry.approx->evaluation();
  if (tpf) {
    const DifferenceMoments v =
        TpfValueDifference(e.parameters, e.powerAccumulators.covariance, TpfCutoffAt(test.fpf));
    r.valueX = Wide(v.valueX);
    r.valueY = Wide(v.valueY);
    return;
  }
  r.valueX = Wide(e.powerAccumulators.areaX);
  r.valueY = Wide(e.powerAccumulators.areaY);
}

// The first step of the scan, in the area or TPF, and the factor of each next one.
constexpr double kFirstStep = 0.005;
constexpr double kStepGrowth = 1.5;
// The largest step: the power need not be monotone far from X (it falls
// again as Y's ratings crowd into its top category and its curve can no
// longer be estimated), so the scan must not step over a window where it
// reaches the target.
constexpr double kLargestStep = 0.02;

// Where the scan starts (the value where the test sees no difference, within
// the range), the end of the range it moves towards, and whether it looks for
// the first value that reaches the target (true) or the first that does not
// (false: the answer is then the last value that did).
struct Scan {
  double start = 0.0, end = 0.0;  // in the area, or TPF, of Y
  double low = 0.0, high = 1.0;   // the range
  bool towardsReach = true;
  SolveFor solveFor = SolveFor::kAucY;
  double bY = 1.0, cutoff = 0.0;

  double AAt(double q) const {
    if (q <= low) return 0.0;
    return solveFor == SolveFor::kTpfY ? AForTpf(q, bY, cutoff) : AForArea(q, bY);
  }
};

double ValueOfA(const Model& model, SolveFor solveFor, const Test& test, double a) {
  const double bY = Wide(model.y().b);
  return solveFor == SolveFor::kTpfY ? exact::NormalLowerTail(a - bY * CutoffOf(test))
                                     : exact::NormalLowerTail(a / std::sqrt(1.0 + bY * bY));
}

Scan ScanOf(const Model& model, SolveFor solveFor, const Test& test, Alternative alternative) {
  Scan scan;
  scan.solveFor = solveFor;
  scan.bY = Wide(model.y().b);
  scan.cutoff = test.kind == TestKind::kTpf ? CutoffOf(test) : 0.0;
  const QuantityRange range = RangeOf(model, solveFor, test);
  scan.low = range.low;
  scan.high = range.high - kTopGap;
  scan.start = std::clamp(ValueOfA(model, solveFor, test, NullA(model, test)), scan.low, scan.high);
  scan.end = alternative == Alternative::kYLess ? scan.low : scan.high;
  scan.towardsReach = alternative != Alternative::kEquivalent;
  return scan;
}

struct Crossing {
  Outcome outcome = Outcome::kNotComputable;
  Bracket bracket;
  double lastPower = kNotComputable;
};

// From the start towards the end in growing steps, the first value whose
// side of the target differs from the start's; non-inferiority, whose power
// rises with Y's value, turns downwards when the start already reaches it.
Crossing FirstCrossing(Scan scan, const PowerOfA& power, double target, int& evaluations) {
  Crossing crossing;
  double q = scan.start;
  auto a = static_cast<float>(scan.AAt(q));
  double p = power(a, true);
  ++evaluations;
  crossing.lastPower = p;
  if (std::isnan(p)) return crossing;
  bool reached = p >= target;
  if (power.alternative == Alternative::kNonInferior && reached) {
    scan.end = scan.low;
    scan.towardsReach = false;
  }
  if (reached == scan.towardsReach) {
    crossing.outcome = scan.towardsReach ? Outcome::kEverywhere : Outcome::kNone;
    return crossing;
  }
  const double direction = scan.end >= scan.start ? 1.0 : -1.0;
  for (double step = kFirstStep; q != scan.end; step = std::min(step * kStepGrowth, kLargestStep)) {
    const double next = direction > 0 ? std::min(q + step, scan.end) : std::max(q - step, scan.end);
    const auto nextA = static_cast<float>(scan.AAt(next));
    const double nextPower = power(nextA, true);
    ++evaluations;
    if (std::isnan(nextPower)) {
      crossing.lastPower = nextPower;
      return crossing;
    }
    if ((nextPower >= target) != reached) {
      Bracket& b = crossing.bracket;
      b.fail = reached ? nextA : a;
      b.failGap = Gap(reached ? nextPower : p, target);
      b.reach = reached ? a : nextA;
      b.reachPower = reached ? p : nextPower;
      b.reachGap = Gap(b.reachPower, target);
      crossing.outcome = Outcome::kFound;
      return crossing;
    }
    q = next;
    a = nextA;
    p = nextPower;
  }
  crossing.lastPower = p;
  crossing.outcome = scan.towardsReach ? Outcome::kNone : Outcome::kEverywhere;
  return crossing;
}

}  // namespace

const char* Name(SolveFor solveFor) {
  switch (solveFor) {
    case SolveFor::kAucY:
      return "auc-y";
    case SolveFor::kAY:
      return "a-y";
    case SolveFor::kTpfY:
      break;
  }
  return "tpf-y";
}

QuantityRange RangeOf(const Model& model, SolveFor solveFor, const Test& test) {
  if (solveFor != SolveFor::kTpfY) return {0.5, 1.0};
  return {exact::NormalLowerTail(-Wide(model.y().b) * CutoffOf(test)), 1.0};
}

namespace {

DetectableResult DetectableIn(CurveCache& cache, const Model& model, const Test& test,
                              Alternative alternative, double margin, int negativeCases,
                              double alpha, double target, SolveFor solveFor) {
  const PowerOfA power{cache, test, AlternativeOf(test, alternative), margin, negativeCases, alpha};
  const Scan scan = ScanOf(model, solveFor, test, AlternativeOf(test, alternative));
  DetectableResult result;
  const Crossing crossing = FirstCrossing(scan, power, target, result.evaluations);
  if (crossing.outcome != Outcome::kFound) {
    result.outcome = crossing.outcome;
    result.power = crossing.lastPower;
    return result;
  }
  const Bracket b = Narrow(crossing.bracket, power, target, result.evaluations);
  result.outcome = Outcome::kFound;
  result.aY = b.reach;
  result.power = b.reachPower;
  Report(result, cache, test, solveFor);
  return result;
}

}  // namespace

DetectableResult Detectable(const Model& model, Method method, const Test& test,
                            Alternative alternative, double margin, int negativeCases, double alpha,
                            double target, SolveFor solveFor) {
  CurveCache cache(model, method);
  return DetectableIn(cache, model, test, alternative, margin, negativeCases, alpha, target,
                      solveFor);
}

std::vector<DetectableRow> DetectableGrid(const Model& model, const Design& design,
                                          SolveFor solveFor) {
  std::vector<DetectableRow> rows;
  for (const Test& test : design.tests) {
    const Alternative alternative = AlternativeOf(test, design.alternative);
    for (const Method method : design.methods) {
      CurveCache cache(model, method);  // shared by the sizes and alphas of the test
      for (const double alpha : design.alphas) {
        for (const double target : design.targets) {
          for (const int n : design.negativeCases) {
            rows.push_back({test, alternative, method, alpha, target, n,
                            StudyOf(model, method, n).positiveCases,
                            DetectableIn(cache, model, test, alternative, design.margin, n, alpha,
                                         target, solveFor)});
          }
        }
      }
    }
  }
  return rows;
}

}  // namespace deruvive::planning

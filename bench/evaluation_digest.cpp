// Prints, for each of a few thousand parameter sets drawn with a fixed seed,
// one line with a digest of every bit the evaluation returns: the cutoffs,
// every category table, the information matrix with its packed factor and
// inverse, the outcome of the inversion, the power sums and printed power
// values, the covariance block and the areas, and the report written from
// them. Two builds print the same lines exactly when they evaluate every
// set to the same bits, so a change meant to be only faster is checked by
// running this tool from the tree before it and from the tree after it:
//
//   bench/compare_digests.sh BEFORE_BUILD AFTER_BUILD [SETS]
//
// The sets reach further than the saved corpus of tools/make_corpus: curve
// values far outside the usual range (B of 0, negative, tiny or huge; A of
// +-1E6), correlations up to the limit of the entry, FPFs crowded into
// 0.00001 or spread to the extremes, the same FPFs for both conditions (a
// quarter of the sets) or not, which bring the loss-of-significance
// warnings, the matrices with no inverse, the cells at the floor and the
// uncomputable powers.
//
// Each line ends with a second digest, of the double-precision model of the
// same set (src/exact): the status, every cell probability with its
// gradient, the expected information per case of both tables, the
// log-likelihood and score of the expected counts of a study, the study's
// information factored, solved and inverted, and an exact plan of a few
// sizes (every row's status, effect and power). Tables with equal axes come
// from the quarter of the sets drawn with the same FPFs for both conditions.
//
// Given "values" after the count of sets, each line shows the
// double-precision model's values themselves in place of their digest (each
// double with 17 significant digits, each status and count as a whole
// number marked "#"), for builds whose libm differs in the last bits of a double (the
// WebAssembly build's, compared with the native one by
// tools/compare_wasm.sh): the float core's digest is still compared bit for
// bit, the doubles to a relative tolerance.
//
// Only public calls are used (Evaluate, WriteReport, FromFpfs,
// ComputeCellModel, ExpectedInformationPerCase, LogLikelihood, Score,
// StudyInformation, CholeskyFactorOf, SolveFactored, InvertPositiveDefinite,
// CurveCovarianceOf, ExactPlan), so that the tool builds against any tree
// with them.
#include <array>
#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <span>
#include <sstream>
#include <string>
#include <type_traits>

#include "evaluation/evaluation.h"
#include "exact/cell_model.h"
#include "exact/exact_plan.h"
#include "exact/likelihood.h"
#include "exact/model.h"
// The console moved to a library of its own; either tree is accepted.
#if __has_include("console/console.h")
#include "console/console.h"
#else
#include "numeric/console.h"
#endif
#include "report/report.h"

namespace {

using deruvive::Evaluation;
using deruvive::RunParameters;

// FNV-1a over raw bytes: equal digests mean equal bits here (collisions
// between two builds that differ would have to be engineered). Given a
// text, each value added is written on it as well.
class Digest {
 public:
  Digest() = default;
  explicit Digest(std::string* values) : values_(values) {}

  template <typename T>
  void Add(const T& value) {
    if (values_ != nullptr) Show(value);
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    for (std::size_t i = 0; i < sizeof value; ++i) Byte(bytes[i]);
  }
  void AddText(const std::string& text) {
    for (const char c : text) Byte(static_cast<unsigned char>(c));
  }
  // Names the values that follow on the text, if any.
  void Mark(const char* name) {
    if (values_ != nullptr) *values_ += std::string(" ") + name;
  }
  std::uint64_t value() const { return hash_; }

 private:
  template <typename T>
  void Show(const T& value) {
    char text[40];
    if constexpr (std::is_floating_point_v<T>) {
      std::snprintf(text, sizeof text, " %.17g", static_cast<double>(value));
    } else if constexpr (std::is_enum_v<T> || std::is_integral_v<T>) {
      std::snprintf(text, sizeof text, " #%lld", static_cast<long long>(value));
    } else if constexpr (std::is_same_v<T, deruvive::exact::CurveCovariance>) {
      for (const auto& row : value.element) {
        for (const double v : row) Show(v);
      }
      return;
    } else {
      return;  // the float core's records, which are only digested
    }
    *values_ += text;
  }

  std::string* values_ = nullptr;
  void Byte(unsigned char b) {
    hash_ ^= b;
    hash_ *= 1099511628211ULL;
  }
  std::uint64_t hash_ = 14695981039346656037ULL;
};

class Draws {
 public:
  explicit Draws(std::uint32_t seed) : engine_(seed) {}
  // Uniform on [lo, hi], from the raw engine output (the std::
  // distributions are implementation-defined).
  double Uniform(double lo, double hi) {
    return lo + (hi - lo) * (static_cast<double>(engine_()) / 4294967296.0);
  }
  int Between(int lo, int hi) {
    return lo + static_cast<int>(engine_() % static_cast<std::uint32_t>(hi - lo + 1));
  }
  bool OneIn(int n) { return Between(1, n) == 1; }

 private:
  std::mt19937 engine_;
};

float CurveA(Draws& d) {
  switch (d.Between(0, 9)) {
    case 0:
      return static_cast<float>(d.Uniform(-1.0e6, 1.0e6));
    case 1:
      return 0.0f;
    case 2:
      return static_cast<float>(d.Uniform(-3.0, 0.0));
    default:
      return static_cast<float>(d.Uniform(0.0, 3.5));
  }
}

float CurveB(Draws& d) {
  switch (d.Between(0, 11)) {
    case 0:
      return 0.0f;
    case 1:
      return static_cast<float>(-d.Uniform(0.01, 3.0));
    case 2:
      return static_cast<float>(d.Uniform(1.0e-6, 1.0e-3));
    case 3:
      return static_cast<float>(d.Uniform(10.0, 1.0e4));
    default:
      return static_cast<float>(d.Uniform(0.2, 3.0));
  }
}

float Correlation(Draws& d) {
  switch (d.Between(0, 9)) {
    case 0:
      return d.OneIn(2) ? 0.999998f : -0.999998f;
    case 1:
      return static_cast<float>(d.Uniform(0.99, 0.99999));
    case 2:
      return 0.0f;
    default:
      return static_cast<float>(d.Uniform(-0.95, 0.95));
  }
}

// K - 1 strictly increasing FPFs in (0, 1) into slots 2..K.
void DrawFpfs(Draws& d, deruvive::FpfArray& fpf, int k) {
  const int kind = d.Between(0, 4);
  float previous = 0.0f;
  for (int i = 2; i <= k; ++i) {
    const int left = k - i + 1;  // FPFs still to place, this one included
    float v = 0.0f;
    switch (kind) {
      case 0:  // crowded: steps of 0.00001 to 0.001
        v = previous + static_cast<float>(d.Uniform(1.0e-5, 1.0e-3));
        break;
      case 1:  // near 0
        v = previous + static_cast<float>(d.Uniform(1.0e-6, 3.0e-3));
        break;
      case 2:  // near 1
        v = static_cast<float>(1.0 - (1.0 - static_cast<double>(previous)) * d.Uniform(0.05, 0.5));
        break;
      default:  // spread over (0, 1)
        v = previous +
            static_cast<float>((1.0 - static_cast<double>(previous)) * d.Uniform(0.05, 1.0 / left));
        break;
    }
    if (!(v > previous) || !(v < 1.0f)) v = previous + (1.0f - previous) / 2.0f;
    fpf[static_cast<std::size_t>(i)] = v;
    previous = v;
  }
}

RunParameters DrawSet(Draws& d) {
  RunParameters p;
  p.aX = CurveA(d);
  p.bX = CurveB(d);
  if (d.OneIn(8)) {
    p.aY = p.aX;
    p.bY = p.bX;
  } else {
    p.aY = CurveA(d);
    p.bY = CurveB(d);
  }
  p.rNegative = Correlation(d);
  p.rPositive = Correlation(d);
  deruvive::SetRatio(p, d.OneIn(4) ? 1.0f : static_cast<float>(d.Uniform(0.05, 20.0)));
  deruvive::SetCategoriesX(p, d.Between(3, 10));
  DrawFpfs(d, p.fpfX, p.categoriesX);
  if (d.OneIn(4)) {  // both conditions with the same cutoffs, as studies often have
    deruvive::SetCategoriesY(p, p.categoriesX);
    p.fpfY = p.fpfX;
  } else {
    deruvive::SetCategoriesY(p, d.Between(3, 10));
    DrawFpfs(d, p.fpfY, p.categoriesY);
  }
  return p;
}

std::string Report(const Evaluation& e) {
  std::istringstream in;
  std::ostringstream out;
  deruvive::Console console;
  console.Bind(in, out);
  deruvive::WriteReport(console, deruvive::StartDateTime{1989, 6, 1, 12, 0, 0}, e.parameters,
                        e.control, e.powerAccumulators);
  return out.str();
}

void AddGrid(Digest& d, const deruvive::exact::CellGrid& grid, int kx, int ky) {
  for (int I = 0; I < kx; ++I) {
    for (int J = 0; J < ky; ++J) {
      const deruvive::exact::Cell& cell = grid[I][J];
      d.Add(cell.probability);
      d.Add(cell.gradient.count);
      for (int e = 0; e < cell.gradient.count; ++e) {
        d.Add(cell.gradient.parameter[e]);
        d.Add(cell.gradient.derivative[e]);
      }
    }
  }
}

void AddMatrix(Digest& d, const deruvive::exact::Matrix& m) {
  d.Add(m.size);
  for (int k = 0; k < m.size; ++k) {
    for (int l = 0; l < m.size; ++l) d.Add(m(k, l));
  }
}

void AddVector(Digest& d, const deruvive::exact::Vector& v) {
  d.Add(v.size);
  for (int k = 0; k < v.size; ++k) d.Add(v[k]);
}

// The expected counts of a study of 60 + 90 cases, rounded to whole cases.
deruvive::exact::CellCounts ExpectedCounts(const deruvive::exact::CellModel& cells) {
  deruvive::exact::CellCounts counts;
  counts.categoriesX = cells.categoriesX;
  counts.categoriesY = cells.categoriesY;
  for (int I = 0; I < cells.categoriesX; ++I) {
    for (int J = 0; J < cells.categoriesY; ++J) {
      counts.negative[I][J] = std::floor(60.0 * cells.negative[I][J].probability + 0.5);
      counts.positive[I][J] = std::floor(90.0 * cells.positive[I][J].probability + 0.5);
    }
  }
  return counts;
}

// The likelihood, score and the study information's factor, solution,
// inverse and curve covariance.
void AddStudy(Digest& d, const deruvive::exact::CellModel& cells,
              const deruvive::exact::InformationPair& information) {
  namespace exact = deruvive::exact;
  const exact::CellCounts counts = ExpectedCounts(cells);
  d.Mark("likelihood");
  d.Add(exact::LogLikelihood(cells, counts));
  const exact::Vector score = exact::Score(cells, counts);
  AddVector(d, score);
  const exact::Matrix study = exact::StudyInformation(information, 60.0, 90.0);
  const exact::CholeskyFactor factor = exact::CholeskyFactorOf(study);
  d.Mark("factor");
  d.Add(factor.status);
  d.Add(factor.smallestPivotRatio);
  AddMatrix(d, factor.lower);
  d.Mark("solution");
  AddVector(d, exact::SolveFactored(factor, score));
  const exact::InversionResult inverse = exact::InvertPositiveDefinite(study);
  d.Mark("inverse");
  d.Add(inverse.status);
  d.Add(inverse.smallestPivotRatio);
  AddMatrix(d, inverse.inverse);
  const exact::CovarianceResult covariance = exact::CurveCovarianceOf(study);
  d.Mark("covariance");
  d.Add(covariance.status);
  d.Add(covariance.covariance);
}

// An exact plan of four sizes, two levels and three TPF-test FPFs; the
// alternative and the ratio vary with the set.
void AddPlan(Digest& d, const deruvive::exact::ModelParameters& model, int set) {
  namespace exact = deruvive::exact;
  exact::PlanRequest request;
  request.model = model;
  request.ratio = set % 3 == 0 ? 1.0 : 0.37 * (set % 7 + 1);
  request.negativeCases = {1, 20, 150, 2000};
  request.alphas = {0.01, 0.05};
  using deruvive::TestKind;
  request.tests = {{TestKind::kBivariate, 0.0f},
                   {TestKind::kArea, 0.0f},
                   {TestKind::kTpf, 0.02f},
                   {TestKind::kTpf, 0.1f},
                   {TestKind::kTpf, 0.5f}};
  request.alternative = static_cast<deruvive::Alternative>(set % 3);
  const exact::PlanResult plan = exact::ExactPlan(request);
  d.Mark("plan");
  d.Add(plan.status);
  d.Add(plan.areaX);
  d.Add(plan.areaY);
  for (const double t : plan.tpfX) d.Add(t);
  for (const double t : plan.tpfY) d.Add(t);
  for (const exact::PlanRow& row : plan.rows) {
    d.Add(row.test);
    d.Add(row.fpf);
    d.Add(row.alpha);
    d.Add(row.negativeCases);
    d.Add(row.positiveCases);
    d.Add(row.status);
    d.Add(row.effect);
    d.Add(row.power);
  }
}

void AddModel(Digest& d, const deruvive::exact::ModelParameters& model, int set) {
  namespace exact = deruvive::exact;
  const exact::CellModel cells = exact::ComputeCellModel(model);
  const exact::InformationPair information = exact::ExpectedInformationPerCase(cells);
  d.Mark("cells");
  d.Add(cells.status);
  AddGrid(d, cells.negative, cells.categoriesX, cells.categoriesY);
  AddGrid(d, cells.positive, cells.categoriesX, cells.categoriesY);
  d.Mark("information");
  d.Add(information.status);
  AddMatrix(d, information.negative);
  AddMatrix(d, information.positive);
  if (cells.status == exact::Status::kOk) AddStudy(d, cells, information);
  AddPlan(d, model, set);
}

// The double-precision model of the set, its curves and correlations
// widened and its FPFs in the order entered; then the same with Y given the
// FPFs of X.
std::uint64_t ExactDigest(const RunParameters& p, int set, std::string* values) {
  namespace exact = deruvive::exact;
  std::array<double, 9> fpfX{};
  std::array<double, 9> fpfY{};
  for (int i = 2; i <= p.categoriesX; ++i) fpfX[i - 2] = static_cast<double>(p.fpfX[i]);
  for (int j = 2; j <= p.categoriesY; ++j) fpfY[j - 2] = static_cast<double>(p.fpfY[j]);
  const exact::CurveParameters curves{static_cast<double>(p.aX), static_cast<double>(p.bX),
                                      static_cast<double>(p.aY), static_cast<double>(p.bY)};
  const auto fpfs = [](const std::array<double, 9>& f, int k) {
    return std::span<const double>(f.data(), static_cast<std::size_t>(k - 1));
  };
  const double rNegative = static_cast<double>(p.rNegative);
  const double rPositive = static_cast<double>(p.rPositive);
  Digest d(values);
  AddModel(d,
           exact::FromFpfs(curves, rNegative, rPositive, fpfs(fpfX, p.categoriesX),
                           fpfs(fpfY, p.categoriesY)),
           set);
  return d.value();
}

}  // namespace

int main(int argc, char** argv) {
  const int sets = argc > 1 ? std::atoi(argv[1]) : 4000;
  const bool showValues = argc > 2 && std::string(argv[2]) == "values";
  Draws draws(20261223);
  Digest all;
  for (int s = 0; s < sets; ++s) {
    const RunParameters p = DrawSet(draws);
    const Evaluation e = deruvive::Evaluate(p);
    Digest d;
    d.Add(e.status);
    d.Add(e.cutoffSet);
    d.Add(e.categoryTables);
    d.Add(e.informationMatrix);
    d.Add(e.inversion.status);
    d.Add(e.inversion.step);
    d.Add(e.powerAccumulators);
    if (e.HasPower()) d.AddText(Report(e));
    std::string values;
    const std::uint64_t exact = e.status == deruvive::CoreStatus::kOk
                                    ? ExactDigest(p, s, showValues ? &values : nullptr)
                                    : 0;
    std::printf("%5d K %2d %2d status %d inversion %d step %2d digest %016" PRIx64, s,
                p.categoriesX, p.categoriesY, static_cast<int>(e.status),
                static_cast<int>(e.inversion.status), e.inversion.step, d.value());
    if (showValues) {
      std::printf(" exact%s\n", values.c_str());
    } else {
      std::printf(" exact %016" PRIx64 "\n", exact);
    }
    all.Add(d.value());
    all.Add(exact);
  }
  if (!showValues) std::printf("all %016" PRIx64 "\n", all.value());
  return 0;
}

// The CSV and JSON writers on the power table of a plan at 100 sizes (5 to
// 500 by 5) of every test (bivariate, area, the TPF at six FPFs) at three
// alpha levels, approximate method: 2400 rows, what the page asks for most.
// The powers are drawn, not planned, so that only the writing is timed.
#include <benchmark/benchmark.h>

#include <cmath>
#include <ostream>
#include <random>
#include <streambuf>
#include <vector>

#include "output/table_writers.h"
#include "results/plan_tables.h"

namespace {

using deruvive::Alternative;
using deruvive::Method;
using deruvive::Test;
using deruvive::TestKind;
using deruvive::planning::PowerRow;

std::vector<PowerRow> HundredSizeRows() {
  std::vector<Test> tests{{TestKind::kBivariate, 0.0f}, {TestKind::kArea, 0.0f}};
  for (const float fpf : {0.02f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f}) {
    tests.push_back({TestKind::kTpf, fpf});
  }
  std::mt19937 engine(100);
  std::uniform_real_distribution<float> effect(0.5f, 2.0f);
  std::vector<PowerRow> rows;
  for (const Test& test : tests) {
    for (const double alpha : {0.01, 0.05, 0.10}) {
      const float scale = effect(engine);
      for (int n = 5; n <= 500; n += 5) {
        PowerRow row;
        row.test = test;
        row.alternative = Alternative::kTwoSided;
        row.method = Method::kApprox;
        row.alpha = alpha;
        row.negativeCases = n;
        row.positiveCases = n;
        row.power = static_cast<double>(1.0f - std::exp(-scale * static_cast<float>(n) / 200.0f));
        rows.push_back(row);
      }
    }
  }
  return rows;
}

// A stream that only counts what it is given, as a file would take it, so
// that the time is the writer's and not a string's growth.
class CountingBuffer : public std::streambuf {
 public:
  std::streamsize count = 0;

 protected:
  int_type overflow(int_type c) override {
    ++count;
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char*, std::streamsize n) override {
    count += n;
    return n;
  }
};

const deruvive::results::ResultTable& Table() {
  static const deruvive::results::ResultTable table =
      deruvive::results::PowerTable(deruvive::results::Share(HundredSizeRows()));
  return table;
}

void BM_CsvWrite(benchmark::State& state) {
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    deruvive::output::WriteCsvTable(out, Table());
    benchmark::DoNotOptimize(buffer.count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Table().rowCount()));
}
BENCHMARK(BM_CsvWrite)->Unit(benchmark::kMicrosecond);

void BM_JsonWrite(benchmark::State& state) {
  const nlohmann::json envelope = {{"command", "power"}};
  for (auto _ : state) {
    CountingBuffer buffer;
    std::ostream out(&buffer);
    deruvive::output::WriteJsonTable(out, envelope, Table());
    benchmark::DoNotOptimize(buffer.count);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(Table().rowCount()));
}
BENCHMARK(BM_JsonWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
BENCHMARK_MAIN();

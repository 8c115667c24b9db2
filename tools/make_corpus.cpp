// Writes the corpus of saved input data files that tools/compare_builds.sh
// runs through every build of the program: a few hundred parameter sets drawn
// with a fixed seed, and one example chosen by hand.
//
//   make_corpus DIR
//
// The same files come out whatever compiler built this tool: the draws are the
// raw output of std::mt19937, whose sequence the C++ standard fixes, mapped to
// integers here (the std:: distributions are implementation-defined), and every
// value is an integer number of 0.00001 units, written with integer
// arithmetic in the fields the program itself saves (2 blanks and F(8.5) for
// the pairs and the ratio, I(2) for the numbers of categories, F(7.5) for the
// false-positive fractions). Every file is one the program accepts: FPFs
// strictly increasing between 0 and 1, correlations between -1 and 1, a
// positive ratio, each line within 80 columns, names in the 8.3 form.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kSeed = 20261222;
constexpr int kDrawnSets = 400;
constexpr std::int64_t kUnit = 100000;  // values are held in 0.00001 units

class Draws {
 public:
  // A whole number from lo to hi, both included (hi - lo well below 2^32, so
  // the modulo bias does not matter here).
  std::int64_t Between(std::int64_t lo, std::int64_t hi) {
    const auto span = static_cast<std::uint64_t>(hi - lo + 1);
    return lo + static_cast<std::int64_t>(static_cast<std::uint64_t>(engine_()) % span);
  }
  bool OneIn(int n) { return Between(1, n) == 1; }

 private:
  std::mt19937 engine_{kSeed};
};

struct ParameterSet {
  std::int64_t aX = 0, bX = 0, aY = 0, bY = 0;
  std::int64_t rNegative = 0, rPositive = 0, ratio = kUnit;
  std::vector<std::int64_t> fpfX, fpfY;  // the K - 1 FPFs of each condition
};

// F(width.5) of value / 100000: no 0 before the point below 1, a minus sign.
std::string Fixed(std::int64_t value, int width) {
  const std::int64_t magnitude = std::llabs(value);
  std::array<char, 32> buffer{};
  const std::int64_t whole = magnitude / kUnit;
  const std::string sign = value < 0 ? "-" : "";
  const std::string wholeText = whole == 0 ? "" : std::to_string(whole);
  std::snprintf(buffer.data(), buffer.size(), "%s%s.%05lld", sign.c_str(), wholeText.c_str(),
                static_cast<long long>(magnitude % kUnit));
  const std::string text = buffer.data();
  const auto w = static_cast<std::size_t>(width);
  return text.size() >= w ? text : std::string(w - text.size(), ' ') + text;
}

std::string PairLine(std::int64_t first, std::int64_t second) {
  return "  " + Fixed(first, 8) + "  " + Fixed(second, 8);
}

std::string FpfLine(const std::vector<std::int64_t>& fpf) {
  std::string line = Fixed(fpf.front(), 7);
  for (std::size_t j = 1; j < fpf.size(); ++j) line += "  " + Fixed(fpf[j], 7);
  return line;
}

std::string CategoriesLine(std::size_t fpfCount) {
  std::array<char, 8> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "  %2zu", fpfCount + 1);
  return buffer.data();
}

bool Write(const std::string& path, const ParameterSet& s) {
  std::ofstream file(path, std::ios::binary);
  file << PairLine(s.aX, s.bX) << '\n'
       << PairLine(s.aY, s.bY) << '\n'
       << PairLine(s.rNegative, s.rPositive) << '\n'
       << "  " << Fixed(s.ratio, 8) << '\n'
       << CategoriesLine(s.fpfX.size()) << '\n'
       << FpfLine(s.fpfX) << '\n'
       << CategoriesLine(s.fpfY.size()) << '\n'
       << FpfLine(s.fpfY) << '\n';
  return static_cast<bool>(file);
}

// `count` distinct FPFs from lo to hi (0.00001 units), increasing.
std::vector<std::int64_t> DistinctFpfs(Draws& draws, int count, std::int64_t lo, std::int64_t hi) {
  std::vector<std::int64_t> fpf;
  while (static_cast<int>(fpf.size()) < count) {
    const std::int64_t v = draws.Between(lo, hi);
    if (std::find(fpf.begin(), fpf.end(), v) == fpf.end()) fpf.push_back(v);
  }
  std::sort(fpf.begin(), fpf.end());
  return fpf;
}

// Operating points that often set a loss of significance off: neighbouring
// FPFs either 0.00001 to 0.001 apart or 0.01 to 0.05.
std::vector<std::int64_t> CrowdedFpfs(Draws& draws, int count) {
  std::vector<std::int64_t> fpf{draws.Between(1000, 55000)};
  while (static_cast<int>(fpf.size()) < count) {  // at most 0.55 + 8 x 0.05 = 0.95
    const std::int64_t gap = draws.OneIn(2) ? draws.Between(1, 100) : draws.Between(1000, 5000);
    fpf.push_back(fpf.back() + gap);
  }
  return fpf;
}

// The FPFs of one condition; `kind` cycles through spread over (0, 1), near
// 0, near 1, both ends, and crowded.
std::vector<std::int64_t> DrawFpfs(Draws& draws, int kind, int count) {
  switch (kind % 5) {
    case 0:
      return DistinctFpfs(draws, count, 1000, 99000);
    case 1:
      return DistinctFpfs(draws, count, 1, 3000);
    case 2:
      return DistinctFpfs(draws, count, 97000, 99999);
    case 3: {
      std::vector<std::int64_t> fpf = DistinctFpfs(draws, count - 1, 10, 1500);
      fpf.push_back(draws.Between(98500, 99990));
      return fpf;
    }
    default:
      return CrowdedFpfs(draws, count);
  }
}

// The ratio, from 0.1 to 10: a quarter exactly 1 (the reference of 100
// negative cases), the rest half below 1 and half above.
std::int64_t DrawRatio(Draws& draws) {
  if (draws.OneIn(4)) return kUnit;
  return draws.OneIn(2) ? draws.Between(10000, 99999) : draws.Between(100001, 1000000);
}

// B from 0.2 to 3, below 1 (curves steep at low FPFs) as often as above (flat
// there).
std::int64_t DrawB(Draws& draws) {
  return draws.OneIn(2) ? draws.Between(20000, 100000) : draws.Between(100000, 300000);
}

// Set i: KX = 3 + i mod 8 and KY = 3 + (i / 8) mod 8, so every pair of
// numbers of categories from 3 to 10 comes up in each 64 sets; the kinds of
// FPFs cycle with i for X and with i / 5 for Y. A from 0 (the chance line) to
// 3.5, correlations from -0.9 to 0.95, one set in ten with equal curves.
ParameterSet DrawSet(Draws& draws, int i) {
  ParameterSet s;
  s.aX = draws.Between(0, 350000);
  s.bX = DrawB(draws);
  if (draws.OneIn(10)) {  // equal curves: the test's size
    s.aY = s.aX;
    s.bY = s.bX;
  } else {
    s.aY = draws.Between(0, 350000);
    s.bY = DrawB(draws);
  }
  s.rNegative = draws.Between(-90000, 95000);
  s.rPositive = draws.Between(-90000, 95000);
  s.ratio = DrawRatio(draws);
  s.fpfX = DrawFpfs(draws, i, 2 + i % 8);
  s.fpfY = DrawFpfs(draws, i / 5 + 2, 2 + (i / 8) % 8);
  return s;
}

// The set that first showed a build printing other digits: KX = 4 with two
// FPFs 0.001 apart, no warning of the inversion. The drawn sets include about
// a hundred that give a loss-of-significance warning and a dozen whose
// matrix has no inverse.
constexpr const char* kExampleName = "SLPFOLD.DAT";
ParameterSet ExampleSet() {
  ParameterSet s;
  s.aX = 68700;
  s.bX = 40900;
  s.aY = 247000;
  s.bY = 165900;
  s.rNegative = 34000;
  s.rPositive = 75000;
  s.fpfX = {54000, 54100, 91400};
  s.fpfY = {69000, 69100};
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  Draws draws;
  for (int i = 0; i < kDrawnSets; ++i) {
    std::array<char, 16> name{};
    std::snprintf(name.data(), name.size(), "S%03d.DAT", i + 1);
    if (!Write(dir + "/" + name.data(), DrawSet(draws, i))) return 1;
  }
  return Write(dir + "/" + kExampleName, ExampleSet()) ? 0 : 1;
}

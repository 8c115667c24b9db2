#include "web/correctly_rounded_atan.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace deruvive::web {
namespace {

std::uint64_t BitsOf(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct Case {
  double x;
  double atan;  // atan(x) to 400 bits (mpmath 1.3), rounded to the nearest double
};

TEST(CorrectlyRoundedAtan, IsTheNearestDoubleOfTheArcTangent) {
  // Each reduction's edges (1, tan(pi/8), the halvings' 0.05, 2^-28 and
  // 2^60), uniform draws on (0, 1) and on 10^(0..17), and a value that
  // glibc rounds the other way.
  constexpr std::array kCases = {
      Case{0x1.0000000000000p+0, 0x1.921fb54442d18p-1},
      Case{0x1.0000000000000p-1, 0x1.dac670561bb4fp-2},
      Case{0x1.0000000000000p+1, 0x1.1b6e192ebbe44p+0},
      Case{0x1.999999999999ap-4, 0x1.983e282e2cc4dp-4},
      Case{0x1.4000000000000p+3, 0x1.789bd2c160054p+0},
      Case{0x1.12e0be826d695p-30, 0x1.12e0be826d695p-30},
      Case{0x1.0000000000000p-28, 0x1.0000000000000p-28},
      Case{0x1.a827999fcef32p-2, 0x1.921fb54442d18p-2},
      Case{0x1.fffffffffffffp-1, 0x1.921fb54442d18p-1},
      Case{0x1.0000000000001p+0, 0x1.921fb54442d19p-1},
      Case{0x1.e000000000000p+2, 0x1.7030cf9403197p+0},
      Case{0x1.e240c9fbe76c9p+16, 0x1.921f2d5f068d7p+0},
      Case{0x1.c6bf526340000p+49, 0x1.921fb54442d14p+0},
      Case{0x1.0000000000000p+60, 0x1.921fb54442d18p+0},
      Case{0x1.916872b020c4ap-5, 0x1.911652dba5095p-5},
      Case{0x1.0000000000000p-4, 0x1.ff55bb72cfdeap-5},
      Case{0x1.3333333333333p-2, 0x1.2a73a661eaf06p-2},
      Case{0x1.8000000000000p+0, 0x1.f730bd281f69bp-1},
      Case{0x1.3504f333f9de6p+1, 0x1.2d97c7f3321d2p+0},
      Case{0x1.921fb54442d18p+1, 0x1.433b8a322ddd3p+0},
      Case{0x1.ad7f29abcaf48p-24, 0x1.ad7f29abcaf2fp-24},
      Case{0x1.9b0ab2e1693c0p-15, 0x1.9b0ab2dbe4513p-15},
      Case{0x1.dcd6500000000p+27, 0x1.921fb53314c5ap+0},
      Case{0x1.820267e25dc4ap-2, 0x1.712445f61c2acp-2},
      Case{0x1.43a828412d878p+52, 0x1.921fb54442d17p+0},
      Case{0x1.afd84040fb4d4p-1, 0x1.66bf2a9b7e70ap-1},
      Case{0x1.100e4dba76b34p+12, 0x1.9210a6ffe7425p+0},
      Case{0x1.be508693810cep-1, 0x1.6f15b63b6e579p-1},
      Case{0x1.ec15a9e812ba8p+35, 0x1.921fb544322bcp+0},
      Case{0x1.5b46bb6ea2d80p-5, 0x1.5b1188b65e7c2p-5},
      Case{0x1.c2ffa5d962521p+53, 0x1.921fb54442d18p+0},
      Case{0x1.05d1f08471b4cp-2, 0x1.005418b646c79p-2},
      Case{0x1.35c67632acdbdp+17, 0x1.921f4b7c9a070p+0},
      Case{0x1.b242118c4ea8ep-2, 0x1.9ab7abbeec995p-2},
      Case{0x1.2d4ae2740f4e7p+33, 0x1.921fb543d60f7p+0},
      Case{0x1.3f423421c1215p-4, 0x1.3e9d4b1de0820p-4},  // glibc 2.36 gives 0x1.3e9d4b1de081fp-4
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << c.x);
    EXPECT_EQ(BitsOf(CorrectlyRoundedAtan(c.x)), BitsOf(c.atan));
    EXPECT_EQ(BitsOf(CorrectlyRoundedAtan(-c.x)), BitsOf(-c.atan));
  }
}

// glibc's atan (IBM's Accurate Mathematical Library, by another method) is
// within half a unit in the last place but for the closest calls: the two
// differ on a few of every ten thousand doubles drawn, by one unit at most
// (the last case of the table above is one, where glibc's is the farther).
TEST(CorrectlyRoundedAtan, AgreesWithGlibcButForItsClosestCalls) {
  std::mt19937_64 draw(25);
  std::uniform_real_distribution<double> exponent(-30.0, 62.0);
  constexpr int kDraws = 1000000;
  int differ = 0;
  for (int i = 0; i < kDraws; ++i) {
    const double x = std::exp2(exponent(draw));
    const std::uint64_t ours = BitsOf(CorrectlyRoundedAtan(x));
    const std::uint64_t glibc = BitsOf(std::atan(x));
    if (ours == glibc) continue;
    ++differ;
    ASSERT_TRUE(ours + 1 == glibc || glibc + 1 == ours) << std::hexfloat << x;
  }
  EXPECT_LT(differ, kDraws / 2000);
}

TEST(CorrectlyRoundedAtan, SpecialValues) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(std::isnan(CorrectlyRoundedAtan(std::nan(""))));
  EXPECT_EQ(CorrectlyRoundedAtan(kInf), 0x1.921fb54442d18p+0);
  EXPECT_EQ(CorrectlyRoundedAtan(-kInf), -0x1.921fb54442d18p+0);
  EXPECT_EQ(BitsOf(CorrectlyRoundedAtan(0.0)), BitsOf(0.0));
  EXPECT_EQ(BitsOf(CorrectlyRoundedAtan(-0.0)), BitsOf(-0.0));
  EXPECT_EQ(CorrectlyRoundedAtan(0x1p-1074), 0x1p-1074);
  EXPECT_EQ(CorrectlyRoundedAtan(std::numeric_limits<double>::max()), 0x1.921fb54442d18p+0);
}

}  // namespace
}  // namespace deruvive::web

// The bivariate test's power keeps every rounding to float that the method
// states, whatever the optimiser does with the code around it.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "numeric/fixed_field.h"
#include "numeric/normal.h"
#include "power/test_power.h"
#include "records/power_accumulators.h"
#include "records/run_parameters.h"

namespace deruvive {
namespace {

// The covariance block e1..e10 (at [1..10]) that the program computes for
// 100 negative and 100 positive cases from the saved set
//   aX .687  bX .409  aY 2.47  bY 1.659  rNegative .34  rPositive .75
//   ratio 1, KX 4 with FPFs .54 .541 .914, KY 3 with FPFs .69 .691
// whose inversion gives no warning. var(aY), var(bY) and cov(aY, bY) are
// large and nearly collinear (the two FPFs of Y are 0.001 apart), so the
// correlation r of the differences is close to -1 and lambda is sensitive
// to the last bit of s3, s4 and s8.
constexpr std::array<float, 11> kBlock{
    0.0f,           0x1.75e7b8p-6f,   0x1.e55cc8p-7f, 0x1.9d95d4p+9f,   0x1.a407b2p+11f,
    0x1.506be4p-7f, -0x1.f9b46cp-11f, -0x1.9604ap-8f, -0x1.a061fep+10f, -0x1.735a96p-9f,
    0x1.73e382p-8f};
constexpr float kRefNegatives = 100.0f;
constexpr float kAX = 0.687f, kBX = 0.409f, kAY = 2.47f, kBY = 1.659f;

// A double rounded to float through memory: held in a float object that the
// compiler must really store, this rounding cannot be optimised away, so the
// expected values below hold even in a build that loses the program's own.
float Stored(double x) {
  volatile float stored = static_cast<float>(x);
  return stored;
}
double Wide(float x) {
  return static_cast<double>(x);
}

// The power at `critical` for a row of `n` negative cases, step by step as
// the method states it: s1..s10, Va, Vb, r, lambda, w, u, z and the power
// rounded to float when stored, the arithmetic between them in double.
float ExpectedPower(float n, float critical) {
  std::array<float, 11> s{};
  for (std::size_t j = 1; j <= 10; ++j) {
    s[j] = Stored(Wide(kBlock[j]) * Wide(kRefNegatives) / Wide(n));
  }
  const float va = Stored(Wide(s[1]) - Wide(s[5]) * 2.0 + Wide(s[3]));
  const float vb = Stored(Wide(s[2]) - Wide(s[6]) * 2.0 + Wide(s[4]));
  const double root = std::sqrt(Wide(va) * Wide(vb));
  const float r = Stored((Wide(s[7]) + Wide(s[8]) - (Wide(s[9]) + Wide(s[10]))) / root);
  const double dA = Wide(kAX) - Wide(kAY);
  const double dB = Wide(kBX) - Wide(kBY);
  const float lambda =
      Stored((dA * dA / Wide(va) - dA * dB * Wide(r) * 2.0 / root + dB * dB / Wide(vb)) *
             (1.0 / (1.0 - Wide(r) * Wide(r))));
  const double m = Wide(lambda) + 2.0;
  const float w = Stored((Wide(lambda) * 2.0 + 2.0) * 2.0 / (m * m * 9.0));
  const float u = Stored(std::sqrt(Wide(w)));
  const double t = std::pow(Wide(critical) / m, Wide(0.333333343f));  // the float nearest 1/3
  const float z = Stored((t + Wide(w) - 1.0) / Wide(u));
  return Stored(1.0 - Wide(NormalCdf(z).p));
}

// Pins the -O3 build of GCC 12, whose vectoriser kept s1..s6 in double: it
// printed .653 for 150 cases at alpha 0.10 where the roundings give .652.
TEST(BivariateTestPower, KeepsTheRoundingsOfTheRescaledBlock) {
  RunControl rc;
  rc.refNegatives = kRefNegatives;
  for (int k = 1; k <= kAlphaLevels; ++k) {
    rc.chiSquareCritical[k] = static_cast<float>(-(std::log(Wide(rc.alpha[k])) * 2.0));
  }
  RunParameters p;
  p.aX = kAX;
  p.bX = kBX;
  p.aY = kAY;
  p.bY = kBY;

  const PowerTable power = BivariateTestPower(p, rc, kBlock);

  for (int k = 1; k <= kAlphaLevels; ++k) {
    for (int i = 1; i <= kTableRows; ++i) {
      SCOPED_TRACE(testing::Message() << "alpha " << k << " row " << i);
      EXPECT_EQ(power[k][i], ExpectedPower(rc.negativeCases[i], rc.chiSquareCritical[k]));
    }
  }
  // 150 negative cases (row 6) at alpha 0.10: 0.65248, by a margin of 2E-5.
  EXPECT_EQ(FormatFNarrowest(power[3][6], 3), ".652");
}

}  // namespace
}  // namespace deruvive

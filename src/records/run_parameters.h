// The assumed parameters of one parameter set (`RunParameters`), the
// constants and case numbers derived from them (`RunControl`), and the date and
// time a report is dated with (`StartDateTime`). Plain values: a caller owns
// them and passes them to the stages, which read them and never keep them.
//
// Arrays are indexed from 1 as the method is written: element 0 is unused, so
// fpfX[1] is the first FPF slot and negativeCases[12] the last table row.
#pragma once

#include <array>
#include <cstdint>

#include "vocabulary/vocabulary.h"

namespace deruvive {

inline constexpr int kTableRows = 12;
inline constexpr int kAlphaLevels = 3;
inline constexpr int kTpfFpfs = 6;

// One FPF array: fpf[1] = 0, fpf[2..K] the FPFs, fpf[K+1] = 1.
using FpfArray = std::array<float, kMaxCategories + 2>;

struct RunParameters {
  int32_t ratioNotOne = 0;  // 1 when ratio is not exactly 1
  float aX = 0, bX = 0;     // binormal 'A' and 'B' of condition X
  float aY = 0, bY = 0;     // the same for condition Y
  float rNegative = 0;      // correlation over actually negative cases
  float rPositive = 0;      // correlation over actually positive cases
  int32_t categoriesX = 0;  // KX, 3 to 10
  int32_t categoriesY = 0;  // KY, 3 to 10
  float ratio = 0;          // positive cases per negative case, > 0
  // fpf[1] = 0, fpf[2..K] the entered FPFs in the order entered, fpf[K+1] = 1.
  FpfArray fpfX{};
  FpfArray fpfY{};
  int32_t nCutsX = 0, nBoundsX = 0, nGapsX = 0;  // KX-1, KX+1, KX-2
  int32_t nCutsY = 0, nBoundsY = 0, nGapsY = 0;  // KY-1, KY+1, KY-2
};

// Sets categoriesX (or Y) with its counts nCuts, nBounds, nGaps and the border
// slots fpf[1] = 0 and fpf[K+1] = 1, as the entry does when K is accepted.
void SetCategoriesX(RunParameters& p, int32_t k);
void SetCategoriesY(RunParameters& p, int32_t k);
// Sets ratio and ratioNotOne together.
void SetRatio(RunParameters& p, float ratio);

struct RunControl {
  // The 32-bit float nearest to pi, as every divisor of the method uses it.
  static constexpr float pi = 3.1415927f;
  std::array<float, kTpfFpfs + 1> tpfFpf{0.0f, 0.02f, 0.05f, 0.10f, 0.15f, 0.20f, 0.25f};
  float refNegatives = 0;  // 100 when the ratio is exactly 1, else 1000
  float refPositives = 0;  // whole part of refNegatives * ratio + 0.5
  std::array<float, kAlphaLevels + 1> zCritical{};
  std::array<float, kTpfFpfs + 1> tpfCutoff{};
  std::array<float, kAlphaLevels + 1> alpha{0.0f, 0.01f, 0.05f, 0.10f};
  std::array<float, kAlphaLevels + 1> chiSquareCritical{};
  std::array<float, kTableRows + 1> negativeCases{0,   25,  50,  75,  100, 125, 150,
                                                  175, 200, 250, 300, 400, 500};
  std::array<float, kTableRows + 1> positiveCases{};
};

struct StartDateTime {
  int32_t year = 0, month = 0, day = 0;
  int32_t hour = 0, minute = 0, second = 0;
};

}  // namespace deruvive

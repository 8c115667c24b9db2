// Storage positions and conversions between general and packed symmetric
// storage.
#include "power/matrix_storage.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>

namespace deruvive {
namespace {

// Mode arguments of StorageIndex and ConvertStorage: general is the full n x n matrix stored
// column by column, packed is the upper triangle alone, column by column.
constexpr int32_t kGeneral = 0;
constexpr int32_t kPacked = 1;
constexpr int32_t kOrder = 24;
constexpr int32_t kPackedCount = kOrder * (kOrder + 1) / 2;  // 300

// A value that names its element: 1000 i + j.
float Tag(int32_t i, int32_t j) {
  // The column stays below 1000, so no two elements share a tag, and (3, 5) gives 3005 where its
  // mirror gives 5003. The largest, 24024, is exact in float, which lets the tests compare with
  // EXPECT_EQ.
  return static_cast<float>(1000 * i + j);
}

// Positions count from 1 and array slots from 0; a position of 0 would wrap to a huge index.
std::size_t Slot(int32_t position) {
  return static_cast<std::size_t>(position - 1);
}

// A general 24 x 24 matrix that is not symmetric, so that a read of the
// lower triangle shows.
std::array<float, kOrder * kOrder> TaggedGeneral() {
  std::array<float, kOrder * kOrder> m{};
  for (int32_t j = 1; j <= kOrder; ++j) {
    // Column-major: (3, 5) goes to position 3 + 24 * 4 = 99.
    for (int32_t i = 1; i <= kOrder; ++i) m[Slot(i + kOrder * (j - 1))] = Tag(i, j);
  }
  return m;
}

TEST(StorageIndex, Positions) {
  struct Row {
    int32_t i, j, n, mode, expected;
  };
  // Packed, (3, 5) is 3 + 5 * 4 / 2 = 13, and (5, 3) shares it because the indices are put in
  // order first. General storage keeps the two apart, at 99 and 53.
  constexpr std::array<Row, 10> kRows{{
      {3, 5, 24, kPacked, 13},
      {5, 3, 24, kPacked, 13},
      {3, 5, 24, kGeneral, 99},
      {5, 3, 24, kGeneral, 53},
      {1, 1, 24, kPacked, 1},
      {1, 2, 24, kPacked, 2},
      {2, 2, 24, kPacked, 3},
      {24, 24, 24, kPacked, 300},
      {24, 24, 24, kGeneral, 576},
      {10, 10, 24, kPacked, 55},
  }};
  for (const Row& r : kRows) {
    SCOPED_TRACE(testing::Message()
                 << "(" << r.i << ", " << r.j << ") n " << r.n << " mode " << r.mode);
    EXPECT_EQ(StorageIndex(r.i, r.j, r.n, r.mode), r.expected);
  }
}

TEST(ConvertStorage, PackingTakesTheUpperTriangleColumnByColumn) {
  const auto general = TaggedGeneral();
  std::array<float, kPackedCount + 1> packed{};
  packed.fill(-1.0f);  // the last element guards against a write past 300
  ConvertStorage(general.data(), packed.data(), kOrder, kGeneral, kPacked);

  std::size_t next = 0;  // (1,1), (1,2), (2,2), (1,3), ...
  for (int32_t j = 1; j <= kOrder; ++j) {
    for (int32_t i = 1; i <= j; ++i) {
      SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
      // A read from the lower triangle would show here as, say, 5003 in place of 3005.
      EXPECT_EQ(packed[next++], Tag(i, j));
    }
  }
  EXPECT_EQ(next, static_cast<std::size_t>(kPackedCount));
  EXPECT_EQ(packed[kPackedCount], -1.0f);
}

TEST(ConvertStorage, UnpackingMirrorsTheUpperTriangle) {
  const auto general = TaggedGeneral();
  std::array<float, kPackedCount> packed{};
  ConvertStorage(general.data(), packed.data(), kOrder, kGeneral, kPacked);
  std::array<float, kOrder * kOrder> unpacked{};
  // No tag is negative, so an element the conversion fails to write cannot pass.
  unpacked.fill(-1.0f);
  ConvertStorage(packed.data(), unpacked.data(), kOrder, kPacked, kGeneral);

  for (int32_t j = 1; j <= kOrder; ++j) {
    for (int32_t i = 1; i <= kOrder; ++i) {
      SCOPED_TRACE(testing::Message() << "(" << i << ", " << j << ")");
      // Below the diagonal the mirrored tag is expected: (5, 3) must come back as 3005, although
      // the general matrix held 5003 there.
      const float upper = i <= j ? Tag(i, j) : Tag(j, i);
      EXPECT_EQ(unpacked[Slot(i + kOrder * (j - 1))], upper);
    }
  }
}

TEST(ConvertStorage, LeadingBlockIsTheStartOfThePackedMatrix) {
  const auto general = TaggedGeneral();
  std::array<float, kPackedCount> packed{};
  ConvertStorage(general.data(), packed.data(), kOrder, kGeneral, kPacked);

  // Orders 10, 17 and 24; the last is the whole matrix.
  for (int32_t m = 10; m <= kOrder; m += 7) {
    SCOPED_TRACE(testing::Message() << "leading block " << m);
    // The leading m x m block in its own general storage, packed with order m.
    std::array<float, kOrder * kOrder> block{};
    for (int32_t j = 1; j <= m; ++j) {
      // The column stride is m here, not 24: with m = 10, (1, 2) is at position 11.
      for (int32_t i = 1; i <= m; ++i) block[Slot(i + m * (j - 1))] = Tag(i, j);
    }
    std::array<float, kPackedCount> blockPacked{};
    ConvertStorage(block.data(), blockPacked.data(), m, kGeneral, kPacked);
    // A packed position does not depend on the order, so the block of order 10 must equal the
    // first 55 elements.
    for (int32_t p = 1; p <= m * (m + 1) / 2; ++p) {
      EXPECT_EQ(packed[Slot(p)], blockPacked[Slot(p)]) << "position " << p;
    }
  }
}

// The leading-block conversions write what the whole-matrix ones write
// inside the block, and nothing outside it (-1 stays).
TEST(LeadingBlock, SameElementsAsTheWholeConversionAndNoneBeyond) {
  const auto general = TaggedGeneral();
  std::array<float, kPackedCount> packed{};
  ConvertStorage(general.data(), packed.data(), kOrder, kGeneral, kPacked);
  std::array<float, kOrder * kOrder> unpacked{};
  ConvertStorage(packed.data(), unpacked.data(), kOrder, kPacked, kGeneral);
  // Orders 1, 8, 15 and 22, all below 24, so each pass has elements outside the block to guard.
  for (int32_t m = 1; m <= kOrder; m += 7) {
    SCOPED_TRACE(testing::Message() << "leading block " << m);
    std::array<float, kPackedCount> blockPacked{};
    blockPacked.fill(-1.0f);
    PackLeadingBlock(general.data(), blockPacked.data(), kOrder, m);
    for (int32_t p = 1; p <= kPackedCount; ++p) {
      // For m = 8, positions 1 to 36 are compared and 37 to 300 must still hold -1.
      EXPECT_EQ(blockPacked[Slot(p)], p <= m * (m + 1) / 2 ? packed[Slot(p)] : -1.0f)
          << "position " << p;
    }
    std::array<float, kOrder * kOrder> blockUnpacked{};
    blockUnpacked.fill(-1.0f);
    UnpackLeadingBlock(packed.data(), blockUnpacked.data(), kOrder, m);
    for (int32_t j = 1; j <= kOrder; ++j) {
      for (int32_t i = 1; i <= kOrder; ++i) {
        const std::size_t at = Slot(i + kOrder * (j - 1));
        // The unpacked block keeps the stride of 24, so it is not contiguous: with m = 8, position
        // 9 is (9, 1) and stays -1, while (1, 2) at position 25 is written.
        EXPECT_EQ(blockUnpacked[at], i <= m && j <= m ? unpacked[at] : -1.0f) << i << ", " << j;
      }
    }
  }
}

}  // namespace
}  // namespace deruvive

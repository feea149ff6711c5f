// The block-wise ASCII test against a byte-by-byte reference: every length up
// to a few blocks, every place of one high byte, from starts of every alignment,
// through each block scan this processor runs (not only the one it picks).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "bridge/unicode_conversion.h"

namespace {

constexpr size_t kMaxLength = 600;  // past two 256-byte blocks and a tail
constexpr size_t kGuard = 64;       // high bytes on both sides of the tested range

bool ReferenceIsAllASCII(const unsigned char *bytes, size_t count) {
  return std::none_of(bytes, bytes + count, [](unsigned char byte) { return byte >= 0x80; });
}

struct AsciiStart {
  size_t scan;    // index into AsciiBlockScans()
  size_t offset;  // from a 64-byte aligned address
  unsigned char high;
};

std::string Name(const ::testing::TestParamInfo<AsciiStart> &info) {
  return std::string(AsciiBlockScans()[info.param.scan].name) + "_offset" +
         std::to_string(info.param.offset) + "_high" + std::to_string(info.param.high);
}

class AsciiBlockTest : public ::testing::TestWithParam<AsciiStart> {
 protected:
  // The tested range starts at `start`, all ASCII, with high bytes around it
  // that a pass reading outside the range would see.
  void SetUp() override {
    storage_.assign(kGuard + 64 + kMaxLength + kGuard, 0xFF);
    const auto address = reinterpret_cast<uintptr_t>(storage_.data()) + kGuard;
    const size_t aligned = kGuard + ((64 - address % 64) % 64);
    start_ = storage_.data() + aligned + GetParam().offset;
    std::fill(start_, start_ + kMaxLength, 0x41);
  }

  bool Ascii(const unsigned char *bytes, size_t count) const {
    return IsAllASCIIWith(AsciiBlockScans()[GetParam().scan], bytes, count);
  }

  std::vector<unsigned char> storage_;
  unsigned char *start_ = nullptr;
};

TEST_P(AsciiBlockTest, OneHighByteAtEveryPlaceOfEveryLength) {
  const unsigned char high = GetParam().high;
  for (size_t length = 0; length <= kMaxLength; ++length) {
    ASSERT_TRUE(Ascii(start_, length)) << "length " << length;
    for (size_t at = 0; at < length; ++at) {
      start_[at] = high;
      const bool got = Ascii(start_, length);
      start_[at] = 0x41;
      ASSERT_FALSE(got) << "length " << length << " at " << at;
    }
  }
}

TEST_P(AsciiBlockTest, HighBytesJustOutsideTheRangeDoNotCount) {
  for (size_t length = 0; length <= kMaxLength; ++length) {
    const unsigned char kept = start_[length];
    start_[length] = GetParam().high;
    start_[-1] = GetParam().high;
    const bool got = Ascii(start_, length);
    start_[length] = kept;
    ASSERT_TRUE(got) << "length " << length;
  }
}

TEST_P(AsciiBlockTest, AgreesWithTheReferenceOnMixedText) {
  std::mt19937 random(unsigned(GetParam().offset * 131 + GetParam().high));
  for (size_t length = 0; length <= kMaxLength; ++length) {
    std::fill(start_, start_ + kMaxLength, 0x41);
    // Sparse high bytes, so that both answers occur at every length.
    const size_t highs = random() % 3;
    for (size_t n = 0; n < highs && length > 0; ++n) start_[random() % length] = GetParam().high;
    for (size_t i = 0; i < length; ++i) {
      if (start_[i] < 0x80) start_[i] = static_cast<unsigned char>(random() % 0x80);
    }
    ASSERT_EQ(Ascii(start_, length), ReferenceIsAllASCII(start_, length)) << "length " << length;
  }
}

std::vector<AsciiStart> Starts() {
  std::vector<AsciiStart> starts;
  for (size_t scan = 0; scan < AsciiBlockScans().size(); ++scan) {
    for (size_t offset : {0, 1, 7, 8, 15, 31}) {
      for (unsigned char high : {0x80, 0xFF}) starts.push_back({scan, offset, high});
    }
  }
  return starts;
}

// The test of the host-string build takes the fastest scan, and agrees with it.
TEST(AsciiBlockScans, TheFastestServesIsAllASCII) {
  ASSERT_FALSE(AsciiBlockScans().empty());
  EXPECT_STREQ(AsciiBlockScans().back().name, "words");
  std::vector<unsigned char> text(1000, 0x41);
  EXPECT_TRUE(IsAllASCII(text.data(), text.size()));
  text[777] = 0x8E;
  EXPECT_FALSE(IsAllASCII(text.data(), text.size()));
}

INSTANTIATE_TEST_SUITE_P(Starts, AsciiBlockTest, ::testing::ValuesIn(Starts()), Name);

}  // namespace

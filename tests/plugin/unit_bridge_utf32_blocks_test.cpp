// The UTF-32 conversions across their block steps: one point of each kind at
// every position of every length up to two of the widest blocks and one more,
// in plain and in astral text, against the units the rules give, with a zero
// after them and nothing written past the room of two units a point and the zero.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/unicode_conversion.h"

namespace {

// The widest block any conversion takes (64 points, AVX2).
constexpr size_t kWidestBlock = 64;
constexpr uint16_t kUntouched = 0xAAAA;
// Room past the buffer that a stray vector store would reach.
constexpr size_t kGuardUnits = 16;

// The rules, point by point.
void AppendUnits(uint32_t c, std::vector<uint16_t> &units) {
  if (c >= 0xD800 && c <= 0xDFFF) return;
  if (c > 0x10FFFF) {
    units.push_back(0xFFFD);
  } else if (c >= 0x10000) {
    units.push_back(static_cast<uint16_t>(0xD800 | ((c - 0x10000) >> 10)));
    units.push_back(static_cast<uint16_t>(0xDC00 | ((c - 0x10000) & 0x3FF)));
  } else {
    units.push_back(static_cast<uint16_t>(c));
  }
}

struct OddPoint {
  const char *kind;
  uint32_t point;
};

const OddPoint kOddPoints[] = {
    {"first astral", 0x10000}, {"emoji", 0x1F600},       {"last astral", 0x10FFFF},
    {"lone high", 0xD800},     {"lone low", 0xDFFF},     {"past U+10FFFF", 0x110000},
    {"top bit", 0x80000000},   {"all bits", 0xFFFFFFFF}, {"U+0000", 0},
    {"U+D7FF", 0xD7FF},        {"U+E000", 0xE000},       {"U+FFFF", 0xFFFF},
};

struct Background {
  const char *name;
  uint32_t points[3];  // repeated
};

const Background kBackgrounds[] = {
    {"plain", {0x41, 0x4E2D, 0xE9}},
    {"astral", {0x1F680, 0x10437, 0x1F600}},
    {"mixed", {0x1F680, 0x62, 0x3042}},
};

// Converts `points` (read from an odd address) and checks the units, the zero
// and the guard; returns a description of the first difference, or "".
std::string Check(const Utf32Conversion &conversion, const std::vector<uint32_t> &points) {
  std::vector<uint16_t> expected;
  for (uint32_t c : points) AppendUnits(c, expected);
  std::vector<unsigned char> bytes(4 * points.size() + 1);
  if (!points.empty()) std::memcpy(bytes.data() + 1, points.data(), 4 * points.size());
  const size_t room = 2 * points.size() + 1;
  std::vector<uint16_t> out(room + kGuardUnits, kUntouched);

  const size_t written = conversion.convert(bytes.data() + 1, points.size(), out.data());

  if (written != expected.size())
    return "wrote " + std::to_string(written) + " units, not " + std::to_string(expected.size());
  for (size_t k = 0; k < written; ++k)
    if (out[k] != expected[k]) return "unit " + std::to_string(k) + " differs";
  if (out[written] != 0) return "no zero after the units";
  for (size_t k = room; k < out.size(); ++k)
    if (out[k] != kUntouched) return "wrote past its room at unit " + std::to_string(k);
  return "";
}

TEST(Utf32Blocks, EveryKindOfPointAtEveryPositionOfEveryLength) {
  for (const Utf32Conversion &conversion : Utf32Conversions()) {
    for (const Background &background : kBackgrounds) {
      for (size_t length = 0; length <= 2 * kWidestBlock + 1; ++length) {
        std::vector<uint32_t> points(length);
        for (size_t k = 0; k < length; ++k) points[k] = background.points[k % 3];
        ASSERT_EQ(Check(conversion, points), "")
            << conversion.name << ", " << background.name << ", length " << length;
        for (size_t at = 0; at < length; ++at) {
          for (const OddPoint &odd : kOddPoints) {
            const uint32_t kept = points[at];
            points[at] = odd.point;
            ASSERT_EQ(Check(conversion, points), "")
                << conversion.name << ", " << background.name << ", length " << length << ", " << odd.kind
                << " at " << at;
            points[at] = kept;
          }
        }
      }
    }
  }
}

// Every pattern of astral points within one widest block, in each of its
// eight-point steps, and a block of them after a block of plain text.
TEST(Utf32Blocks, EveryPatternOfAstralLanesInAStep) {
  for (const Utf32Conversion &conversion : Utf32Conversions()) {
    for (unsigned pattern = 0; pattern < 256; ++pattern) {
      for (size_t step = 0; step < kWidestBlock / 8; ++step) {
        std::vector<uint32_t> points(2 * kWidestBlock, 0x3042);
        for (size_t lane = 0; lane < 8; ++lane)
          if ((pattern >> lane) & 1) points[kWidestBlock + 8 * step + lane] = 0x10000 + 0x1111 * lane;
        ASSERT_EQ(Check(conversion, points), "")
            << conversion.name << ", pattern " << pattern << " in step " << step;
      }
    }
  }
}

}  // namespace

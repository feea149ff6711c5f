// UTF-32 to UTF-16: point by point, in portable blocks of plain units, and in
// vector steps that pack surrogate pairs without a branch per point.
#include <cstring>

#include "bridge/unicode_conversion.h"
#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif
#if defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace {

uint32_t PointAt(const unsigned char *bytes) {
  uint32_t c;
  std::memcpy(&c, bytes, sizeof c);  // no alignment assumed
  return c;
}

// One point as UTF-16 at `out`: the units written (none for a lone surrogate).
size_t PutPoint(uint32_t c, uint16_t *out) {
  if (c >= 0xD800 && c <= 0xDFFF) return 0;
  if (c <= 0xFFFF) {
    out[0] = static_cast<uint16_t>(c);
    return 1;
  }
  if (c > 0x10FFFF) {
    out[0] = 0xFFFD;
    return 1;
  }
  out[0] = static_cast<uint16_t>(0xD800 + ((c - 0x10000) >> 10));
  out[1] = static_cast<uint16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
  return 2;
}

size_t PutPoints(const unsigned char *bytes, size_t points, uint16_t *out) {
  size_t units = 0;
  for (size_t i = 0; i < points; ++i) units += PutPoint(PointAt(bytes + 4 * i), out + units);
  return units;
}

size_t ConvertScalar(const unsigned char *bytes, size_t points, uint16_t *out) {
  const size_t units = PutPoints(bytes, points, out);
  out[units] = 0;
  return units;
}

// A point that is its own single unit: below U+D800, or U+E000 to U+FFFF.
// XOR-ing 0xD800 moves the surrogates to 0..0x7FF and keeps every other
// point in its place above or below 0x10000, so one unsigned compare tells.
constexpr bool IsPlainUnit(uint32_t c) { return ((c ^ 0xD800) - 0x800) < 0xF800; }

// Portable: blocks of plain units are narrowed without a branch per point
// (a fixed-length loop, which compilers vectorize, after one compare a point);
// a block with any other point goes point by point.
constexpr size_t kPlainBlock = 16;

size_t ConvertPlainBlocks(const unsigned char *bytes, size_t points, uint16_t *out) {
  size_t units = 0;
  size_t i = 0;
  for (; i + kPlainBlock <= points; i += kPlainBlock) {
    uint32_t block[kPlainBlock];
    std::memcpy(block, bytes + 4 * i, sizeof block);
    bool plain = true;
    for (size_t k = 0; k < kPlainBlock; ++k) plain &= IsPlainUnit(block[k]);
    if (!plain) {
      units += PutPoints(bytes + 4 * i, kPlainBlock, out + units);
      continue;
    }
    for (size_t k = 0; k < kPlainBlock; ++k) out[units + k] = static_cast<uint16_t>(block[k]);
    units += kPlainBlock;
  }
  units += PutPoints(bytes + 4 * i, points - i, out + units);
  out[units] = 0;
  return units;
}

#if defined(__x86_64__) || defined(__aarch64__)
// The vector steps take four 32-bit lanes at a time (a 128-bit half). Each
// astral lane holds its low surrogate in its low 16 bits and its high
// surrogate in its high 16 bits; a BMP lane holds its unit in its low 16
// bits. For each pattern of astral lanes among four (bit i: lane i), the byte
// shuffle that packs the lanes' units side by side in text order; the bytes
// after them are zero (index 0x80).
struct alignas(16) HalfCompaction {
  uint8_t shuffle[16];
};

constexpr HalfCompaction MakeHalfCompaction(unsigned astral) {
  HalfCompaction c{};
  unsigned at = 0;
  for (unsigned lane = 0; lane < 4; ++lane) {
    const unsigned base = 4 * lane;
    if ((astral >> lane) & 1) {
      c.shuffle[at++] = static_cast<uint8_t>(base + 2);  // high surrogate
      c.shuffle[at++] = static_cast<uint8_t>(base + 3);
    }
    c.shuffle[at++] = static_cast<uint8_t>(base);  // the unit, or the low surrogate
    c.shuffle[at++] = static_cast<uint8_t>(base + 1);
  }
  for (; at < 16; ++at) c.shuffle[at] = 0x80;
  return c;
}

constexpr unsigned UnitsOfHalf(unsigned astral) {
  return 4 + (astral & 1) + ((astral >> 1) & 1) + ((astral >> 2) & 1) + ((astral >> 3) & 1);
}
#endif

#if defined(__x86_64__)
// Eight lanes: both halves' shuffles side by side, indexed by the 8-bit
// pattern, with the units of the first half and of both; a row a cache line.
struct alignas(64) CompactionRow {
  HalfCompaction halves[2];
  uint8_t firstUnits;
  uint8_t units;
};

struct CompactionTable {
  CompactionRow rows[256];
};

constexpr CompactionTable MakeCompactionTable() {
  CompactionTable t{};
  for (unsigned m = 0; m < 256; ++m) {
    t.rows[m].halves[0] = MakeHalfCompaction(m & 15);
    t.rows[m].halves[1] = MakeHalfCompaction(m >> 4);
    t.rows[m].firstUnits = static_cast<uint8_t>(UnitsOfHalf(m & 15));
    t.rows[m].units = static_cast<uint8_t>(UnitsOfHalf(m & 15) + UnitsOfHalf(m >> 4));
  }
  return t;
}

constexpr CompactionTable kCompaction = MakeCompactionTable();

#define KQZ_AVX2 __attribute__((target("avx2")))

KQZ_AVX2 inline __m256i Lanes(uint32_t value) { return _mm256_set1_epi32(static_cast<int>(value)); }

// Validity of eight points in 16-bit halves: subtracting each point's halves
// from 0x0010 and 0xD7FF sends the surrogates to 0xF800..0xFFFF in the low
// half, so a valid point (below U+D800, or U+E000 to U+10FFFF) and no other
// becomes 0..0x10F7FF as one unsigned number.
constexpr uint32_t kValidityBase = 0x0010D7FF;
constexpr uint32_t kValidityLimit = 0x0010F7FF;

KQZ_AVX2 inline __m256i Validity(__m256i v) { return _mm256_sub_epi16(Lanes(kValidityBase), v); }

KQZ_AVX2 inline bool AllValid(__m256i largest) {
  const __m256i limit = Lanes(kValidityLimit);
  const __m256i over = _mm256_xor_si256(_mm256_max_epu32(largest, limit), limit);
  return _mm256_testz_si256(over, over) != 0;
}

// Eight valid points packed: their units side by side in each half, and the
// row that says how many.
struct PackedEight {
  __m256i units;
  unsigned astral;  // bit i: lane i
  const CompactionRow *row;
};

// Both surrogates of every lane at once: v << 6 holds v >> 10 in its high half
// and the low ten bits, times 64, in its low half; the unsigned high multiply
// by 0xFFFF and by 0x400 leaves (v >> 10) - 1 and v & 0x3FF, and the addition
// makes them 0xD800 + ((v - 0x10000) >> 10) and 0xDC00 + (v & 0x3FF).
KQZ_AVX2 inline PackedEight PackEight(__m256i v) {
  const __m256i astral = _mm256_cmpgt_epi32(v, Lanes(0xFFFF));
  const __m256i pair =
      _mm256_add_epi16(_mm256_mulhi_epu16(_mm256_slli_epi32(v, 6), Lanes(0xFFFF0400)), Lanes(0xD7C1DC00));
  const __m256i lanes = _mm256_blendv_epi8(v, pair, astral);
  const auto mask = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(astral)));
  const CompactionRow *row = &kCompaction.rows[mask];
  return {_mm256_shuffle_epi8(lanes, _mm256_load_si256(reinterpret_cast<const __m256i *>(row->halves))), mask,
          row};
}

// Writes up to 16 units at `at` (each 16-byte store stays within two units a
// point of the step's start); returns the end of the step's own.
KQZ_AVX2 inline uint16_t *StoreEight(const PackedEight &p, uint16_t *at) {
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at), _mm256_castsi256_si128(p.units));
  _mm_storeu_si128(reinterpret_cast<__m128i *>(at + p.row->firstUnits), _mm256_extracti128_si256(p.units, 1));
  return at + p.row->units;
}

// Sixty-four points a block: one validity test, then either all plain BMP
// (narrowed by saturating packs, exact below 0x10000) or four packing steps.
// A block holding a lone surrogate or a point past U+10FFFF goes point by
// point.
constexpr size_t kAvx2Block = 64;

KQZ_AVX2 size_t ConvertAvx2(const unsigned char *bytes, size_t points, uint16_t *out) {
  uint16_t *at = out;
  const unsigned char *const blocksEnd = bytes + 4 * (points - points % kAvx2Block);
  for (const unsigned char *block = bytes; block != blocksEnd; block += 4 * kAvx2Block) {
    const auto *in = reinterpret_cast<const __m256i *>(block);
    __m256i v[kAvx2Block / 8];
    v[0] = _mm256_loadu_si256(in);
    __m256i largest = Validity(v[0]);
    __m256i any = v[0];
#pragma GCC unroll 8
    for (size_t k = 1; k < kAvx2Block / 8; ++k) {
      v[k] = _mm256_loadu_si256(in + k);
      largest = _mm256_max_epu32(largest, Validity(v[k]));
      any = _mm256_or_si256(any, v[k]);
    }
    if (!AllValid(largest)) {
      at += PutPoints(block, kAvx2Block, at);
      continue;
    }
    if (_mm256_testz_si256(any, Lanes(0xFFFF0000))) {
      // packus interleaves the 128-bit halves; the permute puts them in order.
#pragma GCC unroll 4
      for (size_t k = 0; k < kAvx2Block / 8; k += 2, at += 16) {
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(at),
                            _mm256_permute4x64_epi64(_mm256_packus_epi32(v[k], v[k + 1]), 0xD8));
      }
      continue;
    }
#pragma GCC unroll 8
    for (size_t k = 0; k < kAvx2Block / 8; ++k) at = StoreEight(PackEight(v[k]), at);
  }
  size_t i = points - points % kAvx2Block;
  for (; i + 8 <= points; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 4 * i));
    at = AllValid(Validity(v)) ? StoreEight(PackEight(v), at) : at + PutPoints(bytes + 4 * i, 8, at);
  }
  const size_t left = points - i;
  if (left != 0 && points >= 8) {
    // The last eight points, the first 8 - left of them done already: their
    // units are written again, the same, from where they began.
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 4 * (points - 8)));
    if (AllValid(Validity(v))) {
      const PackedEight p = PackEight(v);
      const unsigned doneLanes = (1u << (8 - left)) - 1;
      const size_t doneUnits = kCompaction.rows[p.astral & doneLanes].units - left;
      at = StoreEight(p, at - doneUnits);
      i = points;
    }
  }
  at += PutPoints(bytes + 4 * i, points - i, at);
  *at = 0;
  return static_cast<size_t>(at - out);
}
#endif

#if defined(__aarch64__)
// Four lanes a step with the half table; NEON has no movemask, so the
// pattern is the sum of each astral lane's bit.
struct NeonRow {
  HalfCompaction shuffle;
  uint8_t units;
};

struct NeonTable {
  NeonRow rows[16];
};

constexpr NeonTable MakeNeonTable() {
  NeonTable t{};
  for (unsigned m = 0; m < 16; ++m) t.rows[m] = {MakeHalfCompaction(m), static_cast<uint8_t>(UnitsOfHalf(m))};
  return t;
}

constexpr NeonTable kNeonCompaction = MakeNeonTable();

// The same validity as the AVX2 steps: a valid point, and no other, becomes
// 0..0x10F7FF once its halves are subtracted from 0x0010 and 0xD7FF.
inline uint32x4_t NeonValidity(uint32x4_t v) {
  return vreinterpretq_u32_u16(
      vsubq_u16(vreinterpretq_u16_u32(vdupq_n_u32(0x0010D7FF)), vreinterpretq_u16_u32(v)));
}

inline uint32x4_t LoadFour(const unsigned char *bytes) { return vreinterpretq_u32_u8(vld1q_u8(bytes)); }

// Four valid points: up to 8 units at `at` (one 16-byte store, within two
// units a point of the step's start); returns the end of the step's own.
inline uint16_t *PutFourNeon(uint32x4_t v, uint16_t *at) {
  const uint32x4_t astral = vcgtq_u32(v, vdupq_n_u32(0xFFFF));
  const uint32x4_t high = vaddq_u32(vshrq_n_u32(v, 10), vdupq_n_u32(0xD7C0));
  const uint32x4_t low = vorrq_u32(vandq_u32(v, vdupq_n_u32(0x3FF)), vdupq_n_u32(0xDC00));
  const uint32x4_t lanes = vbslq_u32(astral, vsliq_n_u32(low, high, 16), v);
  const uint32x4_t laneBits = {1, 2, 4, 8};
  const NeonRow &row = kNeonCompaction.rows[vaddvq_u32(vandq_u32(astral, laneBits))];
  vst1q_u8(reinterpret_cast<uint8_t *>(at),
           vqtbl1q_u8(vreinterpretq_u8_u32(lanes), vld1q_u8(row.shuffle.shuffle)));
  return at + row.units;
}

// Sixteen points a block: one validity test, then all plain BMP narrowed, or
// four steps; a block with a lone surrogate or a point past U+10FFFF goes
// point by point.
constexpr size_t kNeonBlock = 16;

size_t ConvertNeon(const unsigned char *bytes, size_t points, uint16_t *out) {
  uint16_t *at = out;
  size_t i = 0;
  for (; i + kNeonBlock <= points; i += kNeonBlock) {
    const unsigned char *block = bytes + 4 * i;
    const uint32x4_t v0 = LoadFour(block), v1 = LoadFour(block + 16);
    const uint32x4_t v2 = LoadFour(block + 32), v3 = LoadFour(block + 48);
    const uint32x4_t largest = vmaxq_u32(vmaxq_u32(NeonValidity(v0), NeonValidity(v1)),
                                         vmaxq_u32(NeonValidity(v2), NeonValidity(v3)));
    if (vmaxvq_u32(largest) > 0x0010F7FF) {
      at += PutPoints(block, kNeonBlock, at);
      continue;
    }
    if (vmaxvq_u32(vorrq_u32(vorrq_u32(v0, v1), vorrq_u32(v2, v3))) <= 0xFFFF) {
      vst1q_u16(at, vcombine_u16(vmovn_u32(v0), vmovn_u32(v1)));
      vst1q_u16(at + 8, vcombine_u16(vmovn_u32(v2), vmovn_u32(v3)));
      at += kNeonBlock;
      continue;
    }
    at = PutFourNeon(v0, at);
    at = PutFourNeon(v1, at);
    at = PutFourNeon(v2, at);
    at = PutFourNeon(v3, at);
  }
  for (; i + 4 <= points; i += 4) {
    const uint32x4_t v = LoadFour(bytes + 4 * i);
    at =
        vmaxvq_u32(NeonValidity(v)) <= 0x0010F7FF ? PutFourNeon(v, at) : at + PutPoints(bytes + 4 * i, 4, at);
  }
  at += PutPoints(bytes + 4 * i, points - i, at);
  *at = 0;
  return static_cast<size_t>(at - out);
}
#endif

std::vector<Utf32Conversion> SupportedConversions() {
  std::vector<Utf32Conversion> conversions;
#if defined(__x86_64__)
  if (platform::HasAvx2()) conversions.push_back({"avx2", ConvertAvx2});
#endif
#if defined(__aarch64__)
  conversions.push_back({"neon", ConvertNeon});
#endif
  conversions.push_back({"plain_blocks", ConvertPlainBlocks});
  conversions.push_back({"scalar", ConvertScalar});
  return conversions;
}

}  // namespace

const std::vector<Utf32Conversion> &Utf32Conversions() {
  static const std::vector<Utf32Conversion> conversions = SupportedConversions();
  return conversions;
}

namespace {
// Chosen when the library loads (nothing converts text before that), so a
// call pays no guard.
const auto gFastestConversion = Utf32Conversions().front().convert;
}  // namespace

size_t ConvertUTF32ToUTF16(const unsigned char *bytes, size_t points, uint16_t *out) {
  return gFastestConversion(bytes, points, out);
}

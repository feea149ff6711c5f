// ASCII test (block-wise, vector-wide) and UTF-32 to UTF-16 conversion.
#include "bridge/unicode_conversion.h"

#include <cstring>

#include "platform/cpu_features.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr uint64_t kHighBits = 0x8080808080808080ull;
// Bytes OR-ed together before one test: few branches, and the pass still
// stops within a block of the first high byte.
constexpr size_t kBlockBytes = 256;

// Portable: 64-bit words.
size_t ScanBlocksWords(const unsigned char *bytes, size_t count) {
  size_t i = 0;
  for (; i + kBlockBytes <= count; i += kBlockBytes) {
    uint64_t any = 0;
    for (size_t k = 0; k < kBlockBytes; k += sizeof(uint64_t)) {
      uint64_t word;
      std::memcpy(&word, bytes + i + k, sizeof word);
      any |= word;
    }
    if ((any & kHighBits) != 0) break;
  }
  return i;
}

#if defined(__x86_64__)
// Sixteen vectors into four accumulators, so the loads are not one chain.
size_t ScanBlocksSse2(const unsigned char *bytes, size_t count) {
  size_t i = 0;
  for (; i + kBlockBytes <= count; i += kBlockBytes) {
    const auto *v = reinterpret_cast<const __m128i *>(bytes + i);
    __m128i a = _mm_loadu_si128(v + 0), b = _mm_loadu_si128(v + 1);
    __m128i c = _mm_loadu_si128(v + 2), d = _mm_loadu_si128(v + 3);
    for (size_t k = 4; k < kBlockBytes / sizeof(__m128i); k += 4) {
      a = _mm_or_si128(a, _mm_loadu_si128(v + k + 0));
      b = _mm_or_si128(b, _mm_loadu_si128(v + k + 1));
      c = _mm_or_si128(c, _mm_loadu_si128(v + k + 2));
      d = _mm_or_si128(d, _mm_loadu_si128(v + k + 3));
    }
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(a, b), _mm_or_si128(c, d))) != 0) break;
  }
  return i;
}

// The same with 32-byte vectors, for processors that have them.
__attribute__((target("avx2"))) size_t ScanBlocksAvx2(const unsigned char *bytes, size_t count) {
  size_t i = 0;
  for (; i + kBlockBytes <= count; i += kBlockBytes) {
    const auto *v = reinterpret_cast<const __m256i *>(bytes + i);
    const __m256i a = _mm256_or_si256(_mm256_loadu_si256(v + 0), _mm256_loadu_si256(v + 1));
    const __m256i b = _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3));
    const __m256i c = _mm256_or_si256(_mm256_loadu_si256(v + 4), _mm256_loadu_si256(v + 5));
    const __m256i d = _mm256_or_si256(_mm256_loadu_si256(v + 6), _mm256_loadu_si256(v + 7));
    if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(a, b), _mm256_or_si256(c, d))) != 0) break;
  }
  return i;
}
#endif

// Fastest first.
std::vector<AsciiBlockScan> SupportedScans() {
  std::vector<AsciiBlockScan> scans;
#if defined(__x86_64__)
  if (platform::HasAvx2()) scans.push_back({"avx2", ScanBlocksAvx2});
  scans.push_back({"sse2", ScanBlocksSse2});
#endif
  scans.push_back({"words", ScanBlocksWords});
  return scans;
}

}  // namespace

const std::vector<AsciiBlockScan> &AsciiBlockScans() {
  static const std::vector<AsciiBlockScan> scans = SupportedScans();
  return scans;
}

bool IsAllASCIIWith(const AsciiBlockScan &scan, const unsigned char *bytes, size_t count) {
  size_t i = scan.scanBlocks(bytes, count);
  if (i + kBlockBytes <= count) return false;  // stopped at a block with a high byte
  // The tail, shorter than a block: words, then single bytes.
  uint64_t any = 0;
  for (; i + sizeof(uint64_t) <= count; i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    any |= word;
  }
  for (; i < count; ++i) any |= bytes[i];
  return (any & kHighBits) == 0;
}

bool IsAllASCII(const unsigned char *bytes, size_t count) {
  static const AsciiBlockScan fastest = AsciiBlockScans().front();
  return IsAllASCIIWith(fastest, bytes, count);
}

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

size_t ConvertScalar(const unsigned char *bytes, size_t points, uint16_t *out) {
  size_t units = 0;
  for (size_t i = 0; i < points; ++i) units += PutPoint(PointAt(bytes + 4 * i), out + units);
  out[units] = 0;
  return units;
}

#if defined(__x86_64__)
// For each pattern of astral lanes among four 32-bit lanes (bit i: lane i), the byte
// shuffle that packs the lanes' units side by side: one unit of a BMP lane,
// two of an astral one; the bytes after them are zero (index 0x80).
struct alignas(16) Compaction {
  int8_t bytes[16];
  int8_t units;
};
constexpr Compaction MakeCompaction(int astral) {
  Compaction c{};
  int at = 0;
  for (int lane = 0; lane < 4; ++lane) {
    const int unitsOfLane = (astral >> lane) & 1 ? 2 : 1;
    for (int unit = 0; unit < unitsOfLane; ++unit) {
      c.bytes[at++] = static_cast<int8_t>(4 * lane + 2 * unit);
      c.bytes[at++] = static_cast<int8_t>(4 * lane + 2 * unit + 1);
    }
  }
  c.units = static_cast<int8_t>(at / 2);
  for (; at < 16; ++at) c.bytes[at] = static_cast<int8_t>(0x80);
  return c;
}
constexpr Compaction kCompactions[16] = {
    MakeCompaction(0),  MakeCompaction(1),  MakeCompaction(2),  MakeCompaction(3),
    MakeCompaction(4),  MakeCompaction(5),  MakeCompaction(6),  MakeCompaction(7),
    MakeCompaction(8),  MakeCompaction(9),  MakeCompaction(10), MakeCompaction(11),
    MakeCompaction(12), MakeCompaction(13), MakeCompaction(14), MakeCompaction(15),
};

// Eight points a step, without a branch per point: each 32-bit lane becomes
// its unit (BMP) or its surrogate pair (astral), then a byte shuffle per
// half packs the four lanes' units side by side. A step holding a lone
// surrogate or a point past 0x10FFFF, which change the count of units in
// other ways, is done point by point. Each 16-byte store may write up to
// eight units; the buffer has room for two per point, so the stores stay
// inside it, and the units past a step's own are zero.
__attribute__((target("avx2"))) size_t ConvertAvx2(const unsigned char *bytes, size_t points, uint16_t *out) {
  // AVX2 has signed compares only: offsetting both sides by 2^31 makes them unsigned.
  const __m256i offset = _mm256_set1_epi32(INT32_MIN);
  const __m256i astralLimit = _mm256_set1_epi32(0x100000 ^ INT32_MIN);
  const __m256i surrogateLimit = _mm256_set1_epi32(0x800 ^ INT32_MIN);
  const __m256i lastPoint = _mm256_set1_epi32(0x10FFFF ^ INT32_MIN);
  size_t units = 0;
  size_t i = 0;
  for (; i + 8 <= points; i += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(bytes + 4 * i));
    const __m256i surrogate = _mm256_cmpgt_epi32(
        surrogateLimit, _mm256_xor_si256(_mm256_sub_epi32(v, _mm256_set1_epi32(0xD800)), offset));
    const __m256i tooLarge = _mm256_cmpgt_epi32(_mm256_xor_si256(v, offset), lastPoint);
    if (!_mm256_testz_si256(_mm256_or_si256(surrogate, tooLarge), _mm256_or_si256(surrogate, tooLarge))) {
      for (size_t k = i; k < i + 8; ++k) units += PutPoint(PointAt(bytes + 4 * k), out + units);
      continue;
    }
    const __m256i beyondBMP = _mm256_sub_epi32(v, _mm256_set1_epi32(0x10000));
    const __m256i astral = _mm256_cmpgt_epi32(astralLimit, _mm256_xor_si256(beyondBMP, offset));
    const __m256i high = _mm256_add_epi32(_mm256_srli_epi32(beyondBMP, 10), _mm256_set1_epi32(0xD800));
    const __m256i low =
        _mm256_add_epi32(_mm256_and_si256(beyondBMP, _mm256_set1_epi32(0x3FF)), _mm256_set1_epi32(0xDC00));
    const __m256i pair = _mm256_or_si256(high, _mm256_slli_epi32(low, 16));
    const __m256i lanes = _mm256_blendv_epi8(v, pair, astral);
    const int mask = _mm256_movemask_ps(_mm256_castsi256_ps(astral));
    const Compaction &first = kCompactions[mask & 15];
    const Compaction &second = kCompactions[mask >> 4];
    const __m256i shuffle = _mm256_inserti128_si256(
        _mm256_castsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i *>(first.bytes))),
        _mm_load_si128(reinterpret_cast<const __m128i *>(second.bytes)), 1);
    const __m256i packed = _mm256_shuffle_epi8(lanes, shuffle);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + units), _mm256_castsi256_si128(packed));
    units += static_cast<size_t>(first.units);
    _mm_storeu_si128(reinterpret_cast<__m128i *>(out + units), _mm256_extracti128_si256(packed, 1));
    units += static_cast<size_t>(second.units);
  }
  for (; i < points; ++i) units += PutPoint(PointAt(bytes + 4 * i), out + units);
  out[units] = 0;
  return units;
}
#endif

std::vector<Utf32Conversion> SupportedConversions() {
  std::vector<Utf32Conversion> conversions;
#if defined(__x86_64__)
  if (platform::HasAvx2()) conversions.push_back({"avx2", ConvertAvx2});
#endif
  conversions.push_back({"scalar", ConvertScalar});
  return conversions;
}

}  // namespace

const std::vector<Utf32Conversion> &Utf32Conversions() {
  static const std::vector<Utf32Conversion> conversions = SupportedConversions();
  return conversions;
}

size_t ConvertUTF32ToUTF16(const unsigned char *bytes, size_t points, uint16_t *out) {
  static const auto fastest = Utf32Conversions().front().convert;
  return fastest(bytes, points, out);
}

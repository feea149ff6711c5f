// The ASCII test, block-wise and vector-wide.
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

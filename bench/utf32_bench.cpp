// UTF-32 to UTF-16 on hosts older than 2013.0: REALBuildUnicodeString's own
// conversion against ICU's u_strFromUTF32 on the same mixed BMP and astral
// text, and the allocations the plug-in makes per call.
#include <benchmark/benchmark.h>
#include <unicode/ustring.h>

#include <cstring>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/bench_host.h"
#include "bridge/build_string.h"
#include "platform/host_encodings.h"

namespace {

// Converts UTF-32 itself, and builds UTF-16 with the encoding service.
constexpr double kHostBefore2013 = 2012.5;

// Three of every eight points are astral (two UTF-16 units each).
std::vector<UChar32> MixedText(size_t bytes) {
  static const UChar32 kPattern[] = {0x41, 0x4E2D, 0x1F600, 0xE9, 0x10437, 0x3042, 0x62, 0x1F680};
  std::vector<UChar32> points(bytes / sizeof(UChar32));
  for (size_t i = 0; i < points.size(); ++i) points[i] = kPattern[i % 8];
  return points;
}

size_t Utf16Units(const std::vector<UChar32> &points) {
  size_t units = 0;
  for (UChar32 c : points) units += c > 0xFFFF ? 2 : 1;
  return units;
}

void BM_Utf32_Plugin(benchmark::State &state) {
  benchhost::Install(kHostBefore2013);
  const auto bytes = static_cast<size_t>(state.range(0));
  const std::vector<UChar32> text = MixedText(bytes);
  const alloccount::Window window;
  for (auto _ : state) {
    REALstring s = REALBuildUnicodeString(text.data(), static_cast<int64_t>(bytes), kUTF32Encoding);
    benchmark::DoNotOptimize(s);
  }
  const long allocations = window.Count();
  const benchhost::BuildLog &log = benchhost::Builds();
  if (log.lastEncoding != kUTF8Encoding) state.SkipWithError("the result is not a UTF-8 string");
  if (log.lastLength != static_cast<int32_t>(2 * Utf16Units(text)))
    state.SkipWithError("the UTF-16 text has the wrong length");
  state.counters["allocs_per_call"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(state.iterations()));
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_Utf32_ICU(benchmark::State &state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  const std::vector<UChar32> text = MixedText(bytes);
  std::vector<UChar> units(2 * text.size() + 1);
  for (auto _ : state) {
    int32_t length = 0;
    UErrorCode error = U_ZERO_ERROR;
    u_strFromUTF32(units.data(), static_cast<int32_t>(units.size()), &length, text.data(),
                   static_cast<int32_t>(text.size()), &error);
    benchmark::DoNotOptimize(units.data());
    benchmark::DoNotOptimize(length);
    if (U_FAILURE(error)) {
      state.SkipWithError("ICU refused the text");
      break;
    }
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: the same UTF-16 output copied into place.
void BM_Utf32_Copy(benchmark::State &state) {
  const auto bytes = static_cast<size_t>(state.range(0));
  const std::vector<UChar32> text = MixedText(bytes);
  int32_t length = 0;
  UErrorCode error = U_ZERO_ERROR;
  std::vector<UChar> made(2 * text.size() + 1);
  u_strFromUTF32(made.data(), static_cast<int32_t>(made.size()), &length, text.data(),
                 static_cast<int32_t>(text.size()), &error);
  made.resize(static_cast<size_t>(length));
  std::vector<UChar> units(made.size());
  for (auto _ : state) {
    std::memcpy(units.data(), made.data(), made.size() * sizeof(UChar));
    benchmark::DoNotOptimize(units.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

// 796 bytes is the largest input of the stack buffer, 800 the smallest of the heap one.
#define KQZ_UTF32_SIZES ->Arg(796)->Arg(800)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20)
BENCHMARK(BM_Utf32_Plugin) KQZ_UTF32_SIZES;
BENCHMARK(BM_Utf32_ICU) KQZ_UTF32_SIZES;
BENCHMARK(BM_Utf32_Copy) KQZ_UTF32_SIZES;

// Host string to CFString: the plug-in's byte path against
// CFStringCreateWithBytes alone on the same bytes.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_host.h"
#include "bridge/string_to_cf.h"
#include "platform/host_encodings.h"

namespace {

constexpr CFStringEncoding kMacRoman = 0;

// Path-like Mac Roman text of `size` bytes with a non-ASCII byte now and
// then, so CoreFoundation decodes rather than copies.
std::string MacRomanText(size_t size) {
  static const char kPattern[] =
      "/Users/kqz/Library/Caches/B\x8A"
      "ndel/Contents/Resources/";
  std::string text;
  while (text.size() < size) text += kPattern;
  text.resize(size);
  return text;
}

// A string of unknown encoding goes straight to the byte path: the host is
// not asked to convert, the bytes are read in place under a lock.
void BM_StringToCF_BytePath(benchmark::State &state) {
  benchhost::Install(2020.0);
  const std::string text = MacRomanText(static_cast<size_t>(state.range(0)));
  benchhost::String s{text.data(), static_cast<int64_t>(text.size()), kUnknownEncoding};
  for (auto _ : state) {
    CFStringRef cf = RBString2CFString(benchhost::AsHandle(s));
    if (cf == nullptr) {
      state.SkipWithError("RBString2CFString gave null");
      break;
    }
    benchmark::DoNotOptimize(cf);
    CFRelease(cf);
  }
  if (s.locks != 1) state.SkipWithError("the byte path left a lock behind");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_StringToCF_CFAlone(benchmark::State &state) {
  const std::string text = MacRomanText(static_cast<size_t>(state.range(0)));
  const auto *bytes = reinterpret_cast<const UInt8 *>(text.data());
  const auto count = static_cast<CFIndex>(text.size());
  for (auto _ : state) {
    CFStringRef cf = CFStringCreateWithBytes(nullptr, bytes, count, kMacRoman, true);
    benchmark::DoNotOptimize(cf);
    CFRelease(cf);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_StringToCF_BytePath)->Arg(32)->Arg(256)->Arg(4096);
BENCHMARK(BM_StringToCF_CFAlone)->Arg(32)->Arg(256)->Arg(4096);

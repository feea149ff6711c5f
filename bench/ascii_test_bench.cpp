// The ASCII test of REALBuildUnicodeString against memchr over the same
// all-ASCII buffer: both read every byte once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bench/bench_host.h"
#include "bridge/build_string.h"
#include "bridge/unicode_conversion.h"
#include "platform/host_encodings.h"

namespace {

std::vector<char> AsciiBuffer(size_t size) {
  std::vector<char> buffer(size);
  for (size_t i = 0; i < size; ++i) buffer[i] = static_cast<char>(' ' + i % 95);
  return buffer;
}

// Mac Roman text that is all ASCII: the test reads every byte, then the
// string is built as ASCII by a build service that does nothing.
void BM_AsciiTest_Build(benchmark::State &state) {
  benchhost::Install(2020.0);
  const std::vector<char> buffer = AsciiBuffer(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    REALstring s = REALBuildUnicodeString(buffer.data(), state.range(0), kMacRomanEncoding);
    benchmark::DoNotOptimize(s);
  }
  const benchhost::BuildLog &log = benchhost::Builds();
  if (log.lastEncoding != kASCIIEncoding || log.lastLength != state.range(0))
    state.SkipWithError("the text was not built as ASCII in full");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The test alone, as the bridge exposes it.
void BM_AsciiTest_Direct(benchmark::State &state) {
  const std::vector<char> buffer = AsciiBuffer(static_cast<size_t>(state.range(0)));
  const auto *bytes = reinterpret_cast<const unsigned char *>(buffer.data());
  for (auto _ : state) {
    const bool ascii = IsAllASCII(bytes, buffer.size());
    if (!ascii) {
      state.SkipWithError("ASCII text failed the test");
      break;
    }
    benchmark::DoNotOptimize(ascii);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_AsciiTest_Memchr(benchmark::State &state) {
  const std::vector<char> buffer = AsciiBuffer(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    const void *found = std::memchr(buffer.data(), 0x80, buffer.size());
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0));
}

}  // namespace

BENCHMARK(BM_AsciiTest_Build)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_AsciiTest_Direct)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);
BENCHMARK(BM_AsciiTest_Memchr)->Arg(4 << 10)->Arg(64 << 10)->Arg(1 << 20);

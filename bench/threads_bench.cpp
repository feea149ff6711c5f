// One bundle shared by many threads: LocalizedString, Identifier and
// GetValueForInfoDictionaryKey at 1 and 8 threads, beside a pure-compute
// control that shows how far the machine itself lets 8 threads scale. The
// ratio is items per second at 8 threads against 1 thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bundle/bundle_methods.h"

namespace {

// The bundle and the host objects every thread passes in, made once.
struct Shared {
  REALobject bundle = nullptr;
  REALobject key = nullptr;      // a key of the string table
  REALobject infoKey = nullptr;  // a key of the info dictionary
};

CFStringRef Text(const char *text) { return CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8); }

const Shared &TheShared() {
  static const Shared shared = [] {
    benchhost::Install(2020.0);
    const std::string path = benchtree::RootPath() + "/Threads.bundle";
    benchtree::WriteFile(path + "/Contents/Info.plist", benchtree::InfoPlist("com.kqz.bench.threads"));
    std::string table;
    for (int i = 0; i < 100; ++i)
      table += "\"key." + std::to_string(i) + "\" = \"Value " + std::to_string(i) + "\";\n";
    benchtree::WriteFile(path + "/Contents/Resources/en.lproj/Localizable.strings", table);
    CFURLRef url = benchtree::CopyDirectoryURL(path);
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    CFRelease(url);
    Shared made;
    made.bundle = benchhost::NewWrapper(bundle);
    CFRelease(bundle);
    for (auto [object, text] : {std::pair{&made.key, "key.50"}, std::pair{&made.infoKey, "CFBundleName"}}) {
      CFStringRef string = Text(text);
      *object = benchhost::NewWrapper(string);
      CFRelease(string);
    }
    return made;
  }();
  return shared;
}

// Runs `call` once per iteration; a nil answer is an error.
template <typename Call>
void RunShared(benchmark::State &state, Call call) {
  const Shared &shared = TheShared();
  for (auto _ : state) {
    REALobject result = call(shared);
    if (result == nullptr) {
      state.SkipWithError("no answer");
      break;
    }
    benchhost::Unlock(result);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_Threads_LocalizedString(benchmark::State &state) {
  RunShared(state, [](const Shared &s) { return getCFBundleCopyLocalizedString2(s.bundle, s.key); });
}
void BM_Threads_Identifier(benchmark::State &state) {
  RunShared(state, [](const Shared &s) { return bundleID(s.bundle); });
}
void BM_Threads_InfoValue(benchmark::State &state) {
  RunShared(state, [](const Shared &s) { return GetValueForInfoDictionaryKey(s.bundle, s.infoKey); });
}

// The floor the calls above share: each wrapper made for a shared answer
// retains it and releases it when it goes, so every thread writes the
// answer's retain count (LocalizedString twice: its +1 copy too).
void BM_Threads_SharedRetain(benchmark::State &state) {
  static CFStringRef const shared = Text("shared");
  for (auto _ : state) {
    CFRetain(shared);
    CFRelease(shared);
  }
  state.SetItemsProcessed(state.iterations());
}

// Work that touches nothing shared: what the machine gives 8 threads.
void BM_Threads_Compute(benchmark::State &state) {
  uint64_t seed = static_cast<uint64_t>(state.thread_index()) + 1;
  for (auto _ : state) {
    for (int i = 0; i < 64; ++i) seed = seed * 6364136223846793005u + 1442695040888963407u;
    benchmark::DoNotOptimize(seed);
  }
  state.SetItemsProcessed(state.iterations());
}

// Made before the threads start, so no thread times the set-up.
void SetUp(const benchmark::State &) { TheShared(); }

}  // namespace

BENCHMARK(BM_Threads_LocalizedString)->Setup(SetUp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Threads_Identifier)->Setup(SetUp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Threads_InfoValue)->Setup(SetUp)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Threads_SharedRetain)->Threads(1)->Threads(8)->UseRealTime();
BENCHMARK(BM_Threads_Compute)->Threads(1)->Threads(8)->UseRealTime();

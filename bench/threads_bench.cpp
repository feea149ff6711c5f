// One bundle shared by many threads: LocalizedString, Identifier and
// GetValueForInfoDictionaryKey at 1 and 8 threads. The ratio is items per
// second at 8 threads against 1 thread. Beside each call:
// - the same call with an answer of each thread's own (its own key, or for
//   Identifier its own bundle): what the plug-in, the stand-in and the host
//   give 8 threads once the one shared answer is out of the way;
// - the framework's floor: a retain and release of one shared object, back to
//   back and spaced by private work as in a call;
// - the control: pure compute, what the machine gives 8 threads.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bundle/bundle_methods.h"

namespace {

constexpr int kMaxThreads = 8;
// Rounds of private work in half a call's length (see SharedRetainSpaced).
constexpr int kCallHalfSteps = 40;

// The bundle and the host objects every thread passes in, made once; the
// *Own entries hold one for each thread index.
struct Shared {
  REALobject bundle = nullptr;
  REALobject key = nullptr;             // a key of the string table
  REALobject infoKey = nullptr;         // a key of the info dictionary
  std::vector<REALobject> ownKeys;      // "key.<thread>"
  std::vector<REALobject> ownInfoKeys;  // "KQZThread<thread>", each its own value
  std::vector<REALobject> ownBundles;   // a bundle of each thread, its identifier its own
};

CFStringRef Text(const std::string &text) {
  return CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingUTF8);
}

REALobject WrapText(const std::string &text) {
  CFStringRef string = Text(text);
  REALobject object = benchhost::NewWrapper(string);
  CFRelease(string);
  return object;
}

// A bundle at `path` with its info file and a table of 100 strings, wrapped.
REALobject MakeBundle(const std::string &path, const std::string &identifier) {
  std::string info = benchtree::InfoPlist(identifier);
  std::string threadKeys;
  for (int i = 0; i < kMaxThreads; ++i)
    threadKeys += "\t<key>KQZThread" + std::to_string(i) + "</key>\n\t<string>Thread " + std::to_string(i) +
                  "</string>\n";
  info.insert(info.find("<dict>\n") + 7, threadKeys);
  benchtree::WriteFile(path + "/Contents/Info.plist", info);
  std::string table;
  for (int i = 0; i < 100; ++i)
    table += "\"key." + std::to_string(i) + "\" = \"Value " + std::to_string(i) + "\";\n";
  benchtree::WriteFile(path + "/Contents/Resources/en.lproj/Localizable.strings", table);
  CFURLRef url = benchtree::CopyDirectoryURL(path);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  REALobject object = benchhost::NewWrapper(bundle);
  CFRelease(bundle);
  return object;
}

const Shared &TheShared() {
  static const Shared shared = [] {
    benchhost::Install(2020.0);
    Shared made;
    made.bundle = MakeBundle(benchtree::RootPath() + "/Threads.bundle", "com.kqz.bench.threads");
    made.key = WrapText("key.50");
    made.infoKey = WrapText("CFBundleName");
    for (int i = 0; i < kMaxThreads; ++i) {
      const std::string n = std::to_string(i);
      made.ownKeys.push_back(WrapText("key." + n));
      made.ownInfoKeys.push_back(WrapText("KQZThread" + n));
      made.ownBundles.push_back(
          MakeBundle(benchtree::RootPath() + "/Threads" + n + ".bundle", "com.kqz.bench.threads." + n));
    }
    return made;
  }();
  return shared;
}

// Runs `call` once per iteration; a nil answer, or a first answer of another
// text than `expected(thread)`, is an error.
template <typename Call, typename Expected>
void RunShared(benchmark::State &state, Call call, Expected expected) {
  const Shared &shared = TheShared();
  const auto thread = static_cast<size_t>(state.thread_index());
  REALobject first = call(shared, thread);
  CFStringRef text = Text(expected(thread));
  const bool right = first != nullptr && CFEqual(benchhost::RefOf(first), text);
  CFRelease(text);
  benchhost::Unlock(first);
  if (!right) {
    state.SkipWithError("wrong answer");
    return;
  }
  for (auto _ : state) {
    REALobject result = call(shared, thread);
    if (result == nullptr) {
      state.SkipWithError("no answer");
      break;
    }
    benchhost::Unlock(result);
  }
  state.SetItemsProcessed(state.iterations());
}

std::string Numbered(const char *prefix, size_t n) { return prefix + std::to_string(n); }

void BM_Threads_LocalizedString(benchmark::State &state) {
  RunShared(
      state, [](const Shared &s, size_t) { return getCFBundleCopyLocalizedString2(s.bundle, s.key); },
      [](size_t) { return std::string("Value 50"); });
}
void BM_Threads_Identifier(benchmark::State &state) {
  RunShared(
      state, [](const Shared &s, size_t) { return bundleID(s.bundle); },
      [](size_t) { return std::string("com.kqz.bench.threads"); });
}
void BM_Threads_InfoValue(benchmark::State &state) {
  RunShared(
      state, [](const Shared &s, size_t) { return GetValueForInfoDictionaryKey(s.bundle, s.infoKey); },
      [](size_t) { return std::string("Bench App"); });
}

// The same calls, each thread asking for an answer of its own: the shared
// bundle, its tables and the host are shared still, the answer's line is not.
void BM_Threads_LocalizedStringOwnAnswer(benchmark::State &state) {
  RunShared(
      state,
      [](const Shared &s, size_t t) { return getCFBundleCopyLocalizedString2(s.bundle, s.ownKeys[t]); },
      [](size_t t) { return Numbered("Value ", t); });
}
void BM_Threads_IdentifierOwnAnswer(benchmark::State &state) {
  RunShared(
      state, [](const Shared &s, size_t t) { return bundleID(s.ownBundles[t]); },
      [](size_t t) { return Numbered("com.kqz.bench.threads.", t); });
}
void BM_Threads_InfoValueOwnAnswer(benchmark::State &state) {
  RunShared(
      state,
      [](const Shared &s, size_t t) { return GetValueForInfoDictionaryKey(s.bundle, s.ownInfoKeys[t]); },
      [](size_t t) { return Numbered("Thread ", t); });
}

// Private work of about the length of a call's own steps: `steps` rounds of
// a linear congruential generator.
inline uint64_t Work(uint64_t seed, int steps) {
  for (int i = 0; i < steps; ++i) seed = seed * 6364136223846793005u + 1442695040888963407u;
  benchmark::DoNotOptimize(seed);
  return seed;
}

CFStringRef SharedObject() {
  static CFStringRef const shared = Text("shared");
  return shared;
}

// The floor the calls above share: each wrapper made for a shared answer
// retains it and releases it when it goes, so every thread writes the
// answer's retain count. Back to back: the most retain and release pairs
// the one line lets through.
void BM_Threads_SharedRetain(benchmark::State &state) {
  CFStringRef shared = SharedObject();
  for (auto _ : state) {
    CFRetain(shared);
    CFRelease(shared);
  }
  state.SetItemsProcessed(state.iterations());
}

// The same pair spaced as in a call: the retain, the rest of the call, the
// release, the next call's look-up, each half `state.range(0)` rounds of
// private work. What the framework's own writes let a call of that length
// scale to: 40 rounds a half take about as long as the calls above, the
// longer ones show how long a call must be before they stop mattering.
void BM_Threads_SharedRetainSpaced(benchmark::State &state) {
  CFStringRef shared = SharedObject();
  const auto half = static_cast<int>(state.range(0));
  uint64_t seed = static_cast<uint64_t>(state.thread_index()) + 1;
  for (auto _ : state) {
    CFRetain(shared);
    seed = Work(seed, half);
    CFRelease(shared);
    seed = Work(seed, half);
  }
  state.SetItemsProcessed(state.iterations());
}

// Work that touches nothing shared: what the machine gives 8 threads.
void BM_Threads_Compute(benchmark::State &state) {
  uint64_t seed = static_cast<uint64_t>(state.thread_index()) + 1;
  for (auto _ : state) seed = Work(seed, 2 * kCallHalfSteps);
  state.SetItemsProcessed(state.iterations());
}

// Made before the threads start, so no thread times the set-up.
void SetUp(const benchmark::State &) {
  TheShared();
  SharedObject();
}

// Each row warms up at its own thread count (the table read, the caches and
// the threads' call-count blocks made) before it is timed. The warm-up is in
// the run names that bench/ratios.py reads (threads()).
void Rows(benchmark::internal::Benchmark *b) {
  b->Setup(SetUp)->Threads(1)->Threads(kMaxThreads)->UseRealTime()->MinWarmUpTime(0.05);
}

}  // namespace

BENCHMARK(BM_Threads_LocalizedString)->Apply(Rows);
BENCHMARK(BM_Threads_Identifier)->Apply(Rows);
BENCHMARK(BM_Threads_InfoValue)->Apply(Rows);
BENCHMARK(BM_Threads_LocalizedStringOwnAnswer)->Apply(Rows);
BENCHMARK(BM_Threads_IdentifierOwnAnswer)->Apply(Rows);
BENCHMARK(BM_Threads_InfoValueOwnAnswer)->Apply(Rows);
BENCHMARK(BM_Threads_SharedRetain)->Apply(Rows);
BENCHMARK(BM_Threads_SharedRetainSpaced)
    ->Arg(kCallHalfSteps)
    ->Arg(4 * kCallHalfSteps)
    ->Arg(16 * kCallHalfSteps)
    ->Apply(Rows);
BENCHMARK(BM_Threads_Compute)->Apply(Rows);

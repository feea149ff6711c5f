// Bundles: CFBundleCreate of a new bundle against libplist reading and parsing
// the same Info.plist, of a bundle that is alive, and the per-bundle cost of
// the plug-in's directory and all-bundles functions at growing counts.
#include <benchmark/benchmark.h>

#include "bench/bench_host.h"
#include "bench/bundle_tree.h"
#include "bench/libplist_read.h"
#include "bench/plain_scan.h"
#include "bundle/bundle_methods.h"

namespace {

// Creates and drops the bundle each time, reading its info dictionary in full.
void BM_Bundle_CreateNew(benchmark::State &state) {
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::SingleBundlePath());
  for (auto _ : state) {
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    if (bundle == nullptr || CFGetRetainCount(bundle) != 1) {
      state.SkipWithError("no new bundle: missing, or kept alive elsewhere");
      if (bundle != nullptr) CFRelease(bundle);
      break;
    }
    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
    benchmark::DoNotOptimize(info);
    if (info == nullptr || CFDictionaryGetCount(info) == 0)
      state.SkipWithError("the info dictionary is empty");
    CFRelease(bundle);
  }
  CFRelease(url);
}

// The same file read into memory at once and parsed in full by libplist.
void BM_Bundle_LibplistParse(benchmark::State &state) {
  const std::string &path = benchtree::SingleInfoPlistPath();
  for (auto _ : state) {
    if (benchplist::ReadAndParse(path) <= 0) {
      state.SkipWithError("libplist read no dictionary");
      break;
    }
  }
}

// The floor of the XML path: the same file scanned once into a CFDictionary.
void BM_Bundle_PlainScan(benchmark::State &state) {
  const std::string &path = benchtree::SingleInfoPlistPath();
  for (auto _ : state) {
    if (benchscan::ScanAndFree(path) <= 0) {
      state.SkipWithError("the scan made no dictionary");
      break;
    }
  }
}

// While one reference keeps the bundle alive, CFBundleCreate hands it back.
void BM_Bundle_CreateAlive(benchmark::State &state) {
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::SingleBundlePath());
  CFBundleRef alive = CFBundleCreate(nullptr, url);
  for (auto _ : state) {
    CFBundleRef bundle = CFBundleCreate(nullptr, url);
    if (bundle != alive) {
      state.SkipWithError("a second bundle for a URL whose bundle is alive");
      if (bundle != nullptr) CFRelease(bundle);
      break;
    }
    CFDictionaryRef info = CFBundleGetInfoDictionary(bundle);
    benchmark::DoNotOptimize(info);
    CFRelease(bundle);
  }
  if (alive != nullptr) CFRelease(alive);
  CFRelease(url);
}

// CreateBundlesFromDirectoryKQZ(url, nil): every bundle of the folder is made
// anew each time and goes with the array.
void BM_Bundles_FromDirectory(benchmark::State &state) {
  benchhost::Install(2020.0);
  const auto count = static_cast<CFIndex>(state.range(0));
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::BundleFolder(static_cast<int>(count)));
  REALobject urlObject = benchhost::NewWrapper(url);
  for (auto _ : state) {
    REALobject array = CreateBundlesFromDirectory(urlObject, nullptr);
    auto bundles = static_cast<CFArrayRef>(benchhost::RefOf(array));
    if (bundles == nullptr || CFArrayGetCount(bundles) != count) {
      state.SkipWithError("the array does not hold every bundle of the folder");
      benchhost::Unlock(array);
      break;
    }
    benchhost::Unlock(array);
  }
  benchhost::Unlock(urlObject);
  CFRelease(url);
  state.SetItemsProcessed(state.iterations() * count);
}

// GetAllBundlesKQZ while the folder's bundles are alive. The cost is per
// bundle in the array: bundles kept alive by earlier calls count too.
void BM_Bundles_GetAll(benchmark::State &state) {
  benchhost::Install(2020.0);
  const auto count = static_cast<CFIndex>(state.range(0));
  CFURLRef url = benchtree::CopyDirectoryURL(benchtree::BundleFolder(static_cast<int>(count)));
  CFArrayRef held = CFBundleCreateBundlesFromDirectory(nullptr, url, nullptr);
  int64_t listed = 0;
  for (auto _ : state) {
    REALobject array = GetAllBundles();
    auto bundles = static_cast<CFArrayRef>(benchhost::RefOf(array));
    if (bundles == nullptr || CFArrayGetCount(bundles) < count) {
      state.SkipWithError("the array lacks bundles that are alive");
      benchhost::Unlock(array);
      break;
    }
    listed += CFArrayGetCount(bundles);
    benchhost::Unlock(array);
  }
  if (held != nullptr) CFRelease(held);
  CFRelease(url);
  state.SetItemsProcessed(listed);
}

}  // namespace

BENCHMARK(BM_Bundle_CreateNew);
BENCHMARK(BM_Bundle_LibplistParse);
BENCHMARK(BM_Bundle_PlainScan);
BENCHMARK(BM_Bundle_CreateAlive);
BENCHMARK(BM_Bundles_FromDirectory)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bundles_GetAll)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

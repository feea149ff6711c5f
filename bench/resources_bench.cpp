// CFBundleCopyResourceURLsOfType per file listed, over a resources folder of
// 1,000 and of 100,000 files: on a live bundle (its folder read once) and on
// a bundle made anew each time (the folder read in the timed call).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bundle_tree.h"
#include "platform/cf.h"

namespace {

CFBundleRef OpenBundle(const std::string &path) {
  CFStringRef text = CFStringCreateWithCString(nullptr, path.c_str(), kCFStringEncodingUTF8);
  CFURLRef url = CFURLCreateWithFileSystemPath(nullptr, text, kCFURLPOSIXPathStyle, true);
  CFBundleRef bundle = CFBundleCreate(nullptr, url);
  CFRelease(url);
  CFRelease(text);
  return bundle;
}

// True when the array lists every file.
bool ListOnce(CFBundleRef bundle, CFIndex count) {
  CFArrayRef urls = CFBundleCopyResourceURLsOfType(bundle, CFSTR("png"), nullptr);
  const bool complete = urls != nullptr && CFArrayGetCount(urls) == count;
  if (urls != nullptr) CFRelease(urls);
  return complete;
}

void BM_Resources_OfTypeLive(benchmark::State &state) {
  const auto count = static_cast<int>(state.range(0));
  CFBundleRef bundle = OpenBundle(benchtree::ResourceBundle(count));
  if (bundle == nullptr || !ListOnce(bundle, count)) state.SkipWithError("the bundle lists the wrong files");
  for (auto _ : state) {
    if (!ListOnce(bundle, count)) {
      state.SkipWithError("the bundle lists the wrong files");
      break;
    }
  }
  if (bundle != nullptr) CFRelease(bundle);
  state.SetItemsProcessed(state.iterations() * count);
}

void BM_Resources_OfTypeFresh(benchmark::State &state) {
  const auto count = static_cast<int>(state.range(0));
  const std::string &path = benchtree::ResourceBundle(count);
  for (auto _ : state) {
    CFBundleRef bundle = OpenBundle(path);
    const bool complete = bundle != nullptr && CFGetRetainCount(bundle) == 1 && ListOnce(bundle, count);
    if (bundle != nullptr) CFRelease(bundle);
    if (!complete) {
      state.SkipWithError("no new bundle, or it lists the wrong files");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_Resources_OfTypeLive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resources_OfTypeFresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

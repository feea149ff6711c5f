// CFBundleCopyResourceURLsOfType per file listed, over a resources folder of
// 1,000 and of 100,000 files: on a live bundle (its folder read once) and on
// a bundle made anew each time (the folder read in the timed call).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>

#include "platform/cf.h"

namespace {

namespace fs = std::filesystem;

// Flat bundles of `count` .png files each, in a temporary folder removed at exit.
class ResourceTrees {
 public:
  ResourceTrees() {
    char pattern[] = "/tmp/kqz-bench-resources-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
  }
  ~ResourceTrees() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  ResourceTrees(const ResourceTrees &) = delete;
  ResourceTrees &operator=(const ResourceTrees &) = delete;

  const std::string &Bundle(int count) {
    auto found = made_.find(count);
    if (found != made_.end()) return found->second;
    const fs::path bundle = root_ / ("R" + std::to_string(count) + ".bundle");
    fs::create_directories(bundle);
    std::ofstream(bundle / "Info.plist") << "<plist version=\"1.0\"><dict/></plist>";
    char name[32];
    for (int i = 0; i < count; ++i) {
      std::snprintf(name, sizeof name, "f%06d.png", i);
      std::ofstream(bundle / name);
    }
    return made_.emplace(count, bundle.string()).first->second;
  }

 private:
  fs::path root_;
  std::map<int, std::string> made_;
};

ResourceTrees &Trees() {
  static ResourceTrees trees;
  return trees;
}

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
  CFBundleRef bundle = OpenBundle(Trees().Bundle(count));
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
  const std::string &path = Trees().Bundle(count);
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

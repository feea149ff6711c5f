// The first ResourceURL of a new bundle against one stat per candidate, and
// per file of its folder; CFBundleCopyResourceURLsOfType per file listed, over a resources folder of
// 1,000 and of 100,000 files: on a live bundle (its folder read once) and on
// a bundle made anew each time (the folder read in the timed call).
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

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

// The first ResourceURL of a new bundle in a folder of `count` files (the
// folder is listed in the timed call), per file.
void BM_Resources_FirstURLFresh(benchmark::State &state) {
  const auto count = static_cast<int>(state.range(0));
  const std::string &path = benchtree::ResourceBundle(count);
  for (auto _ : state) {
    state.PauseTiming();
    CFBundleRef bundle = OpenBundle(path);
    state.ResumeTiming();
    CFURLRef found = bundle != nullptr
                         ? CFBundleCopyResourceURL(bundle, CFSTR("f000000"), CFSTR("png"), nullptr)
                         : nullptr;
    state.PauseTiming();
    const bool ok = found != nullptr && CFGetRetainCount(bundle) == 1;
    if (found != nullptr) CFRelease(found);
    if (bundle != nullptr) CFRelease(bundle);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("no new bundle, or the file was not found");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * count);
}

// A bundle of 24 localizations, all preferred, the file only in the last:
// its path and every candidate path of the lookup.
constexpr int kLocalizations = 24;

std::string LocalizationName(int i) { return "l" + std::to_string(100 + i).substr(1); }

struct Localized {
  std::string path;
  std::vector<std::string> candidates;
};

const Localized &LocalizedBundle() {
  static const Localized bundle = [] {
    Localized made;
    made.path = benchtree::RootPath() + "/Candidates.bundle";
    benchtree::WriteFile(made.path + "/Contents/Info.plist",
                         "<plist version=\"1.0\"><dict><key>CFBundleDevelopmentRegion</key><string>" +
                             LocalizationName(kLocalizations) + "</string></dict></plist>");
    const std::string resources = made.path + "/Contents/Resources";
    made.candidates.push_back(resources + "/Hit.txt");
    for (int i = 1; i <= kLocalizations; ++i) {
      const std::string folder = resources + "/" + LocalizationName(i) + ".lproj";
      benchtree::WriteFile(folder + "/Other.txt", "other");
      made.candidates.push_back(folder + "/Hit.txt");
    }
    benchtree::WriteFile(made.candidates.back(), "hit");
    return made;
  }();
  return bundle;
}

// The first lookup of a new bundle, its folders read in the timed call.
void BM_Resource_FirstLookup(benchmark::State &state) {
  const Localized &localized = LocalizedBundle();
  std::string languages;
  for (int i = 1; i < kLocalizations; ++i) languages += (i > 1 ? ":" : "") + LocalizationName(i);
  ::setenv("LANGUAGE", languages.c_str(), 1);
  for (auto _ : state) {
    state.PauseTiming();
    CFBundleRef bundle = OpenBundle(localized.path);
    state.ResumeTiming();
    CFURLRef found =
        bundle != nullptr ? CFBundleCopyResourceURL(bundle, CFSTR("Hit"), CFSTR("txt"), nullptr) : nullptr;
    state.PauseTiming();
    const bool ok = found != nullptr && CFGetRetainCount(bundle) == 1;
    if (found != nullptr) CFRelease(found);
    if (bundle != nullptr) CFRelease(bundle);
    state.ResumeTiming();
    if (!ok) {
      state.SkipWithError("no new bundle, or the file was not found");
      break;
    }
  }
  ::unsetenv("LANGUAGE");
}

// The floor: one stat per candidate path, in order, until the hit.
void BM_Resource_StatPerCandidate(benchmark::State &state) {
  const Localized &localized = LocalizedBundle();
  for (auto _ : state) {
    struct stat info;
    const std::string *hit = nullptr;
    for (const std::string &candidate : localized.candidates)
      if (::stat(candidate.c_str(), &info) == 0) {
        hit = &candidate;
        break;
      }
    if (hit != &localized.candidates.back()) {
      state.SkipWithError("the candidates did not end in the hit");
      break;
    }
  }
}

}  // namespace

BENCHMARK(BM_Resources_FirstURLFresh)->Arg(1)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resource_FirstLookup)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resource_StatPerCandidate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Resources_OfTypeLive)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resources_OfTypeFresh)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);
